/*
 * Accepts an address only if it passes three steps in turn: no blank or control byte, an http or
 * https scheme, and a host left once path, user information and port are cut away.
 */
#include "common/web_address.h"

#include <string>

#include "common/text.h"

namespace vantrel {

bool IsWebAddress(std::string_view address) {
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  const std::string lower = AsciiLower(address.substr(0, 8));
  std::string_view rest;
  if (lower.starts_with("http://")) {
    rest = address.substr(7);
  } else if (lower.starts_with("https://")) {
    rest = address.substr(8);
  } else {
    return false;
  }
  // Browsers read "\" as "/" in these schemes, so it ends the host too.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  // The last "@" counts: "a@b@c" leaves "c".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    // "[]" closes at 1 and is refused as empty.
    return close != std::string_view::npos && close > 1;
  }
  return !authority.substr(0, authority.find(':')).empty();
}

}  // namespace vantrel
