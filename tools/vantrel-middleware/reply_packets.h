#pragma once

// A reply as packets: each packet's data (100-byte header and body, GBK), not yet
// scrambled or framed. Records are spread over packets of at most a given size; every
// packet repeats the field names, the last one carries the more-packets flag "N".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire.h"
#include "sim_request.h"

namespace vantrel::middleware {

// Throws TextError for text without a GBK form and std::length_error when one record
// cannot be framed (more than 9999 bytes with header and names).
std::vector<std::string> ReplyPackets(const TSimReply& reply, const TSimRequest& echo,
                                      std::size_t packetSize);

// A key packet's data: a header with return code "00000", the more-packets flag "Y",
// no body, and `token` (at most 32 bytes) in bytes 9-40 so that every key differs.
std::string KeyPacketData(const TSimRequest& echo, std::string_view token);

// The 6-byte prefix of a reply packet. The length is written right-aligned with zeros
// ("0150"): the client reads leading zeros or blanks, but refuses the left-aligned form
// that requests use ("150 ").
std::string ReplyPrefix(std::size_t dataLength, TPacketMode mode);

// Sets the more-packets flag of a packet's data.
void SetMorePackets(std::string& data, bool more);

}  // namespace vantrel::middleware
