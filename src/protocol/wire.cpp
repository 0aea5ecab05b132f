#include "protocol/wire.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

namespace {

// The masks of 64 bytes: bit i for byte i. CR and LF apart only when the block has a CR
// or `crBefore` (the byte before it is one, whose LF may begin the block).
struct TBlockMasks {
  std::uint64_t Breaks = 0, High = 0, Cr = 0, Lf = 0;
};

TBlockMasks MasksOf(const char* p, [[maybe_unused]] bool crBefore) {
  TBlockMasks m;
#if defined(__SSE2__)
  const __m128i bs = _mm_set1_epi8(FieldSeparator), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const auto bits = [](__m128i x) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)));
  };
  __m128i anyCr = _mm_setzero_si128();
  for (unsigned i = 0; i < 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i isCr = _mm_cmpeq_epi8(v, cr);
    anyCr = _mm_or_si128(anyCr, isCr);
    m.Breaks |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, bs), _mm_or_si128(isCr, _mm_cmpeq_epi8(v, lf)))) << i;
    m.High |= bits(v) << i;
  }
  if (_mm_movemask_epi8(anyCr) == 0 && !crBefore) return m;
  for (unsigned i = 0; i < 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    m.Cr |= bits(_mm_cmpeq_epi8(v, cr)) << i;
    m.Lf |= bits(_mm_cmpeq_epi8(v, lf)) << i;
  }
#else
  for (unsigned i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    m.Cr |= std::uint64_t{c == '\r'} << i;
    m.Lf |= std::uint64_t{c == '\n'} << i;
    m.Breaks |= std::uint64_t{c == static_cast<unsigned char>(FieldSeparator)} << i;
    m.High |= std::uint64_t{c >= 0x80} << i;
  }
  m.Breaks |= m.Cr | m.Lf;
#endif
  return m;
}

// Set bits, counted in a few operations (the targets need not have a popcount
// instruction, and the library's function is a call).
std::size_t CountBits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<std::size_t>((x * 0x0101010101010101ull) >> 56);
}

// The lowest set bit's place; 63 for none (so that it is defined for every input).
inline unsigned LowestBit(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits | (std::uint64_t{1} << 63)));
}

// The positions of the set bits of `bits` (bit i = base + i) written at `out`, four at a
// time without a decision each; up to three more entries past them are overwritten.
// Returns how many there are.
[[gnu::always_inline]] inline std::size_t Flatten(std::uint64_t bits, std::uint32_t base,
                                                  std::uint32_t* out) {
  const std::size_t count = CountBits(bits);
  for (std::size_t k = 0; k < count; k += 4) {
    out[k] = base + LowestBit(bits);
    bits &= bits - 1;
    out[k + 1] = base + LowestBit(bits);
    bits &= bits - 1;
    out[k + 2] = base + LowestBit(bits);
    bits &= bits - 1;
    out[k + 3] = base + LowestBit(bits);
    bits &= bits - 1;
  }
  return count;
}

}  // namespace

TScannedItems::TScannedItems(std::string_view body) : data_(body.data()), size_(body.size()) {
  if (body.size() > kPositionBits) throw std::length_error("应答的数据太长");
  // Room for a break at every byte, the sentinel, and what Flatten writes past them.
  breaks_ = std::make_unique_for_overwrite<std::uint32_t[]>(size_ + 4);
  highs_ = std::make_unique_for_overwrite<std::uint32_t[]>(size_ + 5);
  std::size_t breaks = 0, highs = 0;
  std::uint64_t crBefore = 0, highBefore = 0;  // the last byte of the block before
  for (std::size_t block = 0; block < size_; block += 64) {
    const std::size_t length = std::min<std::size_t>(64, size_ - block);
    char last[64];  // a short last block, padded with bytes that are neither
    if (length < 64) {
      std::memset(last, 0, sizeof last);
      std::memcpy(last, data_ + block, length);
    }
    const TBlockMasks m = MasksOf(length < 64 ? last : data_ + block, crBefore != 0);
    // The LF of a CR LF pair is no break of its own; the CR's break is flagged.
    const std::uint64_t pairedLf = ((m.Cr << 1) | crBefore) & m.Lf;
    const std::uint64_t breakBits = m.Breaks & ~pairedLf;
    const bool lfNext = length == 64 && block + 64 < size_ && data_[block + 64] == '\n';
    std::uint64_t pairedCr = m.Cr & ((m.Lf >> 1) | (std::uint64_t{lfNext} << 63));
    const auto base = static_cast<std::uint32_t>(block);
    const std::size_t first = breaks;
    breaks += Flatten(breakBits, base, breaks_.get() + breaks);
    for (; pairedCr != 0; pairedCr &= pairedCr - 1) {
      const std::uint64_t before = (pairedCr & -pairedCr) - 1;
      breaks_[first + CountBits(breakBits & before)] |= 0x80000000u;
    }
    if (m.High != 0) highs += Flatten(m.High & ~((m.High << 1) | highBefore), base, highs_.get() + highs);
    crBefore = m.Cr >> 63;
    highBefore = m.High >> 63;
  }
  breakCount_ = breaks;
  highs_[highs] = 0xFFFFFFFFu;  // past every item
}

}  // namespace vantrel
