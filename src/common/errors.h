#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace vantrel {

// Text that has no form in the target code page, or bytes that are not valid in the source one.
class TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that could not be read, written or replaced.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message of a caught error, for the log and the user: what() of a standard
// exception, "未知错误" for anything else.
std::string ErrorText(const std::exception_ptr& error);

}  // namespace vantrel
