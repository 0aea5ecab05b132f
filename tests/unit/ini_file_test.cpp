#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/text.h"
#include "test_support.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace vantrel {
namespace {

// Bank.ini in a fresh directory, written with raw bytes (GBK) so each test shows the file exactly.
class IniFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.Path() + "Bank.ini"; }
  // Replaces whatever Bank.ini held before, so a loop can call it once per case and start each
  // from known contents. The returned object holds the same path that Bytes() reads.
  TIniFile Ini(std::string_view bytes) {
    WriteFileAtomic(Path(), bytes);
    return TIniFile(Path());
  }
  // Text given in UTF-8, stored as GBK.
  TIniFile IniText(std::string_view utf8) { return Ini(Utf8ToGbk(utf8)); }
  // The fallback text keeps a missing file apart from an empty one, which gives an empty string.
  std::string Bytes() const { return ReadWholeFile(Path()).value_or("<missing>"); }
  // Directory iteration has no fixed order, so a test that expects more than one name would have
  // to sort the result first.
  std::vector<std::string> DirectoryListing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  // Its Path() must end with a delimiter, because file names are appended to it directly.
  // GoogleTest builds a new fixture object for each test, so tests do not share this member.
  TempDir dir_;
};

using Strings = std::vector<std::string>;

TEST_F(IniFileTest, MissingFileGivesEveryDefault) {
  // Exists() is asked again at the end because a read must not create the file as a side effect.
  const TIniFile ini(Path());
  EXPECT_FALSE(ini.Exists());
  EXPECT_EQ(ini.ReadString("system", "Host", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ini.ReadInteger("system", "Port", 12345), 12345);
  EXPECT_TRUE(ini.ReadBool("system", "PassOnlyNumber", true));
  EXPECT_FALSE(ini.SectionExists("system"));
  EXPECT_FALSE(ini.ValueExists("system", "Host"));
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_TRUE(ini.ReadSectionKeys("system").empty());
  EXPECT_TRUE(ini.ReadSectionValueList("RTBIOKind").empty());
  EXPECT_TRUE(ini.ReadSectionEntries("MoneyDBMoreGrid").empty());
  EXPECT_FALSE(ini.Exists());
}

TEST_F(IniFileTest, MissingSectionOrKeyGivesTheDefault) {
  const auto ini = Ini("[system]\r\nHost=10.0.0.1\r\n");
  EXPECT_EQ(ini.ReadString("system", "Port", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("other", "Host", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("system", "Port", 12345), 12345);
  EXPECT_TRUE(ini.ReadSectionValueList("other").empty());
}

TEST_F(IniFileTest, SectionAndKeyNamesMatchWithoutRegardToCase) {
  const auto ini = Ini("[SocksParam]\r\nSocksHost=proxy\r\n");
  // The last pair has blanks and a tab around the names: look-ups trim the names they are given,
  // not just those in the file.
  for (const auto& [section, key] :
       std::vector<std::pair<std::string, std::string>>{{"SocksParam", "SocksHost"},
                                                        {"socksparam", "sockshost"},
                                                        {"SOCKSPARAM", "SOCKSHOST"},
                                                        {" SocksParam ", "\tSocksHost "}}) {
    SCOPED_TRACE(section + "/" + key);
    EXPECT_EQ(ini.ReadString(section, key, "dflt"), "proxy");
    EXPECT_TRUE(ini.SectionExists(section));
    EXPECT_TRUE(ini.ValueExists(section, key));
  }
}

// GBK trail bytes can be ASCII letters: 丄 is 81 41 ("A") and 乤 is 81 61 ("a"). Folding
// the raw bytes would make the two names equal; only the decoded ASCII letters fold.
TEST_F(IniFileTest, CaseFoldingIsAsciiOnlyAndAfterDecoding) {
  const auto ini =
      Ini("[\x81\x41]\r\n\x81\x41=upper\r\nKey\x81\x41=mixed\r\n"
          "[\xA3\xC1]\r\nfull=width\r\n");
  EXPECT_EQ(ini.ReadString("丄", "丄", "dflt"), "upper");
  EXPECT_EQ(ini.ReadString("乤", "丄", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("丄", "乤", "dflt"), "dflt");
  // Both rules meet in one name: the ASCII letters of "Key" fold to match "KEY", while the Chinese
  // character after them must match exactly.
  EXPECT_EQ(ini.ReadString("丄", "KEY丄", "dflt"), "mixed");
  EXPECT_FALSE(ini.SectionExists("乤"));
  // Full-width Ａ (A3 C1) is not folded to ａ.
  EXPECT_EQ(ini.ReadString("Ａ", "full", "dflt"), "width");
  EXPECT_EQ(ini.ReadString("ａ", "full", "dflt"), "dflt");
}

TEST_F(IniFileTest, ChineseNamesAndValuesAreDecodedFromGbk) {
  const auto ini = IniText("[系统]\r\n名称 = 资金划转\r\n[WaterState]\r\n1=成功\r\n");
  EXPECT_EQ(ini.ReadString("系统", "名称", ""), "资金划转");
  EXPECT_EQ(ini.ReadString("WaterState", "1", "未知"), "成功");
  EXPECT_EQ(ini.ReadString("WaterState", "2", "未知"), "未知");
  EXPECT_EQ(ini.ReadSections(), (Strings{"系统", "WaterState"}));
}

TEST_F(IniFileTest, FirstMatchingSectionAndKeyWin) {
  const auto ini =
      Ini("[s]\r\nk=first\r\nK=second\r\n"
          "[t]\r\nk=other\r\n"
          "[S]\r\nk=third\r\nonlyInSecond=yes\r\n");
  EXPECT_EQ(ini.ReadString("s", "k", ""), "first");
  // The repeated section is never looked at.
  EXPECT_EQ(ini.ReadString("s", "onlyInSecond", "dflt"), "dflt");
  EXPECT_FALSE(ini.ValueExists("s", "onlyInSecond"));
  // Section names are listed once, in their first spelling, but the key and value lists below keep
  // both k and K. Code that walks ReadSectionKeys must therefore expect duplicates.
  EXPECT_EQ(ini.ReadSections(), (Strings{"s", "t"}));
  EXPECT_EQ(ini.ReadSectionKeys("S"), (Strings{"k", "K"}));
  EXPECT_EQ(ini.ReadSectionValueList("s"), (Strings{"first", "second"}));
}

TEST_F(IniFileTest, NamesAndValuesAreTrimmedAndOnePairOfQuotesIsRemoved) {
  // Blanks are trimmed first and quotes removed second, so blanks inside the quotes survive:
  // padded gives " keep these " with its inner blanks. A pair needs two equal quote characters at
  // both ends, which leaves the lone quote and the mixed pair as they are. Only one pair goes:
  // ""x"" becomes "x", still quoted.
  const auto ini =
      Ini("[q]\r\n"
          "  plain \t=\t  text with  inner  blanks  \r\n"
          "double=\"dq\"\r\n"
          "single='sq'\r\n"
          "padded = \" keep these \" \r\n"
          "mixed=\"dq'\r\n"
          "lone=\"\r\n"
          "emptyPair=\"\"\r\n"
          "twice=\"\"x\"\"\r\n"
          "inside=a \"b\" c\r\n"
          "empty=\r\n"
          "blanks=   \r\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "text with  inner  blanks"},
      {"double", "dq"},
      {"single", "sq"},
      {"padded", " keep these "},
      {"mixed", "\"dq'"},
      {"lone", "\""},
      {"emptyPair", ""},
      {"twice", "\"x\""},
      {"inside", "a \"b\" c"},
      {"empty", ""},
      {"blanks", ""},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(ini.ReadString("q", key, "dflt"), expected) << key;
}

TEST_F(IniFileTest, CommentLinesAreNeitherKeysNorEntries) {
  const auto ini =
      Ini("; file comment\r\n"
          "[c]\r\n"
          ";k=commented\r\n"
          "   ;indented=comment\r\n"
          "k=real\r\n"
          "#hash=not a comment\r\n");
  // The commented k stands before the real one, so if comments counted as keys the first-match
  // rule could pick the wrong line. Only ";" starts a comment, also after blanks; "#hash" is an
  // ordinary key.
  EXPECT_EQ(ini.ReadString("c", "k", ""), "real");
  EXPECT_EQ(ini.ReadString("c", ";k", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("c", "#hash", ""), "not a comment");
  EXPECT_EQ(ini.ReadSectionKeys("c"), (Strings{"k", "#hash"}));
  EXPECT_EQ(ini.ReadSectionValueList("c"), (Strings{"real", "not a comment"}));
}

// The shapes of lines and headers that hand-edited files have; each case: file, section, key, value read.
TEST_F(IniFileTest, LineAndHeaderShapes) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    const char* expected;
  };
  // A header closes at the last "]" of its line, and what follows is ignored, so "[a]b] tail"
  // names the section "a]b". A line that starts with "[" but has no "]" does not end the current
  // section, which is why x is still found in [a] after "[b". No case expects "dflt", so a failed
  // look-up cannot pass by accident.
  const std::vector<Case> cases = {
      {"LF only", "[a]\nx=1\ny=2\n", "a", "y", "2"},
      {"lone CR", "[a]\rx=1\ry=2\r", "a", "y", "2"},
      {"mixed breaks", "[a]\r\nx=1\ny=2\r[b]\r\nz=3", "b", "z", "3"},
      {"no final break", "[a]\r\nx=last", "a", "x", "last"},
      {"blank lines", "\r\n\r\n[a]\r\n\r\n   \r\n\tx=1\r\n\r\n", "a", "x", "1"},
      {"blanks in header", "[  a b  ]\r\nx=1\r\n", "a b", "x", "1"},
      {"text after header", "[a] ; the main section\r\nx=1\r\n", "a", "x", "1"},
      {"name up to the last ]", "[a]b] tail\r\nx=1\r\n", "a]b", "x", "1"},
      {"[ without ] is an entry", "[a]\r\n[b\r\nx=1\r\n", "a", "x", "1"},
      {"lines before the first section", "x=0\r\n[a]\r\nx=1\r\n", "a", "x", "1"},
      {"two equals signs", "[a]\r\nx=b=c\r\n", "a", "x", "b=c"},
      {"empty key", "[a]\r\n=v\r\n", "a", "", "v"},
      // A "]" that is the trail byte of 乚 (81 5D) does not close a header.
      {"trail byte ]", "[a]\r\n[b\x81\x5D\r\nx=1\r\n", "a", "x", "1"},
      {"trail byte ] in a header", "[\x81\x5Dx]\r\nx=1\r\n", "乚x", "x", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ini = Ini(c.bytes);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected);
  }
}

TEST_F(IniFileTest, SectionsAndLinesThatNoNameFinds) {
  // Two kinds of keys end up out of reach here: top stands before the first header, and h stands
  // under a header with an empty name. Asking for the section "" finds neither, and ReadSections
  // leaves the empty name out.
  const auto ini = Ini("top=1\r\n[]\r\nh=2\r\n[a]\r\n[b\x81\x5D\r\n");
  EXPECT_EQ(ini.ReadString("", "top", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("", "h", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadSections(), (Strings{"a"}));
  EXPECT_FALSE(ini.SectionExists("b乚"));
  // A line without "=" is an entry of the section but not a key.
  ASSERT_EQ(ini.ReadSectionEntries("a").size(), 1u);
  EXPECT_EQ(ini.ReadSectionEntries("a")[0].Key, "[b乚");
  EXPECT_FALSE(ini.ValueExists("a", "[b乚"));
}

// Files are GBK; a UTF-8 mark at the start is not understood, but nothing breaks.
TEST_F(IniFileTest, ByteOrderMarkAndStrayBytesDoNotBreakReading) {
  // The length is passed because the data holds a NUL; without it the string would end after "z=",
  // at 25 of the 29 bytes.
  const auto ini = Ini(std::string("\xEF\xBB\xBF[a]\r\nx=1\r\n[b]\r\ny=\x81\r\nz=\0\xFF\r\n", 29));
  // 81 is a GBK lead byte, but the CR after it is no valid trail byte. The decoder must replace 81
  // alone and leave the line break whole, or the z line would be swallowed into this value.
  EXPECT_EQ(ini.ReadString("b", "y", "dflt"), "\xEF\xBF\xBD");  // U+FFFD
  EXPECT_EQ(ini.ReadSectionKeys("b"), (Strings{"y", "z"}));
  // Read as GBK, EF BB BF 5B is two double-byte characters, and the second one takes the "[" as
  // its trail byte. The first line is then no header, and x belongs to no section.
  EXPECT_FALSE(ini.SectionExists("a"));
}

TEST_F(IniFileTest, ValueListGivesEachLinesValueInFileOrder) {
  const auto ini = IniText(
      "[MoneyFieldsList]\r\n"
      "1=CHANGEMONEY\r\n"
      "; 手续费\r\n"
      "\r\n"
      "2 = COMMVALUE = 手续费 \r\n"
      "justaname\r\n"
      "1=again\r\n"
      "4=\"  quoted  \"\r\n"
      "5=\r\n"
      "[next]\r\n"
      "x=no\r\n");
  EXPECT_EQ(ini.ReadSectionValueList("moneyfieldslist"),
            (Strings{"CHANGEMONEY", "COMMVALUE = 手续费", "", "again", "  quoted  ", ""}));
}

TEST_F(IniFileTest, EntriesGiveTrimmedKeysAndRawValues) {
  const auto ini = IniText(
      "[MoneyDBMoreGrid]\r\n"
      "  BANKID \t= 银行,80, left ,\"q\" \r\n"
      "; skipped\r\n"
      "NOEQUALS  \r\n"
      "A=b=c\r\n"
      "Empty=\r\n");
  const auto entries = ini.ReadSectionEntries("MoneyDBMoreGrid");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Key, "BANKID");
  // Entry values are everything after the first "=", with outer blanks and quotes still there,
  // unlike the results of ReadString and ReadSectionValueList. A caller has to trim for itself.
  EXPECT_EQ(entries[0].Value, " 银行,80, left ,\"q\" ");
  EXPECT_EQ(entries[1].Key, "NOEQUALS");
  // A line without "=" also gives an empty value, just like "Empty=" below; Key and Value alone do
  // not tell the two apart.
  EXPECT_EQ(entries[1].Value, "");
  EXPECT_EQ(entries[2].Key, "A");
  EXPECT_EQ(entries[2].Value, "b=c");
  EXPECT_EQ(entries[3].Key, "Empty");
  EXPECT_EQ(entries[3].Value, "");
}

TEST(ParseIniInteger, DecimalAndDollarHexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Decimal text must fit a signed int, while "$" text may use all 32 bits and is taken as a bit
  // pattern: $FF00000F gives -16777201. Leading zeros do not count towards the size, so twelve
  // digits ending in 1 pass, but $100000000 needs a 33rd bit and fails. The smallest int is
  // written as -2147483647 - 1 because 2147483648 by itself does not fit an int.
  const std::vector<Case> cases = {
      {"0", true, 0},
      {"12345", true, 12345},
      {"-5", true, -5},
      {"+3", true, 3},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"$00FF0000", true, 0x00FF0000},
      {"$FF00000F", true, static_cast<int>(0xFF00000Fu)},  // a system colour
      {"$FFFFFFFF", true, -1},
      {"$000000000001", true, 1},
      // Not numbers: the reads give their default.
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"0x1F", false, 0},
      {"1F", false, 0},
      {"-$1", false, 0},
      {"$-1", false, 0},
      {"1.5", false, 0},
      {"7x", false, 0},
      {" 7", false, 0},
      {"7 ", false, 0},
      {"１", false, 0},  // full-width digit
  };
  for (const auto& c : cases) {
    // An arbitrary start value that no case yields. It must still be there after a failed parse,
    // since the function may not touch its output unless it returns true.
    int value = 424242;
    EXPECT_EQ(ParseIniInteger(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 424242) << '"' << c.text << '"';
  }
}

TEST_F(IniFileTest, IntegersAndBooleansFallBackToTheDefault) {
  const auto ini =
      Ini("[n]\r\n"
          "dec = 5000 \r\n"
          "hex=$1F\r\n"
          "quoted=\"42\"\r\n"
          "bad=12abc\r\n"
          "big=4294967297\r\n"
          "empty=\r\n"
          "zero=0\r\n"
          "minus=-1\r\n"
          "two=2\r\n"
          "word=true\r\n");
  EXPECT_EQ(ini.ReadInteger("n", "dec", 1), 5000);
  EXPECT_EQ(ini.ReadInteger("n", "hex", 1), 31);
  // Quotes are removed before the number is parsed, so "42" in quotes counts as 42.
  EXPECT_EQ(ini.ReadInteger("n", "quoted", 1), 42);
  EXPECT_EQ(ini.ReadInteger("n", "bad", -7), -7);
  // 4294967297 is 2^32 + 1 and would wrap around to 1; getting -7 proves that the range is
  // checked.
  EXPECT_EQ(ini.ReadInteger("n", "big", -7), -7);
  EXPECT_EQ(ini.ReadInteger("n", "empty", -7), -7);
  EXPECT_EQ(ini.ReadInteger("n", "missing", -7), -7);
  // Running both defaults separates a value that was read from one that fell back. Zero is false
  // and other numbers are true whatever the default, while "true" is not a number and so simply
  // follows the default.
  for (bool def : {false, true}) {
    EXPECT_FALSE(ini.ReadBool("n", "zero", def));
    EXPECT_TRUE(ini.ReadBool("n", "minus", def));
    EXPECT_TRUE(ini.ReadBool("n", "two", def));
    EXPECT_TRUE(ini.ReadBool("n", "hex", def));
    EXPECT_EQ(ini.ReadBool("n", "word", def), def);
    EXPECT_EQ(ini.ReadBool("n", "empty", def), def);
    EXPECT_EQ(ini.ReadBool("n", "missing", def), def);
  }
}

// A hand-edited file: comments, blank lines, odd spacing, GBK text. Writes change only
// what they must; every other byte is compared.
const char* const kHandEdited =
    "; 资金划转配置\r\n"
    "\r\n"
    "[system]  ; 主设置\r\n"
    "Host = 10.0.0.1 \r\n"
    "  Port=8000\r\n"
    "; 超时（毫秒）\r\n"
    "TimeOut=5000\r\n"
    "\r\n"
    "; 代理设置\r\n"
    "[SocksParam]\r\n"
    "UseSocks=0\r\n";

TEST_F(IniFileTest, WritingAnExistingKeyReplacesItsValueInPlace) {
  auto ini = IniText(kHandEdited);
  // The names match without regard to case, but the file keeps its own spelling, indentation and
  // the blank after "=". Just the value is replaced, and the blank that trailed the old Host value
  // goes with it.
  ini.WriteString("SYSTEM", "port", "9000");
  ini.WriteString("system", "host", "主机");
  EXPECT_EQ(Bytes(), Utf8ToGbk("; 资金划转配置\r\n"
                               "\r\n"
                               "[system]  ; 主设置\r\n"
                               "Host = 主机\r\n"
                               "  Port=9000\r\n"
                               "; 超时（毫秒）\r\n"
                               "TimeOut=5000\r\n"
                               "\r\n"
                               "; 代理设置\r\n"
                               "[SocksParam]\r\n"
                               "UseSocks=0\r\n"));
  EXPECT_EQ(ini.ReadString("system", "Host", ""), "主机");
  EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 9000);
}

TEST_F(IniFileTest, NewKeyGoesAfterTheSectionsLastKeyLine) {
  auto ini = IniText(kHandEdited);
  // Retry lands right after TimeOut, ahead of the blank line and the comment that introduce
  // [SocksParam]. Appending at the very end of the section would put the key below a comment meant
  // for its neighbour.
  ini.WriteInteger("system", "Retry", 3);
  ini.WriteBool("SocksParam", "SocksAuth", true);
  EXPECT_EQ(Bytes(), Utf8ToGbk("; 资金划转配置\r\n"
                               "\r\n"
                               "[system]  ; 主设置\r\n"
                               "Host = 10.0.0.1 \r\n"
                               "  Port=8000\r\n"
                               "; 超时（毫秒）\r\n"
                               "TimeOut=5000\r\n"
                               "Retry=3\r\n"
                               "\r\n"
                               "; 代理设置\r\n"
                               "[SocksParam]\r\n"
                               "UseSocks=0\r\n"
                               "SocksAuth=1\r\n"));
}

TEST_F(IniFileTest, NewSectionIsAppendedWithTheFilesOwnLineBreak) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // One blank line sets the new section off, unless the file is empty or already ends with a blank
  // line. With "[a]\nx=1" the first break finishes the last line, the second makes the blank one,
  // and then the header follows. A file without any break gets CR LF.
  const std::vector<Case> cases = {
      {"CR LF", "[a]\r\nx=1\r\n", "[a]\r\nx=1\r\n\r\n[new]\r\nk=v\r\n"},
      {"LF", "[a]\nx=1\n", "[a]\nx=1\n\n[new]\nk=v\n"},
      {"no final break", "[a]\nx=1", "[a]\nx=1\n\n[new]\nk=v\n"},
      {"ends with a blank line", "[a]\r\nx=1\r\n\r\n", "[a]\r\nx=1\r\n\r\n[new]\r\nk=v\r\n"},
      {"no break at all", "; only a comment", "; only a comment\r\n\r\n[new]\r\nk=v\r\n"},
      {"empty file", "", "[new]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ini = Ini(c.before);
    ini.WriteString("new", "k", "v");
    EXPECT_EQ(Bytes(), c.after);
  }
}

TEST_F(IniFileTest, NewKeysKeepTheFilesLineBreaks) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // A final break that was missing stays missing: "[a]" becomes "[a]\r\nk=v" with nothing after
  // it. When the section has no key line to follow, the new key goes directly below the header,
  // before any comments.
  const std::vector<Case> cases = {
      {"LF", "[a]\nx=1\n[b]\n", "[a]\nx=1\nk=v\n[b]\n"},
      {"header only, no final break", "[a]", "[a]\r\nk=v"},
      {"last line without break", "[a]\nx=1", "[a]\nx=1\nk=v"},
      {"section with only comments", "[a]\r\n; none yet\r\n[b]\r\n", "[a]\r\nk=v\r\n; none yet\r\n[b]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ini = Ini(c.before);
    ini.WriteString("a", "k", "v");
    EXPECT_EQ(Bytes(), c.after);
    EXPECT_EQ(ini.ReadString("a", "k", ""), "v");
  }
}

TEST_F(IniFileTest, WritingCreatesAMissingFileInGbk) {
  TIniFile ini(Path());
  ini.WriteString("系统", "名称", "中文");
  EXPECT_EQ(Bytes(), "[\xCF\xB5\xCD\xB3]\r\n\xC3\xFB\xB3\xC6=\xD6\xD0\xCE\xC4\r\n");
  EXPECT_TRUE(ini.Exists());
}

TEST_F(IniFileTest, WriteOnlyTouchesTheFirstOfRepeatedSectionsAndKeys) {
  auto ini = Ini("[s]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\nother=4\r\n");
  ini.WriteString("s", "k", "new");
  // The first [s] has no "other", so the key is added there although [S] holds one. Changing the 4
  // in [S] would be useless, because reads stop at the first section of that name.
  ini.WriteString("s", "other", "5");
  EXPECT_EQ(Bytes(), "[s]\r\nk=new\r\nk=2\r\nother=5\r\n[S]\r\nk=3\r\nother=4\r\n");
  EXPECT_EQ(ini.ReadString("s", "other", ""), "5");
}

TEST_F(IniFileTest, ValuesThatReadTrimmedOrUnquotedAreWrittenInQuotes) {
  // Quotes are added just where reading would otherwise strip something: outer blanks or a
  // matching pair of quotes. A value already in quotes gets a second pair, and reading takes one
  // off again. A lone or mixed quote is stored bare because the reader leaves it alone, and ";" or
  // "[" have no special meaning after the "=".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  leading", "\"  leading\""},
      {"trailing\t", "\"trailing\t\""},
      {" both ", "\" both \""},
      {"\"quoted\"", "\"\"quoted\"\""},
      {"'single'", "\"'single'\""},
      {"\"", "\""},
      {"\"a'", "\"a'"},
      {"a \"b\" c", "a \"b\" c"},
      {"", ""},
      {"x=y", "x=y"},
      {";not a comment", ";not a comment"},
      {"[x]", "[x]"},
  };
  for (const auto& [value, onDisk] : cases) {
    SCOPED_TRACE(std::string("[") + value + "]");
    auto ini = Ini("");
    ini.WriteString("s", "k", value);
    EXPECT_EQ(Bytes(), std::string("[s]\r\nk=") + onDisk + "\r\n");
    EXPECT_EQ(ini.ReadString("s", "k", "dflt"), value);
    EXPECT_EQ(ini.ReadSectionValueList("s"), (Strings{value}));
  }
}

TEST_F(IniFileTest, WritesThatWouldNotReadBackAreRefusedAndChangeNothing) {
  const std::string original = "[s]\r\nk=1\r\n";
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  };
  // Each text would come back as something else. "a\nb=c" would turn into two lines and plant a
  // key b, and the key "a=b" would be split into key a with value "b=v". Names are trimmed before
  // the check, so blanks alone count as empty.
  const std::vector<Case> cases = {
      {"LF in value", "s", "k", "a\nb=c"},
      {"CR in value", "s", "k", "a\rb"},
      {"CR LF in key", "s", "k\r\nx", "v"},
      {"LF in section", "s\n[t]", "k", "v"},
      {"= in key", "s", "a=b", "v"},
      {"key read as a comment", "s", ";k", "v"},
      {"key read as a header", "s", "[k]", "v"},
      {"empty key", "s", "  ", "v"},
      {"empty section", " ", "k", "v"},
      {"no GBK form", "s", "k", "\xF0\x9F\x98\x80"},  // an emoji
      {"invalid UTF-8", "s", "k", "\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ini = Ini(original);
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), TextError);
    // The refusal has to come before the file is replaced; an exception thrown after a partial
    // write would fail here.
    EXPECT_EQ(Bytes(), original);
  }
}

TEST_F(IniFileTest, NamesAreWrittenTrimmed) {
  auto ini = Ini("");
  ini.WriteString("  s ", " k\t", "v");
  EXPECT_EQ(Bytes(), "[s]\r\nk=v\r\n");
}

TEST_F(IniFileTest, DeleteKeyRemovesEveryCopyAndNothingElse) {
  auto ini =
      Ini("[s]\r\n; keep\r\nk=1\r\n  K = 2\r\nk\r\nj=3\r\n"
          "[t]\r\nk=4\r\n"
          "[S]\r\nk=5\r\n");
  // Unlike WriteString, which changes one line, this removes k=1 and "K = 2" and also the copy in
  // the repeated [S]. If the first copy alone went, the next one would become the value that reads
  // return. The bare "k" line stays because without "=" it is not a key, and the emptied [S] keeps
  // its header.
  ini.DeleteKey("S", "K");
  EXPECT_EQ(Bytes(), "[s]\r\n; keep\r\nk\r\nj=3\r\n[t]\r\nk=4\r\n[S]\r\n");
  EXPECT_FALSE(ini.ValueExists("s", "k"));
  EXPECT_EQ(ini.ReadString("s", "j", ""), "3");
}

TEST_F(IniFileTest, DeleteKeyOfTheLastLineWithoutBreak) {
  auto ini = Ini("[s]\nj=3\nk=1");
  ini.DeleteKey("s", "k");
  EXPECT_EQ(Bytes(), "[s]\nj=3\n");
}

TEST_F(IniFileTest, EraseSectionRemovesItsHeaderAndLinesAndRepeatedCopies) {
  auto ini = IniText(
      "; 开头\r\n"
      "[MoneyServer1]\r\nServerName=甲\r\n; 备注\r\n\r\n"
      "[system]\r\nHost=h\r\n\r\n"
      "[moneyserver1]\r\nServerIP=stale\r\n"
      "[MoneyServer2]\r\nServerName=乙\r\n");
  // A section reaches from its header to the next header, so the comment and blank line inside it
  // go too. The comment above the first header belongs to no section and stays.
  ini.EraseSection("MONEYSERVER1");
  EXPECT_EQ(Bytes(), Utf8ToGbk("; 开头\r\n[system]\r\nHost=h\r\n\r\n[MoneyServer2]\r\nServerName=乙\r\n"));
  EXPECT_FALSE(ini.SectionExists("MoneyServer1"));
  // Rewriting after the erase starts a clean section at the end.
  ini.WriteString("MoneyServer1", "ServerName", "丙");
  EXPECT_EQ(ini.ReadSectionEntries("MoneyServer1").size(), 1u);
  EXPECT_EQ(ini.ReadString("MoneyServer1", "ServerIP", "none"), "none");
  EXPECT_EQ(Bytes(), Utf8ToGbk("; 开头\r\n[system]\r\nHost=h\r\n\r\n[MoneyServer2]\r\nServerName=乙\r\n"
                               "\r\n[MoneyServer1]\r\nServerName=丙\r\n"));
}

TEST_F(IniFileTest, RemovingWhatIsNotThereLeavesTheFileAlone) {
  auto missing = TIniFile(Path());
  // Removing from a file that does not exist must neither throw nor create it.
  missing.DeleteKey("s", "k");
  missing.EraseSection("s");
  EXPECT_FALSE(missing.Exists());

  const std::string original = "[s]\r\nk=1\r\n";
  auto ini = Ini(original);
  const auto stamp = std::filesystem::last_write_time(Path());
  // Moving the time stamp back an hour exposes a rewrite even when it produces identical bytes,
  // which comparing contents alone would miss.
  std::filesystem::last_write_time(Path(), stamp - std::chrono::hours(1));
  ini.DeleteKey("s", "other");
  ini.DeleteKey("t", "k");
  ini.EraseSection("t");
  EXPECT_EQ(Bytes(), original);
  EXPECT_EQ(std::filesystem::last_write_time(Path()), stamp - std::chrono::hours(1));
}

// What one object writes, another sees at once, and an edit made behind our back is seen
// too.
TEST_F(IniFileTest, ReadsSeeEveryWrite) {
  auto writer = Ini("[SocksParam]\r\nUseSocks=0\r\n");
  // The same reader object is kept through all the changes below, so any contents cached in it
  // would show up as a stale answer.
  const TIniFile reader(Path());
  EXPECT_FALSE(reader.ReadBool("SocksParam", "UseSocks", true));
  writer.WriteBool("SocksParam", "UseSocks", true);
  EXPECT_TRUE(reader.ReadBool("SocksParam", "UseSocks", false));
  writer.EraseSection("SocksParam");
  // Asking with both defaults proves that the key is gone: a leftover value would give the same
  // answer twice.
  EXPECT_TRUE(reader.ReadBool("SocksParam", "UseSocks", true));
  EXPECT_FALSE(reader.ReadBool("SocksParam", "UseSocks", false));
  WriteFileAtomic(Path(), "[SocksParam]\r\nSocksType=3\r\n");
  EXPECT_EQ(reader.ReadInteger("SocksParam", "SocksType", 2), 3);
}

// Overwrites `path` in place (same file, same size here), as an editor may do.
void OverwriteInPlace(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool WaitUntilSettled(const std::string& path) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limit) {
    const auto stamp = FileStampOf(path);
    if (stamp && stamp->Settled) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A file written a moment ago may be written again within the same time value, so its
// stamp proves nothing: each read reads it, and two quick same-size edits in place are
// both seen.
TEST_F(IniFileTest, AFreshFileIsReadAgainEvenWhenItsStampLooksTheSame) {
  const TIniFile ini = Ini("[system]\r\nPort=1\r\n");
  EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 1);
  for (int value = 2; value <= 9; ++value) {
    OverwriteInPlace(Path(), "[system]\r\nPort=" + std::to_string(value) + "\r\n");
    EXPECT_EQ(ini.ReadInteger("system", "Port", 0), value);
  }
}

// Once its last write has settled, a file is read once for any number of reads by any
// number of objects; an edit behind our back (in place, with the same size, or by a
// rename) and our own write are seen by the next read.
TEST_F(IniFileTest, ASettledFileIsReadOnceUntilItChanges) {
  Ini("[system]\r\nPort=1\r\n");
  ASSERT_TRUE(WaitUntilSettled(Path()));
  const std::uint64_t before = TIniFile::FileReads();
  for (int i = 0; i < 20; ++i) {
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 1);
    EXPECT_EQ(ini.ReadSectionKeys("system"), std::vector<std::string>{"Port"});
  }
  EXPECT_EQ(TIniFile::FileReads() - before, 1u);

  const TIniFile ini(Path());
  OverwriteInPlace(Path(), "[system]\r\nPort=2\r\n");
  EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 2);
  WriteFileAtomic(Path(), "[system]\r\nPort=3\r\n");
  EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 3);
  TIniFile(Path()).WriteInteger("system", "Port", 4);
  EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 4);
  std::filesystem::remove(Path());
  EXPECT_EQ(ini.ReadInteger("system", "Port", 0), 0);
}

// The old file is replaced by a new one, never rewritten in place: a second name for
// the old file still shows the old bytes, and no temporary file is left behind.
TEST_F(IniFileTest, WritesReplaceTheFileAsAWhole) {
  const std::string original = "[s]\r\nk=1\r\n";
  auto ini = Ini(original);
  const std::string oldName = dir_.Path() + "old.ini";
  // Both names refer to the same file data, so writing in place would change what old.ini shows.
  // Replacing the file gives Bank.ini new data and leaves the old data under the second name.
  std::filesystem::create_hard_link(Path(), oldName);
  ini.WriteString("s", "k", "2");
  EXPECT_EQ(ReadWholeFile(oldName).value_or(""), original);
  EXPECT_EQ(Bytes(), "[s]\r\nk=2\r\n");
  // The extra name has to go before the listing, so that anything besides Bank.ini can only be a
  // leftover of the write.
  std::filesystem::remove(oldName);
  EXPECT_EQ(DirectoryListing(), (Strings{"Bank.ini"}));
}

// Hosts saving Bank.ini at the same moment: each edit reads a counter and writes it back
// one higher, with a key of its own. Without a lock across the read and the write, one
// edit writes over what another wrote in between, and counts or keys go missing.
TEST_F(IniFileTest, EditsRunningAtOnceEachKeepTheOthersChanges) {
  Ini("[Count]\r\nN=0\r\n");
  constexpr int kWriters = 4;
  constexpr int kEditsEach = 20;
  std::mutex errorsMutex;
  std::vector<std::string> errors;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int k = 0; k < kEditsEach; ++k) {
        try {
          EditIniAtomically(Path(), [&](TIniFile& ini) {
            ini.WriteInteger("Count", "N", ini.ReadInteger("Count", "N", -1000) + 1);
            ini.WriteString("Seen", "w" + std::to_string(w) + "e" + std::to_string(k), "1");
          });
        } catch (const std::exception& e) {
          const std::lock_guard lock(errorsMutex);
          errors.push_back(e.what());
        }
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_TRUE(errors.empty()) << errors.size() << " edits failed, the first: " << errors.front();
  const TIniFile ini(Path());
  EXPECT_EQ(ini.ReadInteger("Count", "N", -1), kWriters * kEditsEach);
  EXPECT_EQ(ini.ReadSectionKeys("Seen").size(), static_cast<std::size_t>(kWriters * kEditsEach));
  EXPECT_EQ(DirectoryListing(), (Strings{"Bank.ini"}));
}

// The scratch file of a save was once named after the process id and opened whatever was
// there: a file planted under that name was truncated and moved over Bank.ini, a link
// made the save write through it into the file it points to. Now neither is touched.
TEST_F(IniFileTest, AFileOrLinkPlantedAtTheOldScratchNameStaysUntouched) {
#ifdef _WIN32
  const std::string oldScratch = Path() + ".tmp" + std::to_string(_getpid());
#else
  const std::string oldScratch = Path() + ".tmp" + std::to_string(::getpid());
#endif
  const std::string victim = dir_.Path() + "victim.txt";
  enum class TPlant { File, Link };
  std::vector<TPlant> plants{TPlant::File};
#ifndef _WIN32
  plants.push_back(TPlant::Link);
#endif
  for (const TPlant plant : plants) {
    SCOPED_TRACE(plant == TPlant::File ? "a planted file" : "a planted link");
    Ini("[s]\r\nk=1\r\n");
    WriteFileAtomic(victim, "kept as it was");
    if (plant == TPlant::File)
      WriteFileAtomic(oldScratch, "kept as it was");
    else
      std::filesystem::create_symlink(victim, oldScratch);

    EditIniAtomically(Path(), [](TIniFile& ini) { ini.WriteString("s", "k", "2"); });
    TIniFile(Path()).WriteString("s", "j", "3");

    EXPECT_EQ(Bytes(), "[s]\r\nk=2\r\nj=3\r\n");
    EXPECT_FALSE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(ReadWholeFile(victim).value_or("<missing>"), "kept as it was");
    EXPECT_EQ(std::filesystem::is_symlink(oldScratch), plant == TPlant::Link);
    if (plant == TPlant::File) {
      EXPECT_EQ(ReadWholeFile(oldScratch).value_or("<missing>"), "kept as it was");
    }
    std::filesystem::remove(oldScratch);
    std::filesystem::remove(victim);
    EXPECT_EQ(DirectoryListing(), (Strings{"Bank.ini"}));
  }
}

TEST_F(IniFileTest, AWriteThatCannotBeDoneThrowsFileError) {
  // The parent folder does not exist, and a write does not create it. Failures of the file system
  // arrive as FileError, while text that cannot be stored is reported as TextError.
  TIniFile ini(dir_.Path() + "no-such-folder" + PathDelimiter + "Bank.ini");
  EXPECT_THROW(ini.WriteString("s", "k", "v"), FileError);
}

}  // namespace
}  // namespace vantrel
