/*
 * Checks the conversions between UTF-8 and GBK against a table taken from Windows, and then the
 * small helpers for case, trimming and line breaks. The table is loaded once and shared; it
 * supplies the expected result for every code and every BMP code point, while a UTF-8 encoder
 * written here keeps the expectations independent of the library. The two directions treat bad
 * input differently: reading GBK replaces it with U+FFFD, writing GBK refuses it or, in the
 * escaped form, spells it out. Parameterised cases cover such input one by one, and generated
 * bytes and parallel threads cover the rest.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"

namespace vantrel {
namespace {

// Encodes one code point by its range. U+4E2D takes the three-byte branch and gives E4 B8 AD: the
// top 4 bits, then 6, then 6. Surrogates are not rejected, so a caller that walks all code points
// has to skip them.
std::string Utf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (u >> 18));
    s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

std::string Hex(std::string_view bytes) {
  std::string s;
  char buf[4];
  // The bytes are taken as unsigned, because a negative char would be widened with its sign and
  // 0xD6 would no longer print as two digits. The buffer needs room for those two digits and the
  // terminating zero.
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}

// tests/data/cp936_windows.txt, written from the Windows code page API by tests/tools/cp936_dump.cpp.
struct Cp936Reference {
  // An empty unit marks a code for which Windows has no character.
  std::vector<std::pair<std::string, std::optional<char16_t>>> codes;  // GBK bytes -> unit, in file order
  // Indexed by code point. An empty entry means that Windows refuses to write the character.
  std::array<std::optional<std::string>, 0x10000> written{};           // what each code point is written as

  // Built on the first call and shared by the tests after that. If loading throws, the static
  // stays unset and the next call tries again.
  static const Cp936Reference& Get() {
    static const Cp936Reference reference = Load();
    return reference;
  }

 private:
  // Reads two kinds of line. One starting with "U+" tells how a code point is written, any other
  // tells what a code reads as, for example B0A1 554A. A "-" in the second field means no mapping.
  static Cp936Reference Load() {
    Cp936Reference ref;
    std::ifstream in(VANTREL_TEST_DATA_DIR "/cp936_windows.txt", std::ios::binary);
    // A missing file must fail loudly: the comparisons loop over the table and would pass on an
    // empty one.
    if (!in) throw std::runtime_error("cp936_windows.txt missing");
    // Held back until the codes have been turned into the writing table, so the result does not
    // depend on where these lines stand in the file.
    std::map<char32_t, std::optional<std::string>> exceptions;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string first, second;
      fields >> first >> second;
      if (first.starts_with("U+")) {
        exceptions[std::stoul(first.substr(2), nullptr, 16)] =
            second == "-" ? std::nullopt : std::optional(FromHex(second));
        continue;
      }
      std::optional<char16_t> unit;
      if (second != "-") unit = static_cast<char16_t>(std::stoul(second, nullptr, 16));
      ref.codes.emplace_back(FromHex(first), unit);
    }
    // Several codes can read as the same character. The first one in the file becomes the form in
    // which it is written, and later ones do not replace it.
    for (const auto& [bytes, unit] : ref.codes)
      if (unit && !ref.written[*unit]) ref.written[*unit] = bytes;
    // Applied last so that it overrides what the codes suggest. An empty value here turns a
    // character that can be read into one that is refused when written.
    for (const auto& [u, bytes] : exceptions) ref.written[u] = bytes;
    return ref;
  }

  static std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Takes two digits per byte; an odd digit at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
    return bytes;
  }
};

// Keeps a full-table comparison readable: the count and the first few differences.
class Mismatches {
 public:
  // Stores the first 20 descriptions but counts them all, so the reported total stays right when a
  // whole table differs.
  void Add(std::string what) {
    if (list_.size() < 20) list_.push_back(std::move(what));
    ++count_;
  }
  std::string Report() const {
    std::string s = std::to_string(count_) + " differences";
    for (const auto& m : list_) s += "\n  " + m;
    return s;
  }
  size_t Count() const { return count_; }

 private:
  std::vector<std::string> list_;
  size_t count_ = 0;
};

// Guards the tests that loop over the table, since a shortened file would make them weaker without
// failing.
TEST(Cp936ReferenceTable, CoversEverySingleByteAndTwoByteCode) {
  const auto& ref = Cp936Reference::Get();
  size_t singles = 0, pairs = 0;
  for (const auto& [bytes, unit] : ref.codes) (bytes.size() == 1 ? singles : pairs)++;
  // Lead bytes 0x81 to 0xFE are 126 values. Trail bytes 0x40 to 0xFE without 0x7F are 191 - 1 =
  // 190.
  EXPECT_EQ(pairs, 126u * 190u);
  // The bytes that are no lead stand alone: 0x00 to 0x80 and 0xFF, which makes 130.
  EXPECT_EQ(singles, 256u - 126u);
}

TEST(GbkToUtf8, ReadsEveryCodeAsWindowsDoes) {
  Mismatches bad;
  for (const auto& [bytes, unit] : Cp936Reference::Get().codes) {
    const std::string expected = Utf8(unit ? *unit : 0xFFFD);
    const std::string got = GbkToUtf8(bytes);
    if (got != expected) bad.Add(Hex(bytes) + ": got " + Hex(got) + ", Windows " + Hex(expected));
  }
  EXPECT_EQ(bad.Count(), 0u) << bad.Report();
}

TEST(GbkToUtf8, ReadsTheWholeTableAsOneText) {
  // The same codes back to back, with ASCII between some, through the run-at-a-time paths.
  std::string gbk, expected;
  size_t k = 0;
  for (const auto& [bytes, unit] : Cp936Reference::Get().codes) {
    gbk += bytes;
    expected += Utf8(unit ? *unit : 0xFFFD);
    // The ASCII piece after every seventh code breaks up the runs. Joining codes is unambiguous
    // because no single-byte code is a lead byte.
    if (++k % 7 == 0) {
      gbk += "ab 12";
      expected += "ab 12";
    }
  }
  EXPECT_EQ(GbkToUtf8(gbk), expected);
}

TEST(Utf8ToGbk, WritesEveryBmpCodePointAsWindowsDoesOrRefusesIt) {
  const auto& ref = Cp936Reference::Get();
  Mismatches bad;
  for (char32_t u = 0; u < 0x10000; ++u) {
    // Surrogates have no valid UTF-8 form, so they cannot be passed in as characters.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const std::optional<std::string> got = TryUtf8ToGbk(Utf8(u));
    // Compares optionals, so a refusal on both sides counts as agreement, and a refusal on one
    // side only is a difference.
    if (got != ref.written[u])
      bad.Add(Utf8(u) + " U+" + Hex(Utf8(u)) + ": got " + (got ? Hex(*got) : "refusal") + ", Windows " +
              (ref.written[u] ? Hex(*ref.written[u]) : "refusal"));
  }
  EXPECT_EQ(bad.Count(), 0u) << bad.Report();
}

// Leaves out codes that share their character with the preferred code, because they would come
// back as that other code and the bytes would differ.
TEST(Utf8ToGbk, RoundTripsTheWholeTable) {
  std::string gbk;
  for (const auto& [bytes, unit] : Cp936Reference::Get().codes)
    if (unit && Cp936Reference::Get().written[*unit] == bytes) gbk += bytes;
  EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
  EXPECT_EQ(GbkLength(GbkToUtf8(gbk)), gbk.size());
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Malformed {
  const char* name;
  std::string gbk;
  std::string utf8;
  friend void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name << " " << Hex(m.gbk); }
};

class GbkToUtf8Malformed : public testing::TestWithParam<Malformed> {};

TEST_P(GbkToUtf8Malformed, ReplacesTheBadBytesAndKeepsTheRest) {
  EXPECT_EQ(GbkToUtf8(GetParam().gbk), GetParam().utf8);
}

// One rule, the same on every platform: a lead byte without a trail byte becomes U+FFFD on
// its own and the next byte is read afresh.
INSTANTIATE_TEST_SUITE_P(
    Rule, GbkToUtf8Malformed,
    testing::Values(Malformed{"LoneLeadAtEnd", "AB\xD6", "AB\uFFFD"},
                    Malformed{"LeadThenSpace", "\xD6 \xD6\xD0", "\uFFFD 中"},
                    Malformed{"LeadThenNul", std::string("\xB0\0A", 3), std::string("\uFFFD\0A", 5)},
                    Malformed{"LeadThenNewline", "\xB0\n\xB0\xA1", "\uFFFD\n啊"},
                    Malformed{"LeadThen7F", "\xB0\x7F", "\uFFFD\x7F"},
                    Malformed{"LeadThenFF", "\xB0\xFF", "\uFFFD\uF8F5"},
                    Malformed{"CodeThenLoneLead", "\xB0\xA1\xB0", "啊\uFFFD"},
                    Malformed{"TwoLeadsAreOneCode", "\x81\x81\x40", "\u4E96@"},
                    Malformed{"SeveralLoneLeads", "\xD6\x20\xD6\x20\xD6", "\uFFFD \uFFFD \uFFFD"},
                    Malformed{"SingleBytes80AndFF", "\x80\xFF", "\u20AC\uF8F5"}),
    [](const testing::TestParamInfo<Malformed>& info) { return info.param.name; });

TEST(GbkToUtf8, KeepsEveryAsciiByteOfArbitraryInput) {
  // Whatever the bytes, each ASCII byte that is not the trail of a code comes out unchanged and
  // in order, and nothing but U+FFFD, ASCII or a table character comes out.
  uint32_t seed = 12345;
  // A small generator with a fixed seed, so a failing round can be repeated. The unsigned product
  // wraps around, and the shift keeps the upper 16 bits.
  const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
  for (int round = 0; round < 200; ++round) {
    std::string gbk;
    const int size = static_cast<int>(next() % 64);
    for (int i = 0; i < size; ++i) {
      const unsigned r = next() % 4;
      // A quarter of the bytes are leads (0x81 + 0..125), a quarter ASCII and half anything, so
      // that complete codes and broken ones both turn up often.
      gbk += static_cast<char>(r == 0 ? 0x81 + next() % 126 : r == 1 ? next() % 0x80 : next() % 0x100);
    }
    std::string asciiOut, asciiExpected;
    for (size_t i = 0; i < gbk.size(); ++i) {
      const auto b = static_cast<unsigned char>(gbk[i]);
      const bool lead = b >= 0x81 && b <= 0xFE;
      const auto t = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0;
      // Works out the expected ASCII by the pairing rule alone. In 81 40 the 0x40 is a trail and
      // is skipped with its lead, while in D6 20 the lead stands alone and the space is kept. A
      // lead at the end sees 0 as its trail and fails the range.
      if (lead && t >= 0x40 && t <= 0xFE && t != 0x7F) {
        ++i;
      } else if (b < 0x80) {
        asciiExpected += static_cast<char>(b);
      }
    }
    // In UTF-8 a byte below 0x80 is always a character of its own, so filtering the output by
    // value finds exactly the ASCII characters.
    for (char c : GbkToUtf8(gbk))
      if (static_cast<unsigned char>(c) < 0x80) asciiOut += c;
    ASSERT_EQ(asciiOut, asciiExpected) << Hex(gbk);
  }
}

TEST(Utf8ToGbk, ConvertsMixedText) {
  EXPECT_EQ(Utf8ToGbk("入金 1,000.00 元"), "\xC8\xEB\xBD\xF0 1,000.00 \xD4\xAA");
  EXPECT_EQ(GbkToUtf8("\xC8\xEB\xBD\xF0 1,000.00 \xD4\xAA"), "入金 1,000.00 元");
  EXPECT_EQ(Utf8ToGbk("€"), "\x80");
  EXPECT_EQ(Utf8ToGbk(""), "");
  EXPECT_EQ(GbkToUtf8(""), "");
}

// Messages name the first problem in the text. Byte positions count from 1, so after "中", which
// takes three bytes, the bad byte is number 4.
struct Refused {
  const char* name;
  std::string utf8;
  std::string message;
  friend void PrintTo(const Refused& r, std::ostream* os) { *os << r.name << " " << Hex(r.utf8); }
};

class Utf8ToGbkRefused : public testing::TestWithParam<Refused> {};

// The three entry points must agree on what is refused: Utf8ToGbk and GbkLength throw, and
// TryUtf8ToGbk returns an empty value.
TEST_P(Utf8ToGbkRefused, ThrowsNamingTheCharacter) {
  const Refused& c = GetParam();
  try {
    const std::string gbk = Utf8ToGbk(c.utf8);
    ADD_FAILURE() << "converted to " << Hex(gbk);
  } catch (const TextError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(TryUtf8ToGbk(c.utf8), std::nullopt);
  EXPECT_THROW(GbkLength(c.utf8), TextError);
}

// "¥", "¢" and "²" have best-fit look-alikes in code page 936 ("￥", "￠", "2"); they must be
// refused, not replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToGbkRefused,
    testing::Values(
        Refused{"EmojiInMemo", "备注😀", "字符“😀”(U+1F600)无法用 GBK 编码"},
        Refused{"YenSign", "¥100", "字符“¥”(U+00A5)无法用 GBK 编码"},
        Refused{"CentSign", "5¢", "字符“¢”(U+00A2)无法用 GBK 编码"},
        Refused{"SuperscriptTwo", "m²", "字符“²”(U+00B2)无法用 GBK 编码"},
        Refused{"ReplacementCharacter", "\uFFFD", "字符“\uFFFD”(U+FFFD)无法用 GBK 编码"},
        Refused{"FirstOfSeveral", "中😀文\u20A9", "字符“😀”(U+1F600)无法用 GBK 编码"},
        Refused{"StrayContinuation", "ab\x80", "文本不是有效的 UTF-8：第 3 个字节(0x80)无法解码"},
        Refused{"InvalidByte", "\xFF", "文本不是有效的 UTF-8：第 1 个字节(0xFF)无法解码"},
        Refused{"Overlong", "\xC0\xAF", "文本不是有效的 UTF-8：第 1 个字节(0xC0)无法解码"},
        Refused{"OverlongThreeBytes", "\xE0\x80\xAF", "文本不是有效的 UTF-8：第 1 个字节(0xE0)无法解码"},
        Refused{"Surrogate", "中\xED\xA0\x80", "文本不是有效的 UTF-8：第 4 个字节(0xED)无法解码"},
        Refused{"BeyondUnicode", "\xF4\x90\x80\x80", "文本不是有效的 UTF-8：第 1 个字节(0xF4)无法解码"},
        Refused{"Truncated", "中\xE6\x96", "文本不是有效的 UTF-8：第 4 个字节(0xE6)无法解码"}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST(Utf8ToGbkEscaped, EscapesWhatHasNoGbkFormAndKeepsTheRest) {
  EXPECT_EQ(Utf8ToGbkEscaped("中😀文"), "\xD6\xD0\\u{1F600}\xCE\xC4");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape.
  EXPECT_EQ(Utf8ToGbkEscaped("a\xFF"
                             "b"),
            "a\\xFFb");
  // A sequence cut short is escaped byte by byte and not as one unit.
  EXPECT_EQ(Utf8ToGbkEscaped("\xE6\x96"), "\\xE6\\x96");
  EXPECT_EQ(Utf8ToGbkEscaped("¥5"), "\\u{A5}5");
  EXPECT_EQ(Utf8ToGbkEscaped("plain"), "plain");
}

TEST(GbkLength, CountsGbkBytes) {
  EXPECT_EQ(GbkLength(""), 0u);
  // Four Chinese characters of two bytes each, a space and "A1" make 8 + 1 + 2 = 11.
  EXPECT_EQ(GbkLength("交易商号 A1"), 11u);
  EXPECT_EQ(GbkLength("€"), 1u);
}

TEST(TextConversion, AgreesWhenCalledFromSeveralThreadsAtOnce) {
  const std::string utf8 = "资金划转 transfer 入金/出金 € 𠀀? no, 余额查询 12345.67";
  const std::string gbkText = "\xD7\xCA\xBD\xF0\xBB\xAE\xD7\xAA transfer \xC8\xEB\xBD\xF0\x80\xFF\xB0";
  // The expected values are computed before any thread starts, so each thread compares with a
  // result made without contention. The input ends in a lone lead byte to include the replacement
  // path.
  const std::string expectedUtf8 = GbkToUtf8(gbkText);
  const auto expectedGbk = TryUtf8ToGbk("资金划转 € 余额查询");
  ASSERT_TRUE(expectedGbk);
  constexpr int kThreads = 8;
  // A plain spinning gate: the std::barrier of the mingw runtime here waits through a
  // condition pool that can miss a wake-up and hang.
  std::atomic<int> arrived{0};
  // Each thread increments only its own element, and the elements are read after the joins, so no
  // lock is needed.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      arrived.fetch_add(1);
      while (arrived.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < 500; ++i) {
        if (GbkToUtf8(gbkText) != expectedUtf8) ++failures[t];
        if (TryUtf8ToGbk("资金划转 € 余额查询") != expectedGbk) ++failures[t];
        if (TryUtf8ToGbk(utf8)) ++failures[t];  // the astral character has no GBK form
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// In UTF-8 "À" and "à" are C3 80 and C3 A0. Their last bytes differ by 0x20 just as ASCII letters
// do, so folding without a range check would treat them as equal.
TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(AsciiLower("BankID 中文 ÀZ"), "bankid 中文 Àz");
  EXPECT_EQ(AsciiUpper("bankid 中文 àz"), "BANKID 中文 àZ");
  EXPECT_TRUE(EqualsNoCase("TradeDate", "TRADEDATE"));
  EXPECT_FALSE(EqualsNoCase("TradeDate", "TradeDat"));
  EXPECT_FALSE(EqualsNoCase("À", "à"));
  EXPECT_FALSE(EqualsNoCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 but are not letters
}

// Blanks inside the text stay, and a text of nothing but blanks becomes empty.
TEST(Trim, RemovesBlanksAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\n 入金 1 \r\n"), "入金 1");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("a"), "a");
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// A text with n breaks gives n + 1 lines, so an empty text is one empty line and a break at the
// end adds an empty line. CR LF counts as a single break: "\n\r\n\r" holds three and gives four
// lines, and "\r\r\n" is a CR followed by a CR LF.
TEST(SplitLines, EveryKindOfBreakEndsOneLine) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Lines;
  };
  const TCase cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\r\n", {"a", ""}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"\n\r\n\r", {"", "", "", ""}},
      {"甲\r\r\n乙", {"甲", "", "乙"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitLines(c.Text), c.Lines) << c.Text;
}

}  // namespace
}  // namespace vantrel
