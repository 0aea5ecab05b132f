#include "mutator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vantrel::fuzz {
namespace {

// Bytes with a meaning to some parser here: NUL, the wire's field separator, line ends,
// DEL, the edges of ASCII and of GBK lead and trail bytes, blanks, ini punctuation.
constexpr std::array<unsigned char, 18> kInterestingBytes = {
    0x00, 0xFF, 0x08, 0x7F, 0x80, 0x0D, 0x0A, 0x20, 0x81, 0xFE, 0x40, 0x09, '0', '9', '=', '[', ']', ';'};

// Numbers at the bounds of the fields they may replace: one byte, four prefix digits,
// 32-bit integers, and sizes just past them.
constexpr std::array<std::string_view, 16> kInterestingNumbers = {
    "0",          "1",          "-1",          "255",        "256",
    "9999",       "10000",      "65535",       "65536",      "99999",
    "2147483647", "2147483648", "-2147483648", "4294967296", "18446744073709551616",
    "00"};

constexpr std::size_t kRecentMutants = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint64_t TRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

TMutator::TMutator(std::uint64_t seed, const std::vector<std::string>& pool, std::size_t maxSize)
    : random_(seed), pool_(pool), maxSize_(maxSize) {
  recent_.reserve(kRecentMutants);
}

const std::string& TMutator::Other() { return pool_[random_.Below(pool_.size())]; }

std::string TMutator::Next() {
  std::string data =
      (!recent_.empty() && random_.OneIn(4)) ? recent_[random_.Below(recent_.size())] : Other();
  const std::size_t count = 1 + random_.Below(4);
  for (std::size_t i = 0; i < count; ++i) MutateOnce(data);
  if (data.size() > maxSize_) data.resize(maxSize_);
  if (random_.OneIn(8)) {
    if (recent_.size() < kRecentMutants) {
      recent_.push_back(data);
    } else {
      recent_[recentNext_] = data;
      recentNext_ = (recentNext_ + 1) % kRecentMutants;
    }
  }
  return data;
}

void TMutator::MutateOnce(std::string& data) {
  switch (random_.Below(11)) {
    case 0:
      FlipBit(data);
      break;
    case 1:
    case 2:
      SetInterestingByte(data);
      break;
    case 3:
      SetRandomByte(data);
      break;
    case 4:
      InsertBytes(data);
      break;
    case 5:
      DeleteRange(data);
      break;
    case 6:
      Splice(data);
      break;
    case 7:
      InsertChunkOfOther(data);
      break;
    case 8:
      RepeatChunk(data);
      break;
    case 9:
      TweakNumber(data);
      break;
    default:
      TweakByteValue(data);
      break;
  }
}

void TMutator::FlipBit(std::string& data) {
  if (data.empty()) return InsertBytes(data);
  data[random_.Below(data.size())] ^= static_cast<char>(1u << random_.Below(8));
}

void TMutator::SetInterestingByte(std::string& data) {
  if (data.empty()) return InsertBytes(data);
  data[random_.Below(data.size())] =
      static_cast<char>(kInterestingBytes[random_.Below(kInterestingBytes.size())]);
}

void TMutator::SetRandomByte(std::string& data) {
  if (data.empty()) return InsertBytes(data);
  data[random_.Below(data.size())] = static_cast<char>(random_.Below(256));
}

void TMutator::InsertBytes(std::string& data) {
  const std::size_t pos = random_.Below(data.size() + 1);
  const std::size_t n = 1 + random_.Below(random_.OneIn(4) ? 64 : 4);
  std::string bytes;
  const bool same = random_.OneIn(2);  // a run of one byte, or random bytes
  const char fill = static_cast<char>(kInterestingBytes[random_.Below(kInterestingBytes.size())]);
  for (std::size_t i = 0; i < n; ++i) bytes += same ? fill : static_cast<char>(random_.Below(256));
  data.insert(pos, bytes);
}

void TMutator::DeleteRange(std::string& data) {
  if (data.empty()) return;
  const std::size_t pos = random_.Below(data.size());
  const std::size_t maxLen = data.size() - pos;
  const std::size_t n = 1 + random_.Below(random_.OneIn(4) ? maxLen : std::min<std::size_t>(maxLen, 8));
  data.erase(pos, n);
}

void TMutator::Splice(std::string& data) {
  // The head of this entry and the tail of another.
  const std::string& other = Other();
  const std::size_t cut = random_.Below(data.size() + 1);
  const std::size_t from = random_.Below(other.size() + 1);
  data.resize(cut);
  data.append(other, from);
}

void TMutator::InsertChunkOfOther(std::string& data) {
  const std::string& other = Other();
  if (other.empty()) return;
  const std::size_t from = random_.Below(other.size());
  const std::size_t n = 1 + random_.Below(other.size() - from);
  data.insert(random_.Below(data.size() + 1), other, from, n);
}

void TMutator::RepeatChunk(std::string& data) {
  if (data.empty()) return;
  const std::size_t from = random_.Below(data.size());
  const std::size_t n = 1 + random_.Below(std::min<std::size_t>(data.size() - from, 128));
  const std::size_t times = 1 + random_.Below(random_.OneIn(8) ? 256 : 8);
  const std::string chunk = data.substr(from, n);
  std::string repeated;
  repeated.reserve(std::min(chunk.size() * times, maxSize_));
  for (std::size_t i = 0; i < times && repeated.size() < maxSize_; ++i) repeated += chunk;
  data.insert(from + n, repeated);
}

void TMutator::TweakNumber(std::string& data) {
  // A run of digits somewhere after a random place (a length, count, port, amount).
  if (data.empty()) return TweakByteValue(data);
  const std::size_t start = random_.Below(data.size());
  std::size_t pos = std::string::npos;
  for (std::size_t k = 0; k < data.size(); ++k) {
    const std::size_t i = (start + k) % data.size();
    if (IsDigit(data[i])) {
      pos = i;
      break;
    }
  }
  if (pos == std::string::npos) return TweakByteValue(data);
  std::size_t begin = pos, end = pos;
  while (begin > 0 && IsDigit(data[begin - 1])) --begin;
  while (end < data.size() && IsDigit(data[end])) ++end;
  // Fields often touch (the wire's length prefix, its version digit and the trade code):
  // a part of a long run is a number of its own.
  if (end - begin > 4 && random_.OneIn(2)) {
    const std::size_t width = 1 + random_.Below(4);
    begin += random_.Below(end - begin - width + 1);
    end = begin + width;
  }
  const std::string digits = data.substr(begin, end - begin);

  std::string replacement;
  switch (random_.Below(4)) {
    case 0:
      replacement = kInterestingNumbers[random_.Below(kInterestingNumbers.size())];
      break;
    case 1: {
      // One more or one less, keeping the width: "0150" -> "0151" / "0149".
      const bool up = random_.OneIn(2);
      replacement = digits;
      std::size_t i = replacement.size();
      while (i > 0) {
        char& c = replacement[--i];
        if (up ? c != '9' : c != '0') {
          c = static_cast<char>(c + (up ? 1 : -1));
          break;
        }
        c = up ? '0' : '9';
      }
      break;
    }
    case 2:
      replacement = std::to_string(random_.Below(100000));
      break;
    default:
      // Wider than any field: digits repeated.
      replacement = digits + std::string(1 + random_.Below(24), digits.back());
      break;
  }
  data.replace(begin, end - begin, replacement);
}

void TMutator::TweakByteValue(std::string& data) {
  // A binary length or count byte (the wire's field count, SOCKS lengths) nudged.
  if (data.empty()) return InsertBytes(data);
  char& c = data[random_.Below(data.size())];
  const int delta = static_cast<int>(random_.Below(33)) - 16;
  c = static_cast<char>(static_cast<unsigned char>(c) + delta);
}

}  // namespace vantrel::fuzz
