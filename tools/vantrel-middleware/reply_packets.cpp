/*
 * Turns a reply into the packets sent to the client: each has a header echoing the request's
 * codes, then the field names, then as many records as fit. ReplyPackets builds the data and
 * ReplyPrefix makes the separate prefix, which the caller adds last because its mode depends on
 * scrambling. KeyPacketData builds a packet with a header alone that carries a key token.
 */
#include "reply_packets.h"

#include <algorithm>
#include <stdexcept>

#include "common/text.h"
#include "protocol/wire.h"

namespace vantrel::middleware {
namespace {

constexpr THeaderField HdrFree{9, 32};  // spaces in a request; the key token here

std::string Header(const TSimRequest& echo, std::string_view returnCode, std::size_t bodyLength,
                   std::size_t fieldCount, std::size_t records, bool more) {
  std::string header = BuildHeader(echo.TradeCode, echo.SubCode, echo.BankID, bodyLength,
                                   static_cast<std::uint8_t>(fieldCount), static_cast<int>(records));
  PutHeaderField(header, HdrReturnCode, returnCode);
  SetMorePackets(header, more);
  return header;
}

}  // namespace

std::string ReplyPrefix(std::size_t dataLength, TPacketMode mode) {
  if (dataLength > MaxPacketData) throw std::length_error("数据包超过 9999 字节");
  std::string prefix = std::to_string(dataLength);
  // 150 becomes "0150". The length check above also keeps this subtraction from wrapping below
  // zero.
  prefix.insert(0, 4 - prefix.size(), '0');
  prefix += '2';
  prefix += static_cast<char>(mode);
  return prefix;
}

void SetMorePackets(std::string& data, bool more) {
  if (data.size() > HdrMorePackets.Offset) data[HdrMorePackets.Offset] = more ? 'Y' : 'N';
}

std::vector<std::string> ReplyPackets(const TSimReply& reply, const TSimRequest& echo,
                                      std::size_t packetSize) {
  // The header stores the field count in one byte, hence the limit of 255.
  if (reply.Names.empty() || reply.Names.size() > 255)
    throw std::length_error("应答的字段数应为 1 到 255 个");
  const std::size_t budget = std::min(packetSize, MaxPacketData);

  std::string names;
  for (const auto& name : reply.Names) (names += Utf8ToGbk(name)) += FieldSeparator;
  std::vector<std::string> rows;
  rows.reserve(reply.Rows.size());
  for (const auto& row : reply.Rows) {
    std::string bytes;
    // A short row is filled up with empty fields and surplus values are ignored, so each record
    // has exactly as many fields as there are names.
    for (std::size_t i = 0; i < reply.Names.size(); ++i)
      (bytes += i < row.size() ? Utf8ToGbk(row[i]) : std::string()) += FieldSeparator;
    rows.push_back(std::move(bytes));
  }

  // Greedy: as many records as fit the budget, at least one per packet.
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // first row, row count
  std::size_t first = 0, count = 0, size = HeaderSize + names.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With 200 bytes of header and names, a budget of 1000 and rows of 500, the first row makes
    // 700 and the second would make 1200, so it opens a new packet. A single row over the budget
    // still goes out alone, up to the hard limit below.
    if (count > 0 && size + rows[i].size() > budget) {
      spans.emplace_back(first, count);
      first = i;
      count = 0;
      size = HeaderSize + names.size();
    }
    size += rows[i].size();
    ++count;
    if (size > MaxPacketData) throw std::length_error("一条应答记录超出单个数据包能容纳的 9999 字节");
  }
  // Also runs with no rows, so there is at least one packet, with names and a record count of 0.
  spans.emplace_back(first, count);

  std::vector<std::string> packets;
  packets.reserve(spans.size());
  for (std::size_t p = 0; p < spans.size(); ++p) {
    std::string body = names;
    for (std::size_t r = spans[p].first; r < spans[p].first + spans[p].second; ++r) body += rows[r];
    std::string data = Header(echo, reply.ReturnCode, body.size(), reply.Names.size(), spans[p].second,
                              p + 1 < spans.size());
    data += body;
    packets.push_back(std::move(data));
  }
  return packets;
}

std::string KeyPacketData(const TSimRequest& echo, std::string_view token) {
  // Marked as having more, because the reply itself follows.
  std::string header = Header(echo, SuccessCode, 0, 0, 0, true);
  PutHeaderField(header, HdrFree, token);
  return header;
}

}  // namespace vantrel::middleware
