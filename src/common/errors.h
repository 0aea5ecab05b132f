#pragma once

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

}  // namespace vantrel
