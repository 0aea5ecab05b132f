/*
 * Converts text between GBK and UTF-8 through lookup tables, and adds small ASCII, trimming and
 * line-splitting helpers that need no tables. The platform's code page mapping is turned into the
 * tables once, on first need, and every conversion then reads that shared constant object.
 * Decoding goes through GbkToUtf8Into, which replaces what it cannot read and carries on. Encoding
 * goes through the EncodeGbk template, which reports the first problem or escapes it; its callers
 * differ in whether they throw, return nothing or only count.
 */
#include "common/text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/errors.h"
#include "common/utf8.h"

namespace vantrel {
namespace {

constexpr unsigned kLeadFirst = 0x81;
constexpr unsigned kLeadLast = 0xFE;
constexpr unsigned kTrailFirst = 0x40;
constexpr unsigned kTrailLast = 0xFE;
// Trail bytes per lead in the pair table; the slot of 0x7F stays empty.
constexpr size_t kTrailSpan = kTrailLast - kTrailFirst + 1;

constexpr bool IsLead(unsigned b) { return b >= kLeadFirst && b <= kLeadLast; }
constexpr bool IsTrail(unsigned b) { return b >= kTrailFirst && b <= kTrailLast && b != 0x7F; }
constexpr bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Code page 936 both ways. 0 means "no character" / "no GBK form"; ASCII never goes
// through the tables (it is the same in GBK and UTF-8).
struct Cp936Tables {
  // Only bytes from 0x80 up that are not lead bytes can be filled, which leaves 0x80 and 0xFF.
  std::array<char16_t, 0x100> single{};
  // One row of 191 slots per lead byte: code 0x8140 is slot 0, 0x8240 is slot 191.
  std::array<char16_t, (kLeadLast - kLeadFirst + 1) * kTrailSpan> pair{};
  std::array<uint16_t, 0x10000> encode{};  // < 0x100: one byte, else lead << 8 | trail

  // The range checks also guard the index: a code with a bad lead or trail gives 0 instead of
  // reading outside the pair table.
  char16_t Decode(uint16_t code) const {
    if (code < 0x100) return code < 0x80 ? code : single[code];
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (!IsLead(lead) || !IsTrail(trail)) return 0;
    return pair[(lead - kLeadFirst) * kTrailSpan + (trail - kTrailFirst)];
  }
};

std::unique_ptr<const Cp936Tables> BuildTables() {
  auto tables = std::make_unique<Cp936Tables>();
  const text_platform::Cp936Mapping mapping = text_platform::ReadCp936Mapping();
  // This loop has to finish before the one over mapping.encode, whose check reads each code back
  // through Decode.
  for (const auto& [code, unit] : mapping.decode) {
    // 0 already marks an empty slot, and half of a surrogate pair is no character that UTF-8 can
    // carry.
    if (unit == 0 || IsSurrogate(unit)) continue;
    if (code < 0x100) {
      // A lead byte on its own stays empty here, so Decode gives 0 for it and the encoder can
      // never write one alone.
      if (code >= 0x80 && !IsLead(code)) tables->single[code] = unit;
      continue;
    }
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (IsLead(lead) && IsTrail(trail))
      tables->pair[(lead - kLeadFirst) * kTrailSpan + (trail - kTrailFirst)] = unit;
  }
  // Only what reads back as the same character is written: no best fit, no one-way mapping.
  for (const auto& [code, unit] : mapping.encode)
    if (unit >= 0x80 && code >= 0x80 && tables->Decode(code) == unit) tables->encode[unit] = code;
  return tables;
}

const Cp936Tables& Tables() {
  // Initialisation of a local static runs once even when several threads arrive together. If
  // BuildTables throws, nothing is stored and the next call tries again.
  static const std::unique_ptr<const Cp936Tables> tables = BuildTables();
  return *tables;
}

// Length of the run of ASCII bytes at the start of p[0, n).
size_t AsciiRun(const unsigned char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    // The mask holds the top bit of each of the eight bytes, so byte order does not matter. A hit
    // only says that the word has a non-ASCII byte; the byte loop below finds which one, and also
    // handles a tail shorter than eight.
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

char* PutUtf8(char* out, char32_t u) { return out + utf8::EncodeInto(u, out); }

std::string CodePointName(char32_t u) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
  return buf;
}

enum class Problem { kNone, kNoGbkForm, kInvalidUtf8 };

struct EncodeOutcome {
  Problem problem = Problem::kNone;
  size_t offset = 0;   // byte of the input the problem is at
  char32_t value = 0;  // the character, or the invalid byte
  size_t length = 0;   // GBK bytes written (or counted)
};

// UTF-8 -> GBK into out (room for the worst case), or only counted when Write is false.
// Stops at the first problem unless Escape is set: then it writes "\u{XXXX}" for a
// character without a GBK form and "\xNN" for an invalid byte, and goes on.
template <bool Write, bool Escape>
EncodeOutcome EncodeGbk(std::string_view utf8, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  const Cp936Tables& tables = Tables();
  static constexpr char hex[] = "0123456789ABCDEF";
  size_t length = 0;
  // Writing and counting share this one path, so a counted length matches a written one. Without
  // Write, out is never touched and may be null.
  const auto put = [&](unsigned b) {
    if constexpr (Write) out[length] = static_cast<char>(b);
    ++length;
  };
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      const size_t run = AsciiRun(p + i, n - i);
      if constexpr (Write) std::memcpy(out + length, p + i, run);
      length += run;
      i += run;
      continue;
    }
    const utf8::TCodePoint cp = utf8::Next(utf8, i);
    if (!cp.Valid) {
      if constexpr (!Escape) return {Problem::kInvalidUtf8, i, p[i], length};
      put('\\');
      put('x');
      put(hex[p[i] >> 4]);
      put(hex[p[i] & 0xF]);
      // Only one byte is skipped, and the next is judged afresh: the cut-off sequence E4 B8 before
      // "A" becomes "\xE4\xB8A".
      ++i;
      continue;
    }
    const char32_t u = cp.Value;
    // The table covers only the first 0x10000 code points; the test keeps higher ones, such as
    // U+1F600, from indexing past its end.
    const uint16_t code = u < 0x10000 ? tables.encode[u] : 0;
    if (code == 0) {
      if constexpr (!Escape) return {Problem::kNoGbkForm, i, u, length};
      put('\\');
      put('u');
      put('{');
      // Starts at the highest of eight hex digits and drops leading zeros, but keeps at least one
      // digit. For U+1F600 shift falls from 28 to 16, and five digits follow.
      int shift = 28;
      while (shift > 0 && (u >> shift) == 0) shift -= 4;
      for (; shift >= 0; shift -= 4) put(hex[(u >> shift) & 0xF]);
      put('}');
    } else if (code < 0x100) {
      put(code);
    } else {
      put(code >> 8);
      put(code & 0xFF);
    }
    i += cp.Length;
  }
  return {Problem::kNone, n, 0, length};
}

[[noreturn]] void ThrowProblem(const EncodeOutcome& outcome) {
  if (outcome.problem == Problem::kInvalidUtf8) {
    char buf[96];
    // The offset counts from 0, the message from 1.
    std::snprintf(buf, sizeof buf, "文本不是有效的 UTF-8：第 %zu 个字节(0x%02X)无法解码", outcome.offset + 1,
                  static_cast<unsigned>(outcome.value));
    throw TextError(buf);
  }
  throw TextError("字符“" + utf8::Encode(outcome.value) + "”(" + CodePointName(outcome.value) +
                  ")无法用 GBK 编码");
}

bool AllAscii(std::string_view text) {
  return AsciiRun(reinterpret_cast<const unsigned char*>(text.data()), text.size()) == text.size();
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (AllAscii(gbk)) return std::string(gbk);
  std::string out;
  AppendGbkAsUtf8(out, gbk);
  return out;
}

char* GbkToUtf8Into(char* out, std::string_view gbk) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const size_t n = gbk.size();
  char* o = out;
  size_t i = 0;
  const Cp936Tables* tables = nullptr;  // not asked for ASCII
  while (i < n) {
    const unsigned b = p[i];
    if (b < 0x80) {
      const size_t run = AsciiRun(p + i, n - i);
      std::memcpy(o, p + i, run);
      o += run;
      i += run;
      continue;
    }
    if (tables == nullptr) tables = &Tables();
    if (!IsLead(b)) {
      const char16_t u = tables->single[b];
      o = PutUtf8(o, u != 0 ? u : utf8::kReplacement);
      ++i;
      continue;
    }
    // At the end of the input 0 stands in for the trail; it is not a valid one, so a final lead
    // byte takes the branch below without a read past the end.
    const unsigned trail = i + 1 < n ? p[i + 1] : 0;
    if (!IsTrail(trail)) {
      o = PutUtf8(o, utf8::kReplacement);
      ++i;
      continue;
    }
    const char16_t u = tables->pair[(b - kLeadFirst) * kTrailSpan + (trail - kTrailFirst)];
    // For example, D6 D0 reads as U+4E2D and is written as E4 B8 AD.
    if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {
      // Most pairs are characters of three bytes: written here, without the general cases.
      o[0] = static_cast<char>(0xE0 | (u >> 12));
      o[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      o[2] = static_cast<char>(0x80 | (u & 0x3F));
      o += 3;
      i += 2;
    } else if (u != 0) {
      o = PutUtf8(o, u);
      i += 2;
    } else {
      o = PutUtf8(o, utf8::kReplacement);
      // An ASCII trail is left for the next round, so a letter or digit after a stray lead byte
      // survives; a higher trail is consumed with its lead under one U+FFFD.
      i += trail < 0x80 ? 1 : 2;
    }
  }
  return o;
}

void AppendGbkAsUtf8(std::string& out, std::string_view gbk) {
  const size_t base = out.size();
  if (AllAscii(gbk)) {
    out.append(gbk);
    return;
  }
  // Grows to the worst case, decodes in place, then cuts to the end reached. With 3 bytes present
  // and D6 D0 to add, the size goes to 9 and back to 6. The resize may move the buffer, so gbk
  // must not point into out.
  out.resize(base + gbk.size() * kMaxUtf8PerGbkByte);
  out.resize(static_cast<size_t>(GbkToUtf8Into(out.data() + base, gbk) - out.data()));
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (AllAscii(utf8)) return std::string(utf8);
  // Two-byte codes are written only for characters from U+0080 up, which take at least two bytes
  // in UTF-8.
  std::string out(utf8.size(), '\0');  // GBK is never longer than UTF-8
  const EncodeOutcome outcome = EncodeGbk<true, false>(utf8, out.data());
  if (outcome.problem != Problem::kNone) ThrowProblem(outcome);
  out.resize(outcome.length);
  return out;
}

void AppendUtf8AsGbk(std::string& out, std::string_view utf8) {
  if (AllAscii(utf8)) {
    out.append(utf8);
    return;
  }
  const std::size_t before = out.size();
  out.resize(before + utf8.size());  // GBK is never longer than UTF-8
  const EncodeOutcome outcome = EncodeGbk<true, false>(utf8, out.data() + before);
  if (outcome.problem != Problem::kNone) {
    // Has to come before ThrowProblem, which does not return; otherwise the caller would keep the
    // padding and a half-written value.
    out.resize(before);
    ThrowProblem(outcome);
  }
  out.resize(before + outcome.length);
}

std::optional<std::string> TryUtf8ToGbk(std::string_view utf8) {
  if (AllAscii(utf8)) return std::string(utf8);
  std::string out(utf8.size(), '\0');
  const EncodeOutcome outcome = EncodeGbk<true, false>(utf8, out.data());
  if (outcome.problem != Problem::kNone) return std::nullopt;
  out.resize(outcome.length);
  return out;
}

std::string Utf8ToGbkEscaped(std::string_view utf8) {
  if (AllAscii(utf8)) return std::string(utf8);
  // Worst case: an invalid byte becomes the four bytes "\xNN".
  std::string out(utf8.size() * 4, '\0');
  const EncodeOutcome outcome = EncodeGbk<true, true>(utf8, out.data());
  out.resize(outcome.length);
  return out;
}

size_t GbkLength(std::string_view utf8) {
  const EncodeOutcome outcome = EncodeGbk<false, false>(utf8, nullptr);
  if (outcome.problem != Problem::kNone) ThrowProblem(outcome);
  return outcome.length;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Folding ASCII letters never changes a length, so different sizes settle the answer.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The result is a view into the caller's text and is valid only as long as that is. Text made only
// of blanks gives an empty view.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
      // an empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is emptied before the next line is
      // collected.
      current.clear();
    } else {
      current.push_back(text[i]);
    }
  }
  // Runs even when current is empty, so the result has at least one element: empty text gives one
  // empty line.
  lines.push_back(std::move(current));
  return lines;
}

}  // namespace vantrel
