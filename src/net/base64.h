#pragma once

// Base64 (RFC 4648, standard alphabet, with padding).

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

std::string Base64Encode(std::string_view bytes);
// Strict: nothing for a wrong length, a character outside the alphabet or bad padding.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace vantrel
