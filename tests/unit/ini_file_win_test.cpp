// TIniFile against the Windows profile API (GetPrivateProfileStringW and friends) on the
// fixture files in tests/data/ini. Where the two differ on purpose the difference is
// listed below with the API's answer as measured under Wine 8.0; everything else must
// agree exactly.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "common/wide_text.h"
#include "test_support.h"

namespace vantrel {
namespace {

using Strings = std::vector<std::string>;

const char* const kFixtures[] = {
    "case.ini",         // section and key names in other cases; GBK names whose trail bytes are "A"/"a"
    "duplicates.ini",   // repeated sections and keys
    "quotes.ini",       // quote pairs, lone and mixed quotes, quotes inside
    "comments.ini",     // ";" comments, indented comments, "#", a line before the first section
    "blanks.ini",       // "[  a b  ]", blanks and tabs around names and values, a header with trailing text
    "equals.ini",       // two "=" signs, lines without "=", an empty key, "[" without "]"
    "chinese.ini",      // GBK names and values, "[" and "]" as trail bytes
    "line_breaks.ini",  // LF, CR LF, lone CR, no final break
    "numbers.ini",      // integers for GetPrivateProfileIntW
};

std::string FixturePath(const std::string& name) {
  return std::string(VANTREL_TEST_DATA_DIR) + "/ini/" + name;
}

// The API's double-NUL-terminated lists.
Strings SplitList(const std::wstring& buffer, DWORD length) {
  Strings out;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (buffer[i] != L'\0') continue;
    out.push_back(NarrowToUtf8(std::wstring_view(buffer).substr(start, i - start)));
    start = i + 1;
  }
  return out;
}

constexpr DWORD kBufferSize = 1 << 16;

std::string ApiString(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& def) {
  std::wstring buffer(kBufferSize, L'\0');
  const DWORD n =
      GetPrivateProfileStringW(WidenUtf8(section).c_str(), WidenUtf8(key).c_str(), WidenUtf8(def).c_str(),
                               buffer.data(), kBufferSize, WidenUtf8(file).c_str());
  return NarrowToUtf8(std::wstring_view(buffer).substr(0, n));
}

Strings ApiSectionNames(const std::string& file) {
  std::wstring buffer(kBufferSize, L'\0');
  const DWORD n = GetPrivateProfileSectionNamesW(buffer.data(), kBufferSize, WidenUtf8(file).c_str());
  return SplitList(buffer, n);
}

// "key=value" lines, values trimmed but still quoted; a line without "=" as it stands.
Strings ApiSection(const std::string& file, const std::string& section) {
  std::wstring buffer(kBufferSize, L'\0');
  const DWORD n = GetPrivateProfileSectionW(WidenUtf8(section).c_str(), buffer.data(), kBufferSize,
                                            WidenUtf8(file).c_str());
  return SplitList(buffer, n);
}

Strings ApiKeys(const std::string& file, const std::string& section) {
  std::wstring buffer(kBufferSize, L'\0');
  const DWORD n = GetPrivateProfileStringW(WidenUtf8(section).c_str(), nullptr, L"", buffer.data(),
                                           kBufferSize, WidenUtf8(file).c_str());
  return SplitList(buffer, n);
}

int ApiInt(const std::string& file, const std::string& section, const std::string& key, int def) {
  return static_cast<int>(GetPrivateProfileIntW(WidenUtf8(section).c_str(), WidenUtf8(key).c_str(), def,
                                                WidenUtf8(file).c_str()));
}

// Blanks around a name, which look-ups ignore.
std::string Padded(const std::string& name) {
  std::string out = " ";
  out += name;
  out += '\t';
  return out;
}

std::string KeyOf(const std::string& line) { return line.substr(0, line.find('=')); }

// Section names in the API's list, the first of each name only.
Strings FirstOfEachName(const Strings& names) {
  Strings out;
  for (const auto& n : names) {
    bool seen = false;
    for (const auto& o : out) seen = seen || EqualsNoCase(o, n);
    if (!seen) out.push_back(n);
  }
  return out;
}

// Where we differ from the profile API on purpose.
struct Difference {
  const char* fixture;
  const char* section;
  const char* key;
  const char* ours;
  const char* api;  // as measured under Wine 8.0
  const char* why;
};

const Difference kStringDifferences[] = {
    {"comments.ini", "c", ";k", "<def>", "commented",
     "the API stores a comment line as a key named \";k\"; a comment is never a key here"},
    {"comments.ini", "", "top", "<def>", "before any section",
     "the API gives lines before the first header to the section named \"\"; no name finds them here"},
    {"equals.ini", "e", "c", "later", "<def>",
     "the API stops at the line \"c\" without \"=\" and gives the default; only lines with \"=\" are keys "
     "here"},
    {"controls.ini", "w", "vt", "\vz\v", "z",
     "the API also trims vertical tabs; names and values lose blanks and tabs only"},
    {"controls.ini", "w", "eof", "\x1Ay\x1A", "y",
     "the API also trims ^Z; names and values lose blanks and tabs only"},
};

struct IntDifference {
  const char* key;
  int ours;
  int api;
  const char* why;
};

// numbers.ini, default 777.
const IntDifference kIntDifferences[] = {
    {"hex", 31, 0, "\"$\" marks hexadecimal; the API reads \"$1F\" as 0"},
    {"cx", 777, 31, "the API takes \"0x\"; here that is not a number"},
    {"bad", 777, 12, "the API takes the leading digits; a value that is not a number gives the default"},
    {"big", 777, 1, "the API wraps around; a number out of range gives the default"},
};

bool IsStringDifference(const std::string& fixture, const std::string& section, const std::string& key) {
  for (const auto& d : kStringDifferences)
    if (fixture == d.fixture && EqualsNoCase(Trim(section), d.section) && EqualsNoCase(Trim(key), d.key))
      return true;
  return false;
}

class IniFileAgainstProfileApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The API reads the files in the ANSI code page; the fixtures are GBK.
    if (GetACP() != 936) GTEST_SKIP() << "needs the ANSI code page 936 (LC_ALL=zh_CN.UTF-8 under Wine)";
  }
};

TEST_F(IniFileAgainstProfileApi, SectionNamesAgree) {
  for (const char* fixture : kFixtures) {
    SCOPED_TRACE(fixture);
    const std::string file = FixturePath(fixture);
    ASSERT_TRUE(FileExists(file));
    // The API lists a repeated section again; ReadSections names each once, as it is first spelled.
    EXPECT_EQ(TIniFile(file).ReadSections(), FirstOfEachName(ApiSectionNames(file)));
  }
}

// Every key of every section, also asked in upper and lower case, with a default that
// shows when the key is not found.
TEST_F(IniFileAgainstProfileApi, EveryKeyReadsTheSame) {
  const std::string def = "<def>";
  int compared = 0;
  for (const char* fixture : kFixtures) {
    const std::string file = FixturePath(fixture);
    const TIniFile ini(file);
    for (const auto& section : ApiSectionNames(file)) {
      for (const auto& line : ApiSection(file, section)) {
        const std::string key = KeyOf(line);
        for (const auto& [s, k] :
             std::vector<std::pair<std::string, std::string>>{{section, key},
                                                              {AsciiUpper(section), AsciiLower(key)},
                                                              {Padded(AsciiLower(section)), Padded(key)}}) {
          if (IsStringDifference(fixture, s, k)) continue;
          SCOPED_TRACE(std::string(fixture) + " [" + s + "] " + k);
          EXPECT_EQ(ini.ReadString(s, k, def), ApiString(file, s, k, def));
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 100);
}

// Names that must not be found, and look-ups that decoding must get right.
TEST_F(IniFileAgainstProfileApi, ChosenLookUpsReadTheSame) {
  struct LookUp {
    const char* fixture;
    const char* section;
    const char* key;
  };
  const LookUp lookUps[] = {
      {"case.ini", "乤", "丄"},  // 81 61 against 81 41: equal only if raw bytes were folded
      {"case.ini", "丄", "乤"},
      {"case.ini", "丄", "KEY丄"},
      {"case.ini", "ａ", "full"},  // full-width letters are not folded
      {"case.ini", "system", "missing"},
      {"case.ini", "missing", "Host"},
      {"duplicates.ini", "s", "onlyInSecond"},
      {"duplicates.ini", "S", "K"},
      {"blanks.ini", "a b", "plain"},
      {"blanks.ini", "x", "y"},
      {"blanks.ini", "a]b", "z"},
      {"blanks.ini", "a", "z"},
      {"equals.ini", "e", "noeq"},
      {"equals.ini", "e", ""},
      {"equals.ini", "e", "[nobracket"},
      {"equals.ini", "nobracket", "after"},
      {"chinese.ini", "乚x", "值"},
      {"chinese.ini", "乚x", "k"},
      {"chinese.ini", "b乚", "k"},
      {"comments.ini", "d", "; only comments"},
      {"line_breaks.ini", "a", "w"},
      {"missing.ini", "system", "Host"},
  };
  for (const auto& l : lookUps) {
    SCOPED_TRACE(std::string(l.fixture) + " [" + l.section + "] " + l.key);
    const std::string file = FixturePath(l.fixture);
    EXPECT_EQ(TIniFile(file).ReadString(l.section, l.key, "<def>"),
              ApiString(file, l.section, l.key, "<def>"));
  }
}

TEST_F(IniFileAgainstProfileApi, DocumentedDifferences) {
  for (const auto& d : kStringDifferences) {
    SCOPED_TRACE(std::string(d.fixture) + " [" + d.section + "] " + d.key + ": " + d.why);
    const std::string file = FixturePath(d.fixture);
    EXPECT_EQ(TIniFile(file).ReadString(d.section, d.key, "<def>"), d.ours);
    // If this fails, the API no longer behaves as described and the list needs a look.
    EXPECT_EQ(ApiString(file, d.section, d.key, "<def>"), d.api);
  }
  const std::string numbers = FixturePath("numbers.ini");
  for (const auto& d : kIntDifferences) {
    SCOPED_TRACE(std::string(d.key) + ": " + d.why);
    EXPECT_EQ(TIniFile(numbers).ReadInteger("n", d.key, 777), d.ours);
    EXPECT_EQ(ApiInt(numbers, "n", d.key, 777), d.api);
  }
  // The API trims trailing blanks off the default; ReadString gives it back as passed.
  EXPECT_EQ(TIniFile(numbers).ReadString("n", "missing", " d "), " d ");
  EXPECT_EQ(ApiString(numbers, "n", "missing", " d "), " d");
}

TEST_F(IniFileAgainstProfileApi, WholeSectionsReadTheSame) {
  for (const char* fixture : kFixtures) {
    const std::string file = FixturePath(fixture);
    const TIniFile ini(file);
    for (const auto& section : ApiSectionNames(file)) {
      SCOPED_TRACE(std::string(fixture) + " [" + section + "]");
      // The API gives each line as "key=value" with the value trimmed (quotes kept), or
      // the bare key for a line without "="; the entries give the raw value.
      Strings api;
      for (const auto& line : ApiSection(file, section))
        api.push_back(line.find('=') == std::string::npos ? line + "=" : line);
      Strings ours;
      for (const auto& e : ini.ReadSectionEntries(section))
        ours.push_back(e.Key + "=" + std::string(Trim(e.Value)));
      EXPECT_EQ(ours, api);
      EXPECT_EQ(ini.ReadSectionKeys(section), ApiKeys(file, section));
    }
  }
}

TEST_F(IniFileAgainstProfileApi, IntegersReadTheSameWhereTheRulesAgree) {
  const std::string file = FixturePath("numbers.ini");
  const TIniFile ini(file);
  for (const auto& line : ApiSection(file, "n")) {
    const std::string key = KeyOf(line);
    bool differs = false;
    for (const auto& d : kIntDifferences) differs = differs || key == d.key;
    if (differs) continue;
    SCOPED_TRACE(key);
    EXPECT_EQ(ini.ReadInteger("n", key, 777), ApiInt(file, "n", key, 777));
  }
  EXPECT_EQ(ini.ReadInteger("n", "missing", 777), ApiInt(file, "n", "missing", 777));
  EXPECT_EQ(ini.ReadInteger("n", "max", 0), 2147483647);
}

// What TIniFile writes, the API reads back: quoted values, a new section, an LF file.
TEST_F(IniFileAgainstProfileApi, TheApiReadsWhatWeWrite) {
  TempDir dir;
  const std::string file = dir.Path() + "Bank.ini";
  WriteFileAtomic(file, "; kept\n[SocksParam]\nUseSocks=0\n");
  TIniFile ini(file);
  const Strings values = {"  pad  ", "\"quoted\"", "'single'", "资金 划转", "x=y", "", "\"", " 中文 "};
  for (size_t i = 0; i < values.size(); ++i)
    ini.WriteString("新节", std::string("k") + std::to_string(i), values[i]);
  ini.WriteBool("socksparam", "UseSocks", true);
  ini.WriteInteger("SocksParam", "SocksPort", 1080);
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(std::string("[") + values[i] + "]");
    EXPECT_EQ(ApiString(file, "新节", std::string("k") + std::to_string(i), "<def>"), values[i]);
  }
  EXPECT_EQ(ApiInt(file, "SocksParam", "UseSocks", 0), 1);
  EXPECT_EQ(ApiInt(file, "SocksParam", "SocksPort", 0), 1080);
  ini.EraseSection("新节");
  EXPECT_EQ(ApiString(file, "新节", "k0", "<def>"), "<def>");
}

}  // namespace
}  // namespace vantrel
