#pragma once

// The one test of an address that the library hands to a browser: a web page of the
// bank, never a script, a local file or anything the shell would run.

#include <string_view>

namespace vantrel {

// True for an absolute "http://" or "https://" address (the scheme in any letter case)
// that names a host: the part after the scheme, up to the first "/", "?", "#" or "\",
// without user information before an "@" and without a port, is not empty. Blanks and
// control characters anywhere make it no address (a browser would drop or re-read them).
bool IsWebAddress(std::string_view address);

}  // namespace vantrel
