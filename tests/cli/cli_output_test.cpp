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

}  // namespace
}  // namespace vantrel::cli
