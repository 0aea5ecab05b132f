#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace vantrel::cli {
namespace {

// Terminals show each byte that is not UTF-8 as one replacement character, so it takes one
// column and never swallows the characters after it.
TEST(CliTableTest, DisplayWidthCountsInvalidBytesOneColumnEach) {
  struct TCase {
    std::string Text;
    size_t Width;
  };
  const std::vector<TCase> cases = {
      {"abc", 3},
      {"中文", 4},
      {"a\xF0\x9F\x98\x80", 2},  // outside the wide ranges
      {"\xE4"
       "AB",
       3},                     // a lead byte, then ASCII
      {"\xE4\xB8", 2},         // cut short
      {"\xED\xA0\x80", 3},     // a surrogate
      {"\xC0\xAF", 2},         // overlong
      {"\xE4\xB8\xAD\x80", 3}  // a stray continuation after a wide character
  };
  for (const TCase& c : cases) EXPECT_EQ(DisplayWidth(c.Text), c.Width) << c.Text;
}

TEST(CliTableTest, ColumnsStayAlignedAfterAnInvalidByte) {
  std::ostringstream out;
  WriteTable(out, {{"name", "n"},
                   {{"\xE4"
                     "AB",
                     "1"},
                    {"中文", "2"}}});
  EXPECT_EQ(out.str(),
            "name  n\n"
            "----  -\n"
            "\xE4"
            "AB   1\n"
            "中文  2\n");
}

// A stream buffer that keeps what reaches it and counts the calls that brought it.
class TCountingBuf : public std::streambuf {
 public:
  std::string Text;
  int Calls = 0;

 protected:
  int_type overflow(int_type c) override {
    ++Calls;
    if (!traits_type::eq_int_type(c, traits_type::eof())) Text += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    ++Calls;
    Text.append(s, static_cast<size_t>(n));
    return n;
  }
};

// A large answer reaches the stream behind the writer in a few large pieces (the console's
// line buffer locks and searches on every call), whole once the outermost value is closed,
// and byte for byte as written into a string.
TEST(CliJsonTest, ALargeAnswerReachesTheStreamInChunksAndWhole) {
  const auto write = [](std::ostream& out) {
    TJsonWriter json(out);
    json.BeginObject();
    json.Key("rows");
    json.BeginArray();
    for (int row = 0; row < 1500; ++row) {
      json.BeginArray();
      for (int field = 0; field < 10; ++field) json.String("值" + std::to_string(row * 10 + field));
      json.EndArray();
    }
    json.EndArray();
    json.EndObject();
    return out.tellp();
  };
  std::ostringstream expected;
  write(expected);
  TCountingBuf counting;
  std::ostream out(&counting);
  {
    TJsonWriter json(out);
    json.BeginArray();
    json.Number(1);
    json.EndArray();
    EXPECT_EQ(counting.Text, "[1]\n");  // out as soon as the outermost value is closed
  }
  counting.Text.clear();
  counting.Calls = 0;
  write(out);
  EXPECT_EQ(counting.Text, expected.str());
  EXPECT_LE(counting.Calls, static_cast<int>(expected.str().size() / 8192) + 2) << expected.str().size();
}

}  // namespace
}  // namespace vantrel::cli
