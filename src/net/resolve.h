#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vantrel {

// IPv4 address of a host name or dotted address (first A record), network byte order.
// Throws TNetError (Resolve).
std::array<std::uint8_t, 4> ResolveIPv4(const std::string& host);

}  // namespace vantrel
