/*
 * Checks the UTF-8 reader and writer in two ways. One table pairs byte strings with the code
 * points they must decode to, and it drives whole-text decoding, counting and validity as well as
 * a step-by-step walk with Next. Another test needs no table: it encodes every scalar value and
 * reads it back, then feeds short byte strings to Next and encodes again what was accepted. The
 * rule behind the table is that an invalid byte counts as one replacement character and one byte
 * of length.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vantrel {
namespace {

std::string Hex(std::string_view bytes) {
  std::string s;
  char buf[4];
  // Read as unsigned char, or a byte from 0x80 up could turn into a negative int and print as more
  // than two digits.
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  return s;
}

constexpr char32_t R = utf8::kReplacement;

struct TCase {
  const char* Name;
  std::string Bytes;
  std::u32string CodePoints;  // what Decode reads
};

// Built once on first use and shared by two tests. Where a letter such as b follows a hex escape,
// the literal is split in two, because the escape would take it as another digit.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"Empty", "", U""},
      {"Ascii", "A\x7F", U"A\x7F"},
      {"Nul", std::string("\0", 1), std::u32string(1, U'\0')},
      {"TwoBytesLowest", "\xC2\x80", U"\u0080"},
      {"TwoBytesHighest", "\xDF\xBF", U"\u07FF"},
      {"ThreeBytesLowest", "\xE0\xA0\x80", U"\u0800"},
      {"ThreeBytesChinese", "\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
      {"BelowSurrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"AboveSurrogates", "\xEE\x80\x80", U"\uE000"},
      {"ThreeBytesHighest", "\xEF\xBF\xBF", U"\uFFFF"},
      {"FourBytesLowest", "\xF0\x90\x80\x80", U"\U00010000"},
      {"FourBytesHighest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"Emoji", "a\xF0\x9F\x98\x80z", U"a\U0001F600z"},
      // Overlong forms: each byte is invalid on its own.
      {"OverlongSlashTwoBytes", "\xC0\xAF", {R, R}},
      {"OverlongC1", "\xC1\xBF", {R, R}},
      {"OverlongThreeBytes", "\xE0\x80\xAF", {R, R, R}},
      {"OverlongThreeBytesHighest", "\xE0\x9F\xBF", {R, R, R}},
      {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      // Surrogates, alone or as a pair written in CESU style.
      {"HighSurrogate", "\xED\xA0\x80", {R, R, R}},
      {"LowSurrogate", "\xED\xBF\xBF", {R, R, R}},
      {"SurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
      // Past U+10FFFF.
      {"JustPastLast", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"LeadF5", "\xF5\x80\x80\x80", {R, R, R, R}},
      {"FiveBytes", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
      {"ByteFF",
       "a\xFF"
       "b",
       {U'a', R, U'b'}},
      // Cut short, at the end or by a byte that is not a continuation.
      {"TwoOfThreeAtEnd", "\xE4\xB8", {R, R}},
      {"LeadAloneAtEnd", "x\xC2", {U'x', R}},
      {"ThreeOfFourAtEnd", "\xF0\x9F\x98", {R, R, R}},
      {"CutByAscii",
       "\xE4\xB8"
       "A",
       {R, R, U'A'}},
      {"LeadThenAscii",
       "\xE4"
       "AB",
       {R, U'A', U'B'}},
      {"CutByNewLead", "\xE4\xE4\xB8\xAD", {R, U'中'}},
      // Continuation bytes with nothing to continue.
      {"StrayContinuation", "\x80", {R}},
      {"StrayAfterCharacter", "\xE4\xB8\xAD\xBF", {U'中', R}},
  };
  return cases;
}

TEST(Utf8, DecodesEveryCaseOfTheTable) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.Name) + ": " + Hex(c.Bytes));
    EXPECT_EQ(utf8::Decode(c.Bytes), c.CodePoints);
    EXPECT_EQ(utf8::Length(c.Bytes), c.CodePoints.size());
    // Validity is derived from the expected code points, so the table cannot hold a correctly
    // encoded U+FFFD: it would be taken for an invalid text.
    const bool valid = c.CodePoints.find(R) == std::u32string::npos;
    EXPECT_EQ(utf8::IsValid(c.Bytes), valid);
    // A valid text is what encoding its code points writes.
    if (valid) {
      EXPECT_EQ(utf8::Encode(c.CodePoints), c.Bytes);
    }
  }
}

TEST(Utf8, NextReportsAnInvalidByteAsOneAndGoesOn) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.Name) + ": " + Hex(c.Bytes));
    std::size_t at = 0;
    for (const char32_t expected : c.CodePoints) {
      ASSERT_LT(at, c.Bytes.size());
      const utf8::TCodePoint cp = utf8::Next(c.Bytes, at);
      EXPECT_EQ(cp.Value, expected);
      EXPECT_EQ(cp.Valid, expected != R);
      // For E4 E4 B8 AD the first step reports one invalid byte and the second a character of
      // three, so the position ends on 4, the size of the text.
      EXPECT_EQ(cp.Length, expected == R ? 1u : utf8::Encode(expected).size());
      at += cp.Length;
    }
    EXPECT_EQ(at, c.Bytes.size());
  }
}

// Against the encoder: every Unicode scalar value reads back as itself, and any short
// byte string is read as a character only when it is that character's one encoding.
TEST(Utf8, AcceptsExactlyTheEncodingsOfScalarValues) {
  char bytes[4];
  for (char32_t u = 0; u <= 0x10FFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::size_t n = utf8::EncodeInto(u, bytes);
    const utf8::TCodePoint cp = utf8::Next(std::string_view(bytes, n), 0);
    ASSERT_TRUE(cp.Valid && cp.Value == u && cp.Length == n) << std::hex << static_cast<unsigned>(u);
  }
  // An overlong form would be caught here: if C0 AF were read as a slash, encoding the slash gives
  // the single byte 2F, which differs from the two bytes read.
  const auto check = [&](std::string_view text) {
    const utf8::TCodePoint cp = utf8::Next(text, 0);
    if (!cp.Valid) return;
    const std::size_t n = utf8::EncodeInto(cp.Value, bytes);
    ASSERT_EQ(std::string_view(bytes, n), text.substr(0, cp.Length)) << Hex(text);
  };
  unsigned char s[4];
  const auto view = [&](std::size_t n) { return std::string_view(reinterpret_cast<const char*>(s), n); };
  for (unsigned a = 0; a < 0x100; ++a) {
    s[0] = static_cast<unsigned char>(a);
    check(view(1));
    for (unsigned b = 0; b < 0x100; ++b) {
      s[1] = static_cast<unsigned char>(b);
      check(view(2));
      // A lead below E0 starts at most a two-byte sequence, so longer strings would add nothing;
      // the test against F0 does the same for the fourth byte.
      if (a < 0xE0) continue;
      for (unsigned c = 0; c < 0x100; ++c) {
        s[2] = static_cast<unsigned char>(c);
        check(view(3));
        if (a < 0xF0) continue;
        // Both ends of the continuation range, 80 to BF, their neighbours outside it and the two
        // extremes; all 256 values would make about 268 million strings.
        for (const unsigned d : {0x00u, 0x7Fu, 0x80u, 0xBFu, 0xC0u, 0xFFu}) {
          s[3] = static_cast<unsigned char>(d);
          check(view(4));
        }
      }
    }
  }
}

TEST(Utf8, EncodesWhatUtf8CannotHoldAsTheReplacementCharacter) {
  // EF BF BD is U+FFFD. The surrogates are written as hex escapes because a universal character
  // name may not denote them.
  EXPECT_EQ(utf8::Encode(U'\xD800'), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8::Encode(U'\xDFFF'), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8::Encode(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8::Encode(U"a\U0010FFFF"), "a\xF4\x8F\xBF\xBF");
}

TEST(Utf8, OffsetCountsCodePointsAndStopsAtTheEnd) {
  // The characters take 1, 3, 1, 4 and 1 bytes, with the invalid FF counted as one, so they start
  // at 0, 1, 4, 5 and 9 and the text ends at 10.
  const std::string text = "a中\xFF\xF0\x9F\x98\x80z";
  EXPECT_EQ(utf8::Offset(text, 0), 0u);
  EXPECT_EQ(utf8::Offset(text, 1), 1u);
  EXPECT_EQ(utf8::Offset(text, 2), 4u);
  EXPECT_EQ(utf8::Offset(text, 3), 5u);
  EXPECT_EQ(utf8::Offset(text, 4), 9u);
  EXPECT_EQ(utf8::Offset(text, 5), text.size());
  EXPECT_EQ(utf8::Offset(text, 99), text.size());
}

TEST(Utf8, CompleteLengthHoldsBackOnlyASequenceThatMoreBytesMayComplete) {
  const struct {
    std::string Text;
    // The number of leading bytes that can be decoded now; the rest could still become one
    // character when more bytes arrive.
    std::size_t Complete;
  } cases[] = {
      {"", 0},
      {"a中", 4},
      {"a\xE4", 1},             // the lead of 中
      {"a\xE4\xB8", 1},         // two of its three bytes
      {"\xF0\x9F\x98", 0},      // three of four
      {"\xF0\x9F\x98\x80", 4},  // complete
      {"a\xC3", 1},
      {"a\x80", 2},             // a stray continuation byte waits for nothing
      {"a\xFF", 2},             // nor does a byte that starts no sequence
      {"\xE4\xB8\xAD\xAD", 4},  // one continuation too many
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8::CompleteLength(c.Text), c.Complete) << testing::PrintToString(c.Text);
}

}  // namespace
}  // namespace vantrel
