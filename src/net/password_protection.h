#pragma once

// The stored proxy password. On Windows it is encrypted for the current user with the
// system's data protection and kept as text: Prefix + base64 of the protected blob.
// A value without the prefix is a password stored in clear text and is taken as it is.

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/secret.h"

namespace vantrel {

// A password that cannot be protected or opened; the text says why, in Chinese.
class ProtectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view ProtectedPasswordPrefix = "DPAPI:";

bool IsProtectedPassword(std::string_view stored);

// The text to store. Throws ProtectionError where the system offers no data protection.
std::string ProtectPassword(std::string_view password);

// The password of a stored value: clear text unchanged, a protected value opened.
// Throws ProtectionError when a protected value cannot be opened here.
TSecret UnprotectPassword(std::string_view stored);

}  // namespace vantrel
