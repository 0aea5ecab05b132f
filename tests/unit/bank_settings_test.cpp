/*
 * Writes small Bank.ini files into a temporary directory, reads them back with ReadEffectiveConfig
 * and checks what the result says about them. A test builds a BankIniFixture from text lines,
 * calls Read, and picks entries out of the returned configuration with Setting, Grid or
 * AnyContains. The checks cover the value in force, its source (file, default or not read) and the
 * note or problem text that goes with it. Two different sets of defaults are pinned down, one for
 * a missing file and one for a file that lacks the sections. The fixtures share no state, so the
 * tests can run in any order.
 */
#include "common/bank_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "test_support.h"

namespace vantrel {
namespace {

// A Bank.ini written in GBK with CR LF from UTF-8 lines.
class BankIniFixture {
 public:
  // The member dir_ is constructed before this body runs, so Path() already names an existing
  // directory here. The text is converted in one piece after joining, which lets the tests write
  // their Chinese values as ordinary UTF-8 literals.
  explicit BankIniFixture(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    WriteFileAtomic(Path(), Utf8ToGbk(text));
  }
  BankIniFixture() = default;  // no file at all
  // Nothing is put between the two parts, so the directory path has to bring its own trailing
  // separator for the file to land inside the directory.
  std::string Path() const { return dir_.Path() + "Bank.ini"; }
  // Opens the file anew on every call and returns the configuration by value. A caller that keeps
  // a reference into the result must first store it in a named variable.
  TEffectiveConfig Read() const { return ReadEffectiveConfig(TIniFile(Path())); }

 private:
  TempDir dir_;
};

// Returns a reference into config, which must therefore outlive its use. The comparison is exact,
// case included, unlike FindSettingKey. A missing entry throws, so a mistyped key fails the test
// instead of being compared as an empty setting.
const TEffectiveSetting& Setting(const TEffectiveConfig& config, std::string_view section,
                                 std::string_view key) {
  for (const auto& s : config.Settings)
    if (s.Key.Section == section && s.Key.Key == key) return s;
  throw std::runtime_error("no setting " + std::string(section) + "." + std::string(key));
}

// Works like Setting: the reference points into config, and an unknown section throws. A grid
// whose section is absent from the file is still found here and is told apart by its Present flag.
const TGridSummary& Grid(const TEffectiveConfig& config, std::string_view section) {
  for (const auto& g : config.Grids)
    if (g.Section == section) return g;
  throw std::runtime_error("no grid " + std::string(section));
}

// Plain byte search over UTF-8 texts. An empty list gives false, so a check that a text is absent
// also passes when nothing was collected.
bool AnyContains(const std::vector<std::string>& texts, std::string_view part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// The table is tested on its own, without a file: a default that does not parse as a number would
// leave nothing usable to fall back on.
TEST(BankSettings, TableHasEachKeyOnceAndDefaultsThatParse) {
  std::set<std::string> seen;
  for (const auto& key : BankSettingKeys()) {
    // insert().second is false for a repeated entry. Names are lowered first because lookup
    // ignores case, so two entries differing only in case would be duplicates.
    EXPECT_TRUE(seen.insert(AsciiLower(key.Section) + "." + AsciiLower(key.Key)).second)
        << key.Section << "." << key.Key;
    EXPECT_FALSE(key.Meaning.empty()) << key.Section << "." << key.Key;
    if (key.Type != TSettingType::String) {
      int value = 0;
      EXPECT_TRUE(ParseIniInteger(key.Default, value)) << key.Section << "." << key.Key;
      // This second default is optional and may be dereferenced only after the test for its
      // presence. It is the value for a missing file where that differs from the ordinary default.
      if (key.DefaultWithoutFile) {
        EXPECT_TRUE(ParseIniInteger(*key.DefaultWithoutFile, value));
      }
    }
  }
  // The results are pointers, so equality means both spellings reach the same table entry, not
  // merely entries with equal content.
  EXPECT_EQ(FindSettingKey("SYSTEM", "timeout"), FindSettingKey("system", "TimeOut"));
  EXPECT_EQ(FindSettingKey("system", "NoSuchKey"), nullptr);
}

TEST(BankSettings, MissingFileGivesEveryDefault) {
  const BankIniFixture fixture;
  const TEffectiveConfig config = fixture.Read();
  EXPECT_FALSE(config.FileExists);
  // Tests for "not File" rather than for Default, because a setting that is skipped, such as proxy
  // credentials without a proxy, has the source NotRead.
  for (const auto& s : config.Settings) EXPECT_NE(s.Source, TSettingSource::File) << s.Key.Key;

  struct Expected {
    std::string_view Section, Key, Value;
  };
  // The password row expects the text for "not set", since the configuration shows whether a
  // password exists and not the password. TotalCN is expected empty here, while an existing file
  // without that key gives it a text.
  const Expected cases[] = {
      {"system", "Host", "127.0.0.1"},
      {"system", "Port", "12345"},
      {"system", "TimeOut", "5000"},
      {"system", "MoneyPassMaxLen", "6"},
      {"system", "PassOnlyNumber", "1"},
      {"system", "ReadTimeOut", "30000"},
      {"system", "DefaultKey", "40917253"},
      {"system", "RequestTimeOut", "60000"},
      {"system", "MaxReplyBytes", "67108864"},
      {"system", "MaxReplyPackets", "100000"},
      {"system", "MaxReplyRows", "1000000"},
      {"SocksParam", "SocksType", "2"},
      {"SocksParam", "SocksHost", "127.0.0.1"},
      {"SocksParam", "SocksPort", "1080"},
      {"SocksParam", "SocksPassword", "(未设置)"},
      // Without any file the grid look takes its built-in values, not the per-key defaults.
      {"FooterStyle", "TextColor", "$000000FF"},
      {"DataStyle", "Color", "$00FFFFFF"},
      {"HeaderStyle", "RowHeight", "20"},
      {"GridParam", "Fixed3DFlag", "0"},
      {"GridParam", "SelectColor", "$00000000"},
      {"GridParam", "TitleLineColor", "$00808080"},
      {"GridParam", "TotalCN", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Setting(config, c.Section, c.Key).Value, c.Value) << c.Key;
  EXPECT_TRUE(config.Servers.empty());
  // The lists are still present as entries when there is no file; it is their values that are
  // empty.
  for (const auto& list : config.Lists) EXPECT_TRUE(list.Values.empty()) << list.Section;
}

// The mere existence of the file switches the grid defaults. With one unrelated line in it,
// RowHeight becomes 21 instead of 20 and Fixed3DFlag 1 instead of 0.
TEST(BankSettings, ExistingFileWithoutTheSectionsUsesPerKeyDefaults) {
  const BankIniFixture fixture({"[system]", "Host=10.0.0.1"});
  const TEffectiveConfig config = fixture.Read();
  EXPECT_EQ(Setting(config, "system", "Host").Source, TSettingSource::File);
  EXPECT_EQ(Setting(config, "HeaderStyle", "RowHeight").Value, "21");
  EXPECT_EQ(Setting(config, "HeaderStyle", "Color").Value, "$FF00000F");
  EXPECT_EQ(Setting(config, "GridParam", "Fixed3DFlag").Value, "1");
  EXPECT_EQ(Setting(config, "GridParam", "TotalCN").Value, "合计");
}

TEST(BankSettings, TypedValuesAndTheirSources) {
  // Written is the text after the equals sign, Value is what takes effect. Source stays File when
  // a readable number is replaced by a permitted one, and becomes Default when a number cannot be
  // read at all.
  struct Case {
    std::string_view Section, Key, Written, Value;
    TSettingSource Source;
    std::string_view NotePart;  // empty: no note expected
  };
  // Two rows give Port 12345 for different reasons. "abc" falls back to the default, while "$3039"
  // is read as hexadecimal, 3*4096 + 3*16 + 9 = 12345, so only Source tells them apart. An empty
  // Port counts as Default, but an empty SocksHost keeps the source File. NetBank turns 2 into 1
  // without a note.
  const Case cases[] = {
      {"SocksParam", "SocksType", "7", "2", TSettingSource::File, "按 2"},
      {"SocksParam", "SocksType", "3", "3", TSettingSource::File, ""},
      {"SocksParam", "SocksType", "-1", "-1", TSettingSource::File, "直接连接"},
      {"system", "DefaultIOType", "1", "1", TSettingSource::File, ""},
      {"system", "DefaultIOType", "5", "0", TSettingSource::File, "不是 0 或 1"},
      {"system", "Port", "abc", "12345", TSettingSource::Default, "“abc” 不是数字"},
      {"system", "Port", "", "12345", TSettingSource::Default, "空值"},
      {"system", "Port", "$3039", "12345", TSettingSource::File, ""},
      {"system", "TimeOut", "800", "800", TSettingSource::File, ""},
      {"system", "MaxReplyPackets", "0", "100000", TSettingSource::File, "小于 1"},
      {"system", "RequestTimeOut", "2000", "2000", TSettingSource::File, ""},
      {"system", "NetBank", "2", "1", TSettingSource::File, ""},
      {"system", "PassOnlyNumber", "yes", "1", TSettingSource::Default, "不是数字"},
      {"system", "Post_Code", "gbk", "GBK", TSettingSource::File, "大写"},
      {"SocksParam", "SocksHost", "", "127.0.0.1", TSettingSource::File, "127.0.0.1"},
      {"GridParam", "SelectColor", "$00C0DCC0", "$00C0DCC0", TSettingSource::File, ""},
      {"GridParam", "SelectColor", "clRed", "$00C0DCC0", TSettingSource::Default, "不是数字"},
  };
  for (const auto& c : cases) {
    std::string header = "[", line(c.Key);
    header.append(c.Section).append("]");
    line.append("=").append(c.Written);
    // A fresh file per row holds just this one key, so no other setting can influence the result.
    const BankIniFixture fixture({header, line});
    // The setting is copied, because the configuration returned by Read is destroyed at the end of
    // this statement.
    const TEffectiveSetting s = Setting(fixture.Read(), c.Section, c.Key);
    SCOPED_TRACE(std::string(c.Key) + "=" + std::string(c.Written));
    EXPECT_EQ(s.Value, c.Value);
    EXPECT_EQ(s.Source, c.Source);
    // An empty part needs its own branch: searching for an empty string succeeds in any note, so
    // the containment check could not show that no note was written.
    if (c.NotePart.empty())
      EXPECT_EQ(s.Note, "");
    else
      EXPECT_NE(s.Note.find(c.NotePart), std::string::npos) << s.Note;
  }
}

// The file holds a user name and a password in all three rows; only the two switches differ. Both
// must be 1 for the credentials to be read, otherwise the name is shown empty with the source
// NotRead.
TEST(BankSettings, ProxyCredentialsAreReadOnlyWithProxyAndAuthentication) {
  struct Case {
    std::string_view UseSocks, SocksAuth;
    bool Read;
  };
  for (const Case c : {Case{"1", "1", true}, Case{"1", "0", false}, Case{"0", "1", false}}) {
    const BankIniFixture fixture({"[SocksParam]", "UseSocks=" + std::string(c.UseSocks),
                                  "SocksAuth=" + std::string(c.SocksAuth), "SocksUsername=trader",
                                  "SocksPassword=pw"});
    const TEffectiveConfig config = fixture.Read();
    const auto& user = Setting(config, "SocksParam", "SocksUsername");
    const auto& pass = Setting(config, "SocksParam", "SocksPassword");
    SCOPED_TRACE(std::string(c.UseSocks) + "/" + std::string(c.SocksAuth));
    EXPECT_EQ(user.Value, c.Read ? "trader" : "");
    EXPECT_EQ(user.Source, c.Read ? TSettingSource::File : TSettingSource::NotRead);
    EXPECT_EQ(pass.Value, c.Read ? "(已设置)" : "(未设置)");
  }
}

// Every text the configuration would show, for the password check.
std::vector<std::string> AllTexts(const TEffectiveConfig& config) {
  // The password test sees only what is gathered here. A new text member in the configuration has
  // to be added to this function, or the password could appear in it unnoticed.
  std::vector<std::string> texts;
  for (const auto& s : config.Settings) texts.insert(texts.end(), {s.Value, s.Note});
  for (const auto& server : config.Servers)
    texts.insert(texts.end(), {server.Name, server.Address, server.Port});
  for (const auto& section : config.Lookups)
    for (const auto& e : section.Entries) texts.insert(texts.end(), {e.Key, e.Value});
  for (const auto& list : config.Lists) {
    texts.insert(texts.end(), list.Values.begin(), list.Values.end());
    texts.push_back(list.Note);
  }
  for (const auto& grid : config.Grids) {
    for (const auto& col : grid.Columns) texts.insert(texts.end(), {col.Field, col.Title});
    texts.insert(texts.end(), grid.Problems.begin(), grid.Problems.end());
  }
  // The display rows are searched as well as the data they come from, because their Source column
  // carries wording of its own.
  for (const auto& row : EffectiveConfigRows(config))
    texts.insert(texts.end(), {row.Section, row.Key, row.Value, row.Source});
  return texts;
}

TEST(BankSettings, ProxyPasswordNeverAppears) {
  const std::string secret = "Zq7secretPw";
  // Both switch positions matter: with 1 the password is read and has to be masked, with 0 it must
  // not surface through a note about ignored keys.
  for (std::string_view auth : {"1", "0"}) {
    const BankIniFixture fixture({"[SocksParam]", "UseSocks=1", "SocksAuth=" + std::string(auth),
                                  "SocksUsername=trader", "SocksPassword=" + secret});
    const TEffectiveConfig config = fixture.Read();
    EXPECT_FALSE(AnyContains(AllTexts(config), secret)) << "SocksAuth=" << auth;
    // The shorter search also catches a password that was cut or masked only at its ends.
    EXPECT_FALSE(AnyContains(AllTexts(config), "secret"));
  }
}

TEST(BankSettings, BlankServerNameHidesTheEntry) {
  // Server 2 has a name of blanks only, server 3 has no ServerIP and a Port that is not a number.
  // The first case hides an entry, the second leaves it visible with remarks.
  const BankIniFixture fixture({"[MoneyServer]", "Count=3", "[MoneyServer1]", "ServerName=一号",
                                "ServerIP=127.0.0.1", "Port=12345", "[MoneyServer2]",
                                "ServerName=   ", "ServerIP=127.0.0.2", "Port=1", "[MoneyServer3]",
                                "ServerName=三号", "Port=x"});
  const TEffectiveConfig config = fixture.Read();
  // The hidden server keeps its place in the list. ASSERT ends the test here if the size is wrong,
  // before the indexing below could run past the end.
  ASSERT_EQ(config.Servers.size(), 3u);
  std::vector<std::string> shown;
  for (const auto& s : config.Servers)
    if (!s.Hidden) shown.push_back(s.Name);
  EXPECT_EQ(shown, (std::vector<std::string>{"一号", "三号"}));
  EXPECT_TRUE(config.Servers[1].Hidden);
  // The stored address stays empty; the address that stands in for it is mentioned only in the
  // display rows checked below.
  EXPECT_EQ(config.Servers[2].Address, "");

  std::vector<std::string> hiddenRows, thirdRows;
  for (const auto& row : EffectiveConfigRows(config)) {
    if (row.Section == "MoneyServer2") hiddenRows.push_back(row.Source);
    if (row.Section == "MoneyServer3") thirdRows.push_back(row.Source);
  }
  ASSERT_EQ(hiddenRows.size(), 3u);
  for (const auto& source : hiddenRows) EXPECT_NE(source.find("不显示"), std::string::npos);
  EXPECT_TRUE(AnyContains(thirdRows, "127.0.0.1"));  // missing address
  EXPECT_TRUE(AnyContains(thirdRows, "11111"));      // port that is not a number
}

TEST(BankSettings, ServerListFollowsCountNotTheSectionsPresent) {
  const BankIniFixture fixture(
      {"[MoneyServer]", "Count=1", "[MoneyServer1]", "ServerName=一号", "[MoneyServer2]", "ServerName=二号"});
  EXPECT_EQ(fixture.Read().Servers.size(), 1u);
}

// ColTag gives the display order 10, 9, 1, while ColDBWidth and ColDataType follow ascending tags.
// The widths 11,99,100 thus belong to tags 1, 9 and 10, and the first displayed column gets 100.
TEST(BankSettings, NumberedGridTakesFieldSizesInTagOrder) {
  const BankIniFixture fixture({"[SetDBGrid4]", "ColWidth=50,60,70", "ColTotal=0,0,0", "ColVisual=1,1,1",
                                "ColTag=10,9,1", "ColAlign=C,C,C", "ColColor=clWhite,clWhite,clWhite",
                                "ColStyle=0,0,0", "ColDBWidth=11,99,100", "ColDataType=0,1,2", "a=十", "b=九",
                                "c=一"});
  const TEffectiveConfig config = fixture.Read();
  const TGridSummary& grid = Grid(config, "SetDBGrid4");
  ASSERT_EQ(grid.Columns.size(), 3u);
  // Ascending tags as text with one-character tags padded: "01", "09", "10".
  EXPECT_EQ(grid.Columns[0].Field, "Col10");
  EXPECT_EQ(grid.Columns[0].DBWidth, "100");
  EXPECT_EQ(grid.Columns[0].DataType, "2");
  EXPECT_EQ(grid.Columns[1].Field, "Col9");
  EXPECT_EQ(grid.Columns[1].DBWidth, "99");
  EXPECT_EQ(grid.Columns[2].Field, "Col1");
  EXPECT_EQ(grid.Columns[2].DBWidth, "11");
  EXPECT_EQ(grid.Columns[2].Width, "70");  // display-order lists stay in display order
  EXPECT_TRUE(grid.Problems.empty());
}

// The first grid has one ColTotal entry for two columns and lacks the MoneyType column; the second
// has one of the nine Col lists. A short list is reported and does not reduce the number of
// columns.
TEST(BankSettings, GridProblemsAreReported) {
  const BankIniFixture fixture({"[MoneyDBMoneyGrid]", "ColWidth=80,90", "ColTotal=0", "ColVisual=1,1",
                                "ColTag=1,2", "ColAlign=C,C", "ColColor=clWhite,clWhite", "ColStyle=0,0",
                                "ColDBWidth=10,10", "ColDataType=0,0", "BankID=银行", "Memo=备注",
                                "[MoneyDBCardMoneyGrid]", "ColWidth=80"});
  const TEffectiveConfig config = fixture.Read();
  const TGridSummary& money = Grid(config, "MoneyDBMoneyGrid");
  EXPECT_EQ(money.Columns.size(), 2u);
  EXPECT_TRUE(AnyContains(money.Problems, "ColTotal 有 1 项，列数为 2"));
  EXPECT_TRUE(AnyContains(money.Problems, "缺少代码列 MoneyType"));
  EXPECT_TRUE(AnyContains(Grid(config, "MoneyDBCardMoneyGrid").Problems, "不足九个"));
  // A grid without a section is still listed, otherwise Grid would throw here.
  EXPECT_FALSE(Grid(config, "MoneyDBMarketGrid").Present);
}

// Six MoneyMGKind entries bring a note that speaks of seven. CardID has two entries and
// CardIDValue one, and the mismatch is noted on both lists. BusinessID is absent from the file and
// gets no note.
TEST(BankSettings, ValueListRulesAreNoted) {
  const BankIniFixture fixture({"[MoneyMGKind]", "1=a", "2=b", "3=c", "4=d", "5=e", "6=f", "[CardID]", "1=1",
                                "2=2", "[CardIDValue]", "1=身份证", "[MoneyFieldsList]", "1=ChangeMoney",
                                "x=ProRet=1"});
  const TEffectiveConfig config = fixture.Read();
  // The lambda returns a copy, since its plain auto return type drops the reference.
  auto list = [&](std::string_view section) {
    for (const auto& l : config.Lists)
      if (l.Section == section) return l;
    throw std::runtime_error("no list " + std::string(section));
  };
  EXPECT_NE(list("MoneyMGKind").Note.find("七项"), std::string::npos);
  EXPECT_NE(list("CardID").Note.find("项数不同"), std::string::npos);
  EXPECT_NE(list("CardIDValue").Note.find("项数不同"), std::string::npos);
  EXPECT_EQ(list("BusinessID").Note, "");
  // Only the first equals sign separates key and value, so "x=ProRet=1" yields "ProRet=1".
  EXPECT_EQ(list("MoneyFieldsList").Values, (std::vector<std::string>{"ChangeMoney", "ProRet=1"}));
}

}  // namespace
}  // namespace vantrel
