// The Bank.ini shipped in config/: what a deployment starts from and what the demo,
// the simulator and the form tests read.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/bank_settings.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace vantrel {
namespace {

// Checks the shipped settings file from two sides: its raw bytes, for encoding, line ends and
// comments, and its parsed sections, for the keys, counts and cross-references its readers rely
// on. The fixture loads both views afresh for each test, so the tests share no changing state and
// can run in any order. The grid tests build on one layout: a grid section opens with nine
// comma-separated lists, and each key after them is one column. Column names are taken by that
// position and then compared with required names, money fields and the section's own comment.
const std::string SamplePath = std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini";

// The order counts: the grid test compares these names index by index with the first nine keys of
// each section.
constexpr std::string_view GridLists[] = {"ColWidth", "ColTotal", "ColVisual",  "ColTag",     "ColAlign",
                                          "ColColor", "ColStyle", "ColDBWidth", "ColDataType"};

// Grids whose column keys are field names. SetDBGrid4 is left out because its columns are
// numbered; the layout test adds it separately.
constexpr std::string_view NamedGrids[] = {"MoneyDBMoreGrid",     "MoneyDBInMoreGrid",
                                           "MoneyDBMoneyGrid",    "MoneyDBCardMoneyGrid",
                                           "MoneyDBRateMoreGrid", "MoneyDBMarketGrid"};

// Keeps empty items, so the result has one item more than there are separators: "a,,b" gives
// three, "a," gives two and an empty text gives one empty item. The column counts below depend on
// this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    items.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return items;
    start = at + 1;
  }
}

// Field names of a named grid section: the keys after the nine lists.
std::vector<std::string> NamedFields(const TIniFile& ini, std::string_view grid) {
  std::vector<std::string> fields;
  const auto entries = ini.ReadSectionEntries(grid);
  // Starting at 9 holds only while the nine lists come first, which GridListsMatchTheirColumns
  // checks. A section with nine entries or fewer gives no fields.
  for (size_t i = 9; i < entries.size(); ++i) fields.push_back(entries[i].Key);
  return fields;
}

class SampleBankIni : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = ReadWholeFile(SamplePath);
    // A fatal failure here makes the test body be skipped, so no test runs on an empty text.
    ASSERT_TRUE(bytes.has_value()) << SamplePath;
    bytes_ = *bytes;
  }
  std::string bytes_;
  TIniFile ini_{SamplePath};
};

TEST_F(SampleBankIni, IsGbkWithCrLfLines) {
  const std::string utf8 = GbkToUtf8(bytes_);
  // These three bytes are U+FFFD in UTF-8, the mark a decoder puts in place of bytes it cannot
  // read.
  EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "bytes that are not GBK";
  // The round trip also catches bytes that decode but would be written back differently.
  EXPECT_EQ(Utf8ToGbk(utf8), bytes_);
  EXPECT_NE(utf8.find("资金"), std::string::npos);  // really Chinese, not plain ASCII
  // Without two bytes the subtraction in the next check would wrap around.
  ASSERT_GE(bytes_.size(), 2u);
  EXPECT_EQ(bytes_.substr(bytes_.size() - 2), "\r\n");
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // Scanning raw bytes works because the second byte of a GBK character is never below 0x40, so
    // it cannot look like CR or LF.
    const bool bareLf = bytes_[i] == '\n' && (i == 0 || bytes_[i - 1] != '\r');
    const bool bareCr = bytes_[i] == '\r' && (i + 1 == bytes_.size() || bytes_[i + 1] != '\n');
    ASSERT_FALSE(bareLf || bareCr) << "line end without CR LF at byte " << i;
  }
}

TEST_F(SampleBankIni, HoldsEveryFixedKey) {
  for (const auto& key : BankSettingKeys())
    EXPECT_TRUE(ini_.ValueExists(key.Section, key.Key)) << key.Section << "." << key.Key;
  // The empty default makes a missing key and an empty value fail alike.
  for (int i = 0; i <= 15; ++i)
    EXPECT_FALSE(ini_.ReadString("OptionKind", "Item" + std::to_string(i), "").empty()) << i;
  for (int i = 1; i <= 9; ++i)
    EXPECT_FALSE(ini_.ReadString("Values", "hn000" + std::to_string(i), "").empty()) << i;
  // The default differs from the expected value, so a missing key cannot pass.
  EXPECT_EQ(ini_.ReadInteger("system", "ReadTimeOut", -1), 30000);
  EXPECT_EQ(ini_.ReadString("system", "DefaultKey", ""), "40917253");
}

TEST_F(SampleBankIni, ConnectionTextsTakeHostThenPort) {
  for (std::string_view key : {"hn0002", "hn0003"}) {
    const std::string text = ini_.ReadString("Values", key, "");
    const size_t host = text.find("%s");
    const size_t port = text.find("%d");
    ASSERT_NE(host, std::string::npos) << key;
    ASSERT_NE(port, std::string::npos) << key;
    EXPECT_LT(host, port) << key;
    // Exactly two percent signs means no further conversion, and no escaped "%%", besides the host
    // and port, as in "%s:%d".
    EXPECT_EQ(std::count(text.begin(), text.end(), '%'), 2) << key;
  }
}

TEST_F(SampleBankIni, ReturnCodesAreFiveCharacters) {
  const auto codes = ini_.ReadSectionKeys("ReturnCode");
  EXPECT_GE(codes.size(), 3u);
  for (const auto& code : codes) EXPECT_EQ(code.size(), 5u) << code;
  EXPECT_FALSE(ini_.ReadString("ReturnCode", "21030", "").empty());
}

TEST_F(SampleBankIni, ServersAndProxyStayOnLoopback) {
  const int count = ini_.ReadInteger("MoneyServer", "Count", 0);
  // Stops here on a missing or zero Count, since the loop would then check nothing.
  ASSERT_GE(count, 1);
  std::set<int> ports;
  for (int n = 1; n <= count; ++n) {
    const std::string section = "MoneyServer" + std::to_string(n);
    EXPECT_FALSE(ini_.ReadString(section, "ServerName", "").empty()) << section;
    EXPECT_EQ(ini_.ReadString(section, "ServerIP", ""), "127.0.0.1") << section;
    ports.insert(ini_.ReadInteger(section, "Port", 0));
  }
  // The set drops duplicates, so two servers on one port leave it smaller than Count.
  EXPECT_EQ(ports.size(), static_cast<size_t>(count));
  EXPECT_EQ(ini_.ReadInteger("MoneyServer1", "Port", 0), 12345);
  // Both defaults here are the opposite of what is expected, so the keys must really be present.
  EXPECT_FALSE(ini_.ReadBool("SocksParam", "UseSocks", true));
  EXPECT_EQ(ini_.ReadString("SocksParam", "SocksPassword", "x"), "");
}

TEST_F(SampleBankIni, ListsHaveTheCountsTheirReadersNeed) {
  EXPECT_EQ(ini_.ReadSectionEntries("GridMenu").size(), 10u);
  EXPECT_EQ(ini_.ReadSectionValueList("MoneyMGKind").size(), 7u);
  using List = std::vector<std::string>;
  EXPECT_EQ(ini_.ReadSectionValueList("RTBIOKind"), (List{"全部", "入金", "出金"}));
  EXPECT_EQ(ini_.ReadSectionValueList("frmVantreltxtIO1"), (List{"0.出金", "1.入金"}));
  EXPECT_EQ(ini_.ReadSectionValueList("frmVantreltxtRate6"), (List{"0.购汇", "1.结汇"}));
  EXPECT_FALSE(ini_.ReadSectionValueList("frmVantreltxtMonMB1").empty());
  EXPECT_FALSE(ini_.ReadSectionValueList("frmVantreltxtMoneyType1").empty());

  // Each pair is a list of codes and a list of texts that must be equally long.
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"CardID", "CardIDValue"},           {"BusinessID", "BusinessValue"},
      {"MoneyStyID", "MoneyStyValue"},     {"WaterStateID", "WaterStateValue"},
      {"TradeTypeID", "TradeTypeValue"},   {"CheckStateID", "CheckStateValue"},
      {"MoneyTypeID", "MoneyTypeValue"},   {"TradeStartID", "TradeStartValue"},
      {"RateTypeID", "RateTypeValue"},     {"ProcessStateID", "ProcessStateValue"},
      {"InOutStartID", "InOutStartValue"},
  };
  for (const auto& [ids, values] : pairs) {
    const auto idList = ini_.ReadSectionValueList(ids);
    EXPECT_FALSE(idList.empty()) << ids;
    EXPECT_EQ(idList.size(), ini_.ReadSectionValueList(values).size()) << ids;
  }
  // The direction filter and the state box rely on these codes.
  EXPECT_EQ(ini_.ReadSectionValueList("TradeTypeID"), (List{"0", "1"}));
  // Each listed code must also be a key of the WaterState section with a text of its own.
  for (const auto& code : ini_.ReadSectionValueList("WaterStateID"))
    EXPECT_FALSE(ini_.ReadString("WaterState", code, "").empty()) << code;
}

TEST_F(SampleBankIni, GridListsMatchTheirColumns) {
  std::vector<std::string_view> grids(std::begin(NamedGrids), std::end(NamedGrids));
  grids.push_back("SetDBGrid4");
  for (auto grid : grids) {
    const auto entries = ini_.ReadSectionEntries(grid);
    // Guards the unsigned subtraction below and the indexing of the first nine entries.
    ASSERT_GT(entries.size(), 9u) << grid;
    const size_t columns = entries.size() - 9;
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(entries[i].Key, GridLists[i]) << grid;
      // With 12 entries there are 3 columns, so each list needs 3 items, such as "80,90,100".
      EXPECT_EQ(Split(entries[i].Value, ',').size(), columns) << grid << "." << GridLists[i];
    }
    // The first three columns also decide the pop-up menu items' visibility.
    const auto visual = Split(entries[2].Value, ',');
    for (size_t i = 0; i < 3 && i < visual.size(); ++i) EXPECT_NE(visual[i], "0") << grid;
  }
  // Server list: numbered fields 0 .. 3, the dialog uses them by position.
  EXPECT_EQ(ini_.ReadString("SetDBGrid4", "ColTag", ""), "0,1,2,3");
}

TEST_F(SampleBankIni, GridsHoldTheColumnsTheFundsFormNeeds) {
  const std::map<std::string_view, std::vector<std::string_view>> required = {
      {"MoneyDBMoreGrid",
       {"CardIDType", "BusinType", "MoneySty", "WaterState", "TradeType", "CheckState", "MoneyType",
        "TradeStart", "CompWaterID", "CustBankAcctNo"}},
      {"MoneyDBMoneyGrid", {"MoneyType"}},
      {"MoneyDBCardMoneyGrid", {"MoneyType"}},
      {"MoneyDBRateMoreGrid",
       {"TradeType", "BusinType", "MoneySty", "BaseMoneyType", "Sign", "MoneyType", "WaterState", "DealState",
        "CheckState"}},
      {"MoneyDBInMoreGrid",
       {"TradeType", "BusinType", "MoneySty", "MoneyType", "CheckState", "CardIDType", "InOutStart"}},
  };
  for (const auto& [grid, columns] : required) {
    const auto fields = NamedFields(ini_, grid);
    // Only presence is required here; order and extra columns are left free.
    for (auto column : columns)
      EXPECT_NE(std::find(fields.begin(), fields.end(), column), fields.end()) << grid << " lacks " << column;
    // A repeated field name would make the set smaller than the list.
    EXPECT_EQ(std::set<std::string>(fields.begin(), fields.end()).size(), fields.size()) << grid;
  }
}

TEST_F(SampleBankIni, MoneyColumnsAreListedAndRightAligned) {
  const auto moneyList = ini_.ReadSectionValueList("MoneyFieldsList");
  const std::set<std::string> money(moneyList.begin(), moneyList.end());
  std::set<std::string> shown;
  for (auto grid : NamedGrids) {
    const auto fields = NamedFields(ini_, grid);
    const auto align = Split(ini_.ReadString(grid, "ColAlign", ""), ',');
    const auto total = Split(ini_.ReadString(grid, "ColTotal", ""), ',');
    // The loop indexes the alignments by field position, so the sizes must agree first.
    ASSERT_EQ(align.size(), fields.size()) << grid;
    for (size_t i = 0; i < fields.size(); ++i) {
      const bool isMoney = money.count(fields[i]) > 0;
      // Works both ways: a money field must have "0.00", and any other field must not.
      EXPECT_EQ(isMoney, align[i] == "0.00") << grid << "." << fields[i];
      if (isMoney) {
        EXPECT_EQ(total[i], "3") << grid << "." << fields[i];
        shown.insert(fields[i]);
      }
    }
  }
  // Together with the inserts above, this fails for a listed money field that is in none of the
  // grids.
  EXPECT_EQ(shown, money) << "a money field that no grid shows";
}

// The comment at the top of each named grid section lists the reply fields the
// simulator answers; it must name exactly the grid's columns, in order.
TEST_F(SampleBankIni, ReplyFieldCommentsMatchTheColumns) {
  const std::string text = GbkToUtf8(bytes_);
  for (auto grid : NamedGrids) {
    std::string header = "[";
    // The brackets and line end make the match a whole header line, not a mention of the name
    // elsewhere.
    header.append(grid).append("]\r\n");
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos) << grid;
    const std::string marker = "; 应答字段：";
    const size_t comment = text.find(marker, at);
    const size_t firstKey = text.find("ColWidth=", at);
    // A missing comment gives npos, the largest value, and fails here. So does a comment found
    // only in a later section, because it lies beyond this section's ColWidth.
    ASSERT_LT(comment, firstKey) << grid;
    const size_t start = comment + marker.size();
    const std::string list = text.substr(start, text.find("\r\n", start) - start);
    const auto fields = NamedFields(ini_, grid);
    // Split does not trim, so a space after a comma in the comment counts as a difference.
    EXPECT_EQ(Split(list, ','), fields) << grid;
  }
}

TEST_F(SampleBankIni, EffectiveConfigReportsNoProblems) {
  const TEffectiveConfig config = ReadEffectiveConfig(ini_);
  for (const auto& grid : config.Grids) {
    EXPECT_TRUE(grid.Present) << grid.Section;
    // ADD_FAILURE does not stop the test, so one run reports all the problems.
    for (const auto& problem : grid.Problems) ADD_FAILURE() << grid.Section << ": " << problem;
  }
  for (const auto& list : config.Lists) EXPECT_EQ(list.Note, "") << list.Section;
  for (const auto& s : config.Settings)
    if (s.Source == TSettingSource::Default)
      ADD_FAILURE() << s.Key.Section << "." << s.Key.Key << " " << s.Note;
  for (const auto& server : config.Servers) EXPECT_FALSE(server.Hidden) << server.Number;
}

}  // namespace
}  // namespace vantrel
