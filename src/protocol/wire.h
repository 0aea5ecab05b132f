#pragma once

// The middleware wire format, shared by the client and the simulator:
// a 6-byte ASCII length prefix, a 100-byte header, a 0x08-separated body, and the
// byte scrambler of replies. Pure functions over GBK byte strings; no I/O here.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

inline constexpr std::size_t HeaderSize = 100;
inline constexpr std::size_t PrefixSize = 6;
inline constexpr std::size_t MaxPacketData = 9999;  // what the 4-digit prefix can frame
inline constexpr char FieldSeparator = '\x08';
inline constexpr std::string_view SuccessCode = "00000";
// The middleware's return code for a funds password it does not take.
inline constexpr std::string_view WrongFundsPasswordCode = "21002";

// Header offsets and widths.
struct THeaderField {
  std::size_t Offset;
  std::size_t Width;
};
inline constexpr THeaderField HdrTradeCode{0, 5};
inline constexpr THeaderField HdrSubCode{5, 2};
inline constexpr THeaderField HdrVersion{7, 2};  // "20"
inline constexpr THeaderField HdrBodyLength{41, 5};
inline constexpr THeaderField HdrMorePackets{46, 1};  // "N" = last packet
inline constexpr THeaderField HdrScrambled{47, 1};    // "N"
inline constexpr THeaderField HdrBankID{48, 3};
inline constexpr THeaderField HdrReturnCode{51, 5};
inline constexpr std::size_t HdrFieldCountOffset = 56;  // one binary byte
inline constexpr THeaderField HdrRecordCount{57, 4};
inline constexpr std::size_t HdrTrailerOffset = 75;  // "2"

// Prefix modes (byte 5).
enum class TPacketMode : char { Plain = '0', Scrambled = '1', KeyPlain = '2', KeyScrambled = '3' };

// Copies at most `width` bytes of a GBK value into dest, never cutting a two-byte
// character in half; an empty value leaves the field as it is.
void PutHeaderField(std::string& header, THeaderField field, std::string_view gbkValue);

// A request header: 100 spaces, then the fields of a request.
std::string BuildHeader(std::string_view tradeCode, std::string_view subCode, std::string_view bankID,
                        std::size_t bodyLength, std::uint8_t fieldCount, int recordCount);

// The 6-byte prefix of a request for `dataLength` bytes of data (<= 9999) and a mode:
// the length left-aligned in four space-filled bytes ("250 "), "2", the mode.
std::string BuildPrefix(std::size_t dataLength, TPacketMode mode = TPacketMode::Plain);

// The prefix as a middleware writes it for a reply: the length as four digits with
// leading zeros ("0150"), since a reader refuses a trailing space; then "2" and the mode.
std::string BuildReplyPrefix(std::size_t dataLength, TPacketMode mode = TPacketMode::Plain);

// The data length of a received prefix: its first four characters as a decimal number,
// leading spaces or zeros allowed; nothing when any other character is there.
std::optional<std::size_t> ParsePrefixLength(std::string_view prefix);

// The data length of a request prefix as a middleware reads it: the first four
// characters are digits padded with spaces on either side ("250 ", "  50", "0150");
// nothing for anything else (no digit, a blank between digits, another character).
std::optional<std::size_t> ParseRequestPrefixLength(std::string_view prefix);

// The mode of a received prefix; any unknown value is plain.
TPacketMode ParsePrefixMode(std::string_view prefix);

// XOR scrambler, its own inverse: byte i ^= (i mod 7) + key[(i + 1) mod m].
void Scramble(std::string& data, std::string_view key);

// name1 0x08 ... nameK 0x08 value1 0x08 ... valueK 0x08.
std::string BuildBody(const std::vector<std::string>& names, const std::vector<std::string>& values);

// Items of a body: each 0x08 read as a line break, split at CR LF, CR or LF, no extra
// empty item after a final break.
std::vector<std::string> SplitBody(std::string_view body);

// The same items one by one, as views into the body, without storing them. The breaks
// are found a block of 64 bytes at a time (SSE2 where the target has it), as they are
// asked for.
class TBodyItems {
 public:
  explicit TBodyItems(std::string_view body) : data_(body.data()), size_(body.size()) {}

  // The next item; false once every item has been given.
  bool Next(std::string_view& item) {
    bool ascii;
    return Next(item, ascii);
  }
  // The same, and whether the item is plain ASCII (known from the scan, at no extra cost).
  bool Next(std::string_view& item, bool& ascii) {
    while (mask_ == 0) {
      if (scanned_ >= size_) {
        if (start_ >= size_) return false;
        item = {data_ + start_, size_ - start_};  // the text after the last break
        ascii = !HighIn(size_);
        start_ = size_;
        return true;
      }
      Scan();
    }
    const auto bit = static_cast<unsigned>(__builtin_ctzll(mask_));
    const std::size_t at = block_ + bit;
    item = {data_ + start_, at - start_};
    ascii = !highBefore_ && (high_ & ((std::uint64_t{1} << bit) - 1)) == 0;
    highBefore_ = false;
    high_ &= ~((std::uint64_t{2} << bit) - 1);  // this item and its break
    mask_ &= mask_ - 1;                         // this break
    // 0x08 reads as a CR LF pair of its own; only a CR of the text joins a following LF.
    if (data_[at] == '\r' && at + 1 < size_ && data_[at + 1] == '\n') {
      start_ = at + 2;
      mask_ &= ~(std::uint64_t{2} << bit);  // the LF, when it is in this block (else Scan skips it)
    } else {
      start_ = at + 1;
    }
    return true;
  }

 private:
  static std::uint64_t Below(std::size_t bit) {
    return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
  }
  void Scan();  // the masks of the next block (inline below: decoding keeps the reader in registers)
  // Leaves out of the mask the breaks before start_ (the LF of a CR LF pair).
  void Skip() { mask_ &= ~Below(start_ - block_); }
  // Whether the item from start_ to `end` (in this block) has a byte of 0x80 or more.
  bool HighIn(std::size_t end) const { return highBefore_ || (high_ & Below(end - block_)) != 0; }

  const char* data_;
  std::size_t size_;
  std::size_t start_ = 0;    // where the next item begins
  std::size_t block_ = 0;    // first byte of the block in mask_
  std::size_t scanned_ = 0;  // first byte not yet in any mask
  std::uint64_t mask_ = 0;   // breaks of the block from start_ on, bit i = byte block_ + i
  std::uint64_t high_ = 0;   // bytes of 0x80 or more in the block from start_ on
  bool highBefore_ = false;  // the next item has such a byte in an earlier block
};

// The same items, every break of the body found first in one pass: faster than
// TBodyItems when all the items are read (no decision per byte or per block while they
// are). Two arrays about as long as the body are held meanwhile.
class TScannedItems {
 public:
  explicit TScannedItems(std::string_view body);

  // The next item and whether it is plain ASCII; false once every item has been given.
  bool Next(std::string_view& item, bool& ascii) {
    std::size_t end;
    if (next_ < breakCount_) {
      const std::uint32_t entry = breaks_[next_++];
      end = entry & kPositionBits;
      item = {data_ + start_, end - start_};
      start_ = end + 1 + (entry >> 31);  // a CR LF pair is one break of two bytes
    } else if (start_ < size_) {
      end = size_;  // the text after the last break
      item = {data_ + start_, end - start_};
      start_ = size_;
    } else {
      return false;
    }
    ascii = highs_[nextHigh_] >= end;
    if (!ascii) do
        ++nextHigh_;
      while (highs_[nextHigh_] < end);
    return true;
  }
  // The next items, up to `max` of them, while each is plain ASCII, `take[i]` holds for
  // it and it ends at a break after which the next item begins one byte on: into `ends`
  // the end of each plus one, counted from the first one's start, plus `offset`; into
  // `span` the bytes from the first one's start to the last one's end. Returns how many
  // (0 when the next item is not such; the last item of a body never is).
  std::size_t NextPlainRun(std::size_t max, const bool* take, std::uint32_t offset, std::uint32_t* ends,
                           std::string_view& span) {
    const std::size_t begin = start_;
    const std::uint32_t high = highs_[nextHigh_];  // no item ending at or before it has one
    const std::size_t limit = std::min(max, breakCount_ - next_);
    std::size_t n = 0, end = begin, gap = 1;
    while (n < limit && take[n]) {
      const std::uint32_t entry = breaks_[next_ + n];
      const std::uint32_t at = entry & kPositionBits;
      if (high < at) break;
      ends[n++] = static_cast<std::uint32_t>(at - begin + 1) + offset;
      end = at;
      gap = 1 + (entry >> 31);
      if (gap != 1) break;  // a CR LF pair: the next item begins two bytes on
    }
    if (n == 0) return 0;
    next_ += n;
    start_ = end + gap;
    span = {data_ + begin, end - begin};
    return n;
  }
  bool More() const { return start_ < size_; }
  // The bytes of the next `n` items (fewer where the body ends) with the breaks between
  // them, and whether a byte of 0x80 or more is among them.
  std::size_t Extent(std::size_t n, bool& high) const {
    const std::size_t last = next_ + n - 1;
    const std::size_t end = last < breakCount_ ? breaks_[last] & kPositionBits : size_;
    high = highs_[nextHigh_] < end;
    return end > start_ ? end - start_ : 0;
  }

 private:
  static constexpr std::uint32_t kPositionBits = 0x7FFFFFFF;
  const char* data_;
  std::size_t size_;
  std::size_t start_ = 0;  // where the next item begins
  // Where each break begins, the top bit set for a CR LF pair.
  std::unique_ptr<std::uint32_t[]> breaks_;
  std::size_t breakCount_ = 0;
  std::size_t next_ = 0;
  // Where each run of bytes of 0x80 or more begins (runs never cross a break), then a
  // position past every item.
  std::unique_ptr<std::uint32_t[]> highs_;
  std::size_t nextHigh_ = 0;
};

inline void TBodyItems::Scan() {
  // An item that goes on into the new block takes along whether it had a high byte.
  if (start_ < scanned_) highBefore_ = HighIn(scanned_);
  block_ = scanned_;
  const std::size_t length = std::min<std::size_t>(64, size_ - block_);
  const char* p = data_ + block_;
  std::uint64_t mask = 0, high = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i bs = _mm_set1_epi8(FieldSeparator), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= length; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit =
        _mm_or_si128(_mm_cmpeq_epi8(v, bs), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
    high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << i;
  }
#endif
  for (; i < length; ++i) {
    const char c = p[i];
    if (c == FieldSeparator || c == '\r' || c == '\n') mask |= std::uint64_t{1} << i;
    if (static_cast<unsigned char>(c) >= 0x80) high |= std::uint64_t{1} << i;
  }
  scanned_ = block_ + length;
  mask_ = mask;
  high_ = high;
  if (start_ > block_) Skip();
}

}  // namespace vantrel
