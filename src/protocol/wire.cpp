/*
 * Packs and parses the pieces of a packet as byte strings, with no I/O and no state kept between
 * calls. For a request the body has to be joined first, because the header carries its length.
 * Text fields of the header go through one bounded copy that keeps the buffer at its fixed size,
 * while the field count and trailer are single bytes set directly. On the reading side a malformed
 * length comes back as nullopt instead of an exception, and the scrambler changes the data in
 * place.
 */
#include "protocol/wire.h"

#include <algorithm>

namespace vantrel {
namespace {

constexpr bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// Trail bytes overlap ASCII letters, so a byte can be classed only by walking from the start of
// the text.
constexpr bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The longest prefix of `gbk` of at most `width` bytes that ends on a character boundary.
std::size_t CutLength(std::string_view gbk, std::size_t width) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    std::size_t step = 1;
    // A lead byte without a valid trail counts as one byte, so malformed text still advances.
    if (IsGbkLead(b) && i + 1 < gbk.size() && IsGbkTrail(static_cast<unsigned char>(gbk[i + 1]))) step = 2;
    // With width 3 and two double-byte characters this stops at 2, as the second would end at 4.
    if (i + step > width) break;
    i += step;
  }
  return i;
}

}  // namespace

void PutHeaderField(std::string& header, THeaderField field, std::string_view gbkValue) {
  if (gbkValue.empty() || field.Offset >= header.size()) return;
  const std::size_t width = std::min(field.Width, header.size() - field.Offset);
  const std::size_t n = CutLength(gbkValue, width);
  // Swaps n bytes for n bytes, so later offsets stay valid; a short value leaves the rest of the
  // field as it was.
  header.replace(field.Offset, n, gbkValue.substr(0, n));
}

std::string BuildHeader(std::string_view tradeCode, std::string_view subCode, std::string_view bankID,
                        std::size_t bodyLength, std::uint8_t fieldCount, int recordCount) {
  std::string header(HeaderSize, ' ');
  PutHeaderField(header, HdrTradeCode, tradeCode);
  PutHeaderField(header, HdrSubCode, subCode);
  PutHeaderField(header, HdrVersion, "20");
  PutHeaderField(header, HdrBodyLength, std::to_string(bodyLength));
  PutHeaderField(header, HdrMorePackets, "N");
  PutHeaderField(header, HdrScrambled, "N");
  PutHeaderField(header, HdrBankID, bankID);
  // Stored as a raw byte, not a digit: 3 becomes 0x03.
  header[HdrFieldCountOffset] = static_cast<char>(fieldCount);
  PutHeaderField(header, HdrRecordCount, std::to_string(recordCount));
  header[HdrTrailerOffset] = '2';
  return header;
}

std::string BuildPrefix(std::size_t dataLength, TPacketMode mode) {
  std::string prefix(PrefixSize, ' ');
  const std::string digits = std::to_string(dataLength);
  prefix.replace(0, std::min<std::size_t>(digits.size(), 4), digits.substr(0, 4));
  prefix[4] = '2';
  prefix[5] = static_cast<char>(mode);
  return prefix;
}

std::string BuildReplyPrefix(std::size_t dataLength, TPacketMode mode) {
  // The remainder has at most four digits, so the subtraction below cannot wrap.
  std::string digits = std::to_string(dataLength % 10000);
  std::string prefix = std::string(4 - digits.size(), '0') + digits;
  prefix += '2';
  prefix += static_cast<char>(mode);
  return prefix;
}

std::optional<std::size_t> ParsePrefixLength(std::string_view prefix) {
  if (prefix.size() < 4) return std::nullopt;
  std::size_t i = 0;
  while (i < 4 && prefix[i] == ' ') ++i;
  if (i == 4) return std::nullopt;  // four blanks are no number
  std::size_t value = 0;
  for (; i < 4; ++i) {
    const char c = prefix[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

std::optional<std::size_t> ParseRequestPrefixLength(std::string_view prefix) {
  if (prefix.size() < 4) return std::nullopt;
  std::string_view digits = prefix.substr(0, 4);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // Trailing blanks move to the front: "250 " becomes " 250" and parses as 250, while "2 5 "
  // becomes " 2 5" and is refused at the inner blank.
  return ParsePrefixLength(std::string(4 - digits.size(), ' ') + std::string(digits));
}

TPacketMode ParsePrefixMode(std::string_view prefix) {
  if (prefix.size() < PrefixSize) return TPacketMode::Plain;
  switch (prefix[5]) {
    case '1':
      return TPacketMode::Scrambled;
    case '2':
      return TPacketMode::KeyPlain;
    case '3':
      return TPacketMode::KeyScrambled;
    default:
      return TPacketMode::Plain;
  }
}

void Scramble(std::string& data, std::string_view key) {
  const std::size_t m = key.size();
  // Without a key the data stays unchanged, and the modulo below never divides by zero.
  if (m == 0) return;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The key is read from its second byte on, and the sum wraps to one byte. Key "AB" gives 0x42
    // for i = 0 ('B' + 0) and again for i = 1 ('A' + 1).
    const auto k = static_cast<unsigned char>((i % 7) + static_cast<unsigned char>(key[(i + 1) % m]));
    data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ k);
  }
}

std::string BuildBody(const std::vector<std::string>& names, const std::vector<std::string>& values) {
  std::size_t total = 0;
  for (const auto& n : names) total += n.size() + 1;
  for (const auto& v : values) total += v.size() + 1;
  std::string body;
  body.reserve(total);
  for (const auto& n : names) {
    body += n;
    body += FieldSeparator;
  }
  for (const auto& v : values) {
    body += v;
    body += FieldSeparator;
  }
  return body;
}

std::vector<std::string> SplitBody(std::string_view body) {
  std::vector<std::string> items;
  TBodyItems reader(body);
  // The reader yields views into body; emplace_back copies them, so the result may outlive it.
  for (std::string_view item; reader.Next(item);) items.emplace_back(item);
  return items;
}

}  // namespace vantrel
