#include "protocol/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace vantrel {
namespace {

TEST(WireHeader, RequestFieldsAtTheirOffsets) {
  const std::string h = BuildHeader("90004", "1", "12345", 150, 4, 1);
  // Ends the test on a wrong size, as the offsets below would reach past the end of a shorter
  // string.
  ASSERT_EQ(h.size(), HeaderSize);
  EXPECT_EQ(h.substr(0, 5), "90004");
  EXPECT_EQ(h.substr(5, 2), "1 ");
  EXPECT_EQ(h.substr(7, 2), "20");
  EXPECT_EQ(h.substr(9, 32), std::string(32, ' '));
  EXPECT_EQ(h.substr(41, 5), "150  ");
  EXPECT_EQ(h[46], 'N');
  EXPECT_EQ(h[47], 'N');
  EXPECT_EQ(h.substr(48, 3), "123");  // a 5-byte BankID is cut to its width
  EXPECT_EQ(h.substr(51, 5), "     ");
  EXPECT_EQ(h[56], '\x04');  // the field count is a binary byte, not the digit
  EXPECT_EQ(h.substr(57, 4), "1   ");
  EXPECT_EQ(h.substr(61, 14), std::string(14, ' '));
  EXPECT_EQ(h[75], '2');
  EXPECT_EQ(h.substr(76), std::string(24, ' '));
}

// Numbers are cut from the right like text: 1234567 keeps "12345". 255 is the largest count one
// byte holds, and the cast is needed because a plain char may read it as -1.
TEST(WireHeader, EmptyValuesLeaveSpacesAndLongLengthsKeepFiveDigits) {
  const std::string h = BuildHeader("90001", "", "", 1234567, 255, 1);
  EXPECT_EQ(h.substr(5, 2), "  ");
  EXPECT_EQ(h.substr(48, 3), "   ");
  EXPECT_EQ(h.substr(41, 5), "12345");
  EXPECT_EQ(static_cast<unsigned char>(h[56]), 255);
}

TEST(WireHeader, FieldNeverCutInsideATwoByteCharacter) {
  struct TCase {
    std::string utf8;
    std::size_t width;
    std::string expectedUtf8;
  };
  const TCase cases[] = {
      {"工商银行", 3, "工"},    // 2 + 2 > 3: the second character is left out whole
      {"工商银行", 4, "工商"},  //
      {"A工商", 3, "A工"},      //
      {"AB工", 3, "AB"},        // the lead byte alone would fit, the character does not
      {"工", 1, ""},            //
  };
  for (const auto& c : cases) {
    // Starting from spaces, any stray half of a character would show in the padding check. For "工"
    // in width 1 nothing fits and the single byte stays a space.
    std::string header(HeaderSize, ' ');
    PutHeaderField(header, THeaderField{48, c.width}, Utf8ToGbk(c.utf8));
    const std::string expected = Utf8ToGbk(c.expectedUtf8);
    EXPECT_EQ(header.substr(48, expected.size()), expected) << c.utf8 << " width " << c.width;
    EXPECT_EQ(header.substr(48 + expected.size(), c.width - expected.size()),
              std::string(c.width - expected.size(), ' '))
        << c.utf8 << " width " << c.width;
  }
}

// Four bytes of length, filled with spaces on the right, then '2' and the digit of the mode: 250
// gives "250 " and "20".
TEST(WirePrefix, BuildLeftAlignedWithModeByte) {
  EXPECT_EQ(BuildPrefix(250), "250 20");
  EXPECT_EQ(BuildPrefix(9999), "999920");
  EXPECT_EQ(BuildPrefix(5), "5   20");
  EXPECT_EQ(BuildPrefix(120, TPacketMode::Scrambled), "120 21");
  EXPECT_EQ(BuildPrefix(120, TPacketMode::KeyScrambled), "120 23");
}

// Replies fill the length with zeros on the left instead, so 150 becomes "0150".
TEST(WirePrefix, ReplyPrefixIsZeroPaddedAndReadsBack) {
  EXPECT_EQ(BuildReplyPrefix(150), "015020");
  EXPECT_EQ(BuildReplyPrefix(0, TPacketMode::KeyPlain), "000022");
  EXPECT_EQ(BuildReplyPrefix(9999, TPacketMode::KeyScrambled), "999923");
  for (std::size_t n : {0u, 7u, 100u, 9999u}) EXPECT_EQ(ParsePrefixLength(BuildReplyPrefix(n)), n);
  // A request prefix with a trailing space does not read back: that is the reader's rule.
  EXPECT_EQ(ParsePrefixLength(BuildPrefix(150)), std::nullopt);
}

// Only the first four bytes are the length. Leading spaces are accepted, so "  5020" is "  50" and
// gives 50. Trailing or inner spaces, signs, letters, a blank field and a prefix that is too short
// give no value.
TEST(WirePrefix, ParseLength) {
  struct TCase {
    std::string prefix;
    std::optional<std::size_t> length;
  };
  const TCase cases[] = {
      {"015020", 150},          {"  5020", 50},           {"150 20", std::nullopt},
      {"    20", std::nullopt}, {"999920", 9999},         {"000020", 0},
      {"1x5020", std::nullopt}, {"-15020", std::nullopt}, {" 1 520", std::nullopt},
      {"+15020", std::nullopt}, {"00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePrefixLength(c.prefix), c.length) << "'" << c.prefix << "'";
}

// This reader also accepts spaces after the digits, which BuildPrefix writes: "5   20" gives 5. A
// gap between digits or a blank field is still refused.
TEST(WirePrefix, RequestPrefixAsTheMiddlewareReadsIt) {
  EXPECT_EQ(ParseRequestPrefixLength(BuildPrefix(250)), 250u);
  EXPECT_EQ(ParseRequestPrefixLength(BuildPrefix(5)), 5u);
  EXPECT_EQ(ParseRequestPrefixLength(BuildPrefix(9999)), 9999u);
  EXPECT_EQ(ParseRequestPrefixLength("  5020"), 50u);
  EXPECT_EQ(ParseRequestPrefixLength("015020"), 150u);
  EXPECT_EQ(ParseRequestPrefixLength("    20"), std::nullopt);
  EXPECT_EQ(ParseRequestPrefixLength("1 5 20"), std::nullopt);
  EXPECT_EQ(ParseRequestPrefixLength("12x 20"), std::nullopt);
}

// Only the last byte decides, and an unknown mode counts as Plain.
TEST(WirePrefix, ParseMode) {
  EXPECT_EQ(ParsePrefixMode("100 20"), TPacketMode::Plain);
  EXPECT_EQ(ParsePrefixMode("100 21"), TPacketMode::Scrambled);
  EXPECT_EQ(ParsePrefixMode("100 22"), TPacketMode::KeyPlain);
  EXPECT_EQ(ParsePrefixMode("100 23"), TPacketMode::KeyScrambled);
  EXPECT_EQ(ParsePrefixMode("100 29"), TPacketMode::Plain);
  EXPECT_EQ(ParsePrefixMode("100 2X"), TPacketMode::Plain);
}

TEST(WireScramble, TwiceIsIdentity) {
  std::string data;
  // 37 is odd, so the first 256 steps run through every byte value once. The length also takes the
  // position well past one byte.
  for (int i = 0; i < 600; ++i) data += static_cast<char>(i * 37);
  const std::string original = data;
  Scramble(data, "40917253");
  // Without this check a Scramble that did nothing would pass.
  EXPECT_NE(data, original);
  Scramble(data, "40917253");
  EXPECT_EQ(data, original);
}

TEST(WireScramble, KeyByteAtPositionZeroIsTheSecondOne) {
  // Zero bytes come out as the key stream itself, so the expected values can be read directly.
  std::string data(3, '\0');
  Scramble(data, "AB");
  // Position 0 uses key[1] + 0, position 1 key[0] + 1, position 2 key[1] + 2.
  EXPECT_EQ(data, std::string({'B', static_cast<char>('A' + 1), static_cast<char>('B' + 2)}));
}

TEST(WireScramble, OneByteKeyPlusPositionModSeven) {
  std::string data(15, '\0');
  Scramble(data, "\x10");
  // The added position starts again after seven bytes: byte 6 is 0x16, byte 7 is 0x10 again.
  // Fifteen bytes cover two full rounds and the start of a third.
  for (std::size_t i = 0; i < data.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(data[i]), 0x10 + i % 7) << i;
}

TEST(WireScramble, SumWrapsModulo256) {
  std::string data(7, '\0');
  Scramble(data, std::string(1, '\xFE'));
  // 0xFE + 6 = 0x104 -> 0x04
  EXPECT_EQ(static_cast<unsigned char>(data[6]), 0x04);
  EXPECT_EQ(static_cast<unsigned char>(data[2]), 0x00);
}

// The separator ends an item and does not merely stand between two, so the empty last value still
// writes its own.
TEST(WireBody, NamesThenValuesEachEnded) { EXPECT_EQ(BuildBody({"A", "B"}, {"1", ""}), "A\bB\b1\b\b"); }

// A break closes an item, and bytes after the last break form one more. "\b" is therefore one
// empty item, not two, and an empty body has none.
TEST(WireBody, SplitRules) {
  struct TCase {
    std::string body;
    std::vector<std::string> items;
  };
  const TCase cases[] = {
      {"Code\bName\b1\bA\b2\bB\b", {"Code", "Name", "1", "A", "2", "B"}},
      {"A\bB", {"A", "B"}},          // no final separator
      {"A\b\bB\b", {"A", "", "B"}},  // an empty item between two separators
      {"A\r\nB\b", {"A", "B"}},      // CR LF of the text is one break
      {"A\rB\nC\b", {"A", "B", "C"}},
      {"A\b\nB\b", {"A", "", "B"}},  // a separator reads as CR LF of its own
      {"A\r\bB\b", {"A", "", "B"}},
      {"", {}},
      {"\b", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitBody(c.body), c.items);
}

// The rules above, a byte at a time, to hold the block-wise reader to them.
std::vector<std::string> SplitByteByByte(const std::string& body) {
  std::vector<std::string> items;
  std::string item;
  // True while bytes have been read since the last break. It keeps a final separator from adding
  // an empty item.
  bool pending = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    pending = true;
    if (c != '\b' && c != '\r' && c != '\n') {
      item += c;
      continue;
    }
    items.push_back(item);
    item.clear();
    pending = false;
    // Only a CR takes the following LF with it; after a separator the LF is a break of its own and
    // gives an empty item.
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
  }
  if (pending) items.push_back(item);
  return items;
}

TEST(WireBody, ItemsAcrossBlockEdgesAndTheirAsciiFlag) {
  // Breaks, CR LF pairs and GBK bytes on and around the edges of the reader's blocks.
  std::vector<std::string> bodies;
  for (const std::size_t edge : {15u, 16u, 63u, 64u, 65u, 127u, 128u}) {
    for (const char* at : {"\r\n", "\b", "\r", "\n", "\xD7\xAA", "\b\b"}) {
      std::string body(edge, 'a');
      body += at;
      body += std::string(70, 'b') + "\xD5\xCB\b" + std::string(3, 'c');
      bodies.push_back(body);
      bodies.push_back(std::string(edge - 1, 'a') + at);  // ending on the edge
    }
  }
  std::string mixed;  // every kind of byte, in a fixed pseudo-random order
  for (unsigned x = 12345; mixed.size() < 3000; x = x * 1103515245u + 12345u) {
    static constexpr char kBytes[] = {'a', 'b', '\b', '\r', '\n', '\xB0', '\xA1', '1'};
    mixed += kBytes[(x >> 16) % sizeof kBytes];
  }
  bodies.push_back(mixed);
  for (const std::string& body : bodies) {
    const std::vector<std::string> expected = SplitByteByByte(body);
    EXPECT_EQ(SplitBody(body), expected) << testing::PrintToString(body);
    TBodyItems reader(body);
    std::size_t n = 0;
    std::string_view item;
    for (bool ascii; reader.Next(item, ascii); ++n) {
      ASSERT_LT(n, expected.size());
      EXPECT_EQ(item, expected[n]);
      EXPECT_EQ(ascii, IsAscii(item)) << n << " " << testing::PrintToString(body);
    }
    EXPECT_EQ(n, expected.size());

    // Scanned first, read one by one: the same items and flags.
    TScannedItems scanned(body);
    n = 0;
    for (bool ascii; scanned.Next(item, ascii); ++n) {
      ASSERT_LT(n, expected.size());
      EXPECT_EQ(item, expected[n]);
      EXPECT_EQ(ascii, IsAscii(item)) << n << " " << testing::PrintToString(body);
    }
    EXPECT_EQ(n, expected.size());

    // Scanned, read in runs of items that lie one byte apart where they are plain ASCII
    // (as the decoding reads them), else one by one: the same items again, each run
    // spanning exactly its items, and the extent ahead covering what comes.
    for (const std::size_t most : {1u, 3u, 11u}) {
      TScannedItems runs(body);
      std::vector<std::string> got;
      const std::vector<char> take(most, 1);
      for (;;) {
        bool high = false;
        const std::size_t extent = runs.Extent(most, high);
        std::size_t covered = 0, taken = 0;
        bool highSeen = false;
        std::uint32_t ends[11];
        std::string_view span;
        while (taken < most) {
          const std::size_t k = runs.NextPlainRun(most - taken, reinterpret_cast<const bool*>(take.data()),
                                                  static_cast<std::uint32_t>(taken), ends, span);
          if (k > 0) {
            for (std::size_t i = 0; i < k; ++i) {
              const std::size_t begin = i == 0 ? 0 : ends[i - 1] - taken;
              got.emplace_back(span.substr(begin, ends[i] - taken - 1 - begin));
              EXPECT_TRUE(IsAscii(got.back()));
            }
            EXPECT_EQ(ends[k - 1] - taken - 1, span.size());
            covered += span.size() + 1;
            taken += k;
            continue;
          }
          bool ascii;
          if (!runs.Next(item, ascii)) break;
          got.emplace_back(item);
          highSeen = highSeen || !ascii;
          covered += item.size() + 1;
          ++taken;
        }
        if (taken == 0) break;
        // The room the decoding asks for a record holds its items' bytes.
        EXPECT_LE(covered - taken, extent) << testing::PrintToString(body);
        EXPECT_EQ(high, highSeen) << testing::PrintToString(body);
      }
      EXPECT_EQ(got, expected) << most << " " << testing::PrintToString(body);
    }
  }
}

}  // namespace
}  // namespace vantrel
