/*
 * Drives the line-holding stream buffer and the CR LF conversion with Chinese and other multi-byte
 * text. In the stream tests a std::ostream writes into a TUtf8LineBuf, whose writer appends each
 * piece it is handed to a TCollected. A test can then check both the joined text and where it was
 * cut. TCollected is declared ahead of the buffer in each of them, because the buffer still hands
 * over held text when it is destroyed.
 */
#include "common/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/restrict_warning.h"
#include "common/utf8.h"

namespace vantrel {
namespace {

// What a TUtf8LineBuf handed its writer, one entry per call.
struct TCollected {
  std::vector<std::string> Pieces;
  std::string All() const {
    std::string all;
    for (const auto& piece : Pieces) all += piece;
    return all;
  }
};

// The writer keeps a reference, so `collected` must outlive the buffer. Each view is copied into a
// string of its own, since the text behind it need not last beyond the call.
TUtf8LineBuf::TWriter CollectInto(TCollected& collected) {
  return [&collected](std::string_view text) {
    collected.Pieces.emplace_back(text);
    return true;
  };
}

TEST(Utf8LineBuf, ACharacterCutBetweenTwoWritesReachesTheWriterWhole) {
  // Two, three and four byte characters around ASCII; cut at every byte, flushed between.
  const std::string text = "a¥汇总€😀x";
  // The text has 17 bytes, so there are 18 cuts, the first and last leaving one write empty. At
  // cut 2 the first write ends after the first of the two bytes of ¥: the flush may hand over "a"
  // but must hold that byte back until the second write completes it.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    TCollected collected;
    {
      TUtf8LineBuf buffer(CollectInto(collected));
      std::ostream out(&buffer);
      out << text.substr(0, cut) << std::flush;
      out << text.substr(cut) << std::flush;
    }
    EXPECT_EQ(collected.All(), text);
    for (const auto& piece : collected.Pieces) EXPECT_TRUE(utf8::IsValid(piece)) << piece;
  }
}

TEST(Utf8LineBuf, LinesGoOutAtTheirBreakTheRestOnAFlush) {
  TCollected collected;
  TUtf8LineBuf buffer(CollectInto(collected));
  std::ostream out(&buffer);
  out << "第一行\n第二";
  EXPECT_EQ(collected.All(), "第一行\n");
  out << "行";
  EXPECT_EQ(collected.All(), "第一行\n");
  out << std::flush;
  EXPECT_EQ(collected.All(), "第一行\n第二行");
}

TEST(Utf8LineBuf, WhatIsLeftGoesOutWhenTheBufferEnds) {
  TCollected collected;
  {
    TUtf8LineBuf buffer(CollectInto(collected));
    std::ostream out(&buffer);
    out << "未换行";
    // put() takes the stream buffer's single-character path, where << hands over a whole run.
    // Nothing flushes here, so the closing brace alone brings the text out.
    out.put('!');
  }
  EXPECT_EQ(collected.All(), "未换行!");
}

TEST(Utf8LineBuf, ALongTextWithoutBreaksIsNotHeldForever) {
  TCollected collected;
  TUtf8LineBuf buffer(CollectInto(collected));
  std::ostream out(&buffer);
  std::string text;
  while (text.size() < 20000) text += "资金";
  out << text;
  // Checked before the flush: 3334 repeats of six bytes make 20004 bytes without a break, and part
  // of them must already have gone out, cut between characters.
  EXPECT_FALSE(collected.Pieces.empty());
  for (const auto& piece : collected.Pieces) EXPECT_TRUE(utf8::IsValid(piece));
  out << std::flush;
  EXPECT_EQ(collected.All(), text);
}

TEST(Utf8LineBuf, LinesWrittenFromSeveralThreadsComeOutWhole) {
  TCollected collected;
  {
    TUtf8LineBuf buffer(CollectInto(collected));
    std::ostream out(&buffer);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&out, t] {
        for (int i = 0; i < 200; ++i)
          // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
          VANTREL_STRING_COPY_BEGIN
        out << "T" + std::to_string(t) + " L" + std::to_string(i) + " 资金划转\n";
        VANTREL_STRING_COPY_END
      });
    for (auto& thread : threads) thread.join();
  }
  std::vector<int> next(4, 0);
  const std::string all = collected.All();
  size_t lines = 0;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = all.substr(at, end - at);
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "T%d L%d", &t, &i), 2) << line;
    EXPECT_TRUE(line.ends_with(" 资金划转")) << line;
    // Stops the test before `t` is used as an index into `next`.
    ASSERT_TRUE(t >= 0 && t < 4) << line;
    // Threads may interleave, but the lines of one thread must keep their order: next[t] is the
    // number its next line has to carry.
    EXPECT_EQ(i, next[t]++) << line;
    at = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 800u);
}

TEST(CrLfLineEnds, EveryLoneLineFeedBecomesCrLfAndNoneIsDoubled) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"", ""},
      {"a", "a"},
      {"a\n", "a\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb\n", "a\r\nb\r\n"},
      {"中文\n行", "中文\r\n行"},
      {"a\rb", "a\rb"},
  };
  for (const auto& c : cases) EXPECT_EQ(CrLfLineEnds(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace vantrel
