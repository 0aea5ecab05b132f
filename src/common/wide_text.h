#pragma once

// UTF-8 <-> UTF-16 for the Windows halves that call the wide API.

#ifdef _WIN32
#include <string>
#include <string_view>

namespace vantrel {

// Invalid UTF-8 becomes U+FFFD.
std::wstring WidenUtf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string NarrowToUtf8(std::wstring_view text);

// The system's text for an error or status code in UTF-8, without the line break, blanks
// and full stop it ends with; empty when the system has none.
std::string SystemMessageText(unsigned long code);

}  // namespace vantrel
#endif
