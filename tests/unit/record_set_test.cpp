#include "common/record_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_source.h"
#include "common/restrict_warning.h"

namespace vantrel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A record set of string fields (size 600 unless given) holding the rows in order.
void Build(TRecordSet& rs, const std::vector<std::string>& names, const Rows& rows, int size = 600) {
  rs.Close();
  rs.ClearFieldDefs();
  for (const std::string& name : names) rs.AddFieldDef(name, TFieldType::String, size);
  rs.CreateDataSet();
  for (const auto& row : rows) {
    rs.Append();
    for (std::size_t i = 0; i < row.size(); ++i) rs.SetText(static_cast<int>(i), row[i]);
  }
  rs.Post();
}

// A field of every visible row, walking the cursor from the first row.
std::vector<std::string> Walk(TRecordSet& rs, const std::string& field) {
  std::vector<std::string> out;
  for (rs.First(); !rs.Eof(); rs.Next()) out.push_back(rs.FieldByName(field).AsString());
  return out;
}

// The same through the viewers' direct access.
std::vector<std::string> Cells(const TRecordSet& rs, int field) {
  std::vector<std::string> out;
  for (int row = 0; row < rs.RecordCount(); ++row) out.emplace_back(rs.CellText(row, field));
  return out;
}

using Texts = std::vector<std::string>;

struct CountingViewer : TDataViewer {
  int Data = 0, Moved = 0, Layout = 0;
  void DataChanged() override { ++Data; }
  void CurrentMoved() override { ++Moved; }
  void LayoutChanged() override { ++Layout; }
  int Total() const { return Data + Moved + Layout; }
  void Reset() { Data = Moved = Layout = 0; }
};

// Field names keep their case and are found without regard to it.
TEST(RecordSet, FieldsByNameIgnoringCaseAndByPosition) {
  TRecordSet rs;
  Build(rs, {"BankID", "BankName"}, {{"001", "工商银行"}});
  EXPECT_EQ(rs.FieldDef(0).Name, "BankID");
  EXPECT_EQ(rs.FieldIndex("BANKNAME"), 1);
  EXPECT_EQ(rs.FieldIndex("nosuch"), -1);
  EXPECT_EQ(rs.FieldByName("bankid").AsString(), "001");
  EXPECT_EQ(rs.FieldByName("bankid").AsInteger(), 1);
  EXPECT_EQ(rs.Fields(1).AsString(), "工商银行");
  EXPECT_THROW(rs.FieldByName("Missing"), TRecordSetError);
  EXPECT_THROW(rs.Fields(2), TRecordSetError);
  EXPECT_THROW(rs.Fields(1).AsInteger(), TRecordSetError);  // text that is no number

  rs.Close();
  EXPECT_THROW(rs.AddFieldDef("bankid", TFieldType::String, 10), TRecordSetError);  // repeated
  EXPECT_THROW(rs.AddFieldDef("Memo", TFieldType::String, 0), TRecordSetError);
  rs.CreateDataSet();
  EXPECT_THROW(rs.AddFieldDef("Memo", TFieldType::String, 10), TRecordSetError);  // open
  EXPECT_THROW(rs.ClearFieldDefs(), TRecordSetError);
}

TEST(RecordSet, OpenCloseAndEditingStates) {
  TRecordSet rs;
  EXPECT_THROW(rs.CreateDataSet(), TRecordSetError);  // no fields
  rs.AddFieldDef("X", TFieldType::Unknown);
  EXPECT_THROW(rs.CreateDataSet(), TRecordSetError);
  rs.ClearFieldDefs();
  rs.AddFieldDef("A", TFieldType::String, 5);
  EXPECT_THROW(rs.Append(), TRecordSetError);  // closed
  rs.CreateDataSet();
  EXPECT_TRUE(rs.Active());
  EXPECT_TRUE(rs.IsEmpty());
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.RecNo(), 0);
  EXPECT_THROW(rs.SetText(0, "x"), TRecordSetError);  // not editing
  EXPECT_THROW(rs.Edit(), TRecordSetError);           // nothing to edit
  EXPECT_THROW(rs.Delete(), TRecordSetError);

  rs.Append();
  rs.SetText(0, "one");
  rs.Cancel();
  EXPECT_EQ(rs.RecordCount(), 0);

  // Appending again posts the pending modified row; an untouched one is dropped.
  rs.Append();
  rs.SetText(0, "one");
  rs.Append();
  rs.Append();
  rs.SetText(0, "two");
  rs.Post();
  EXPECT_EQ(Walk(rs, "A"), (Texts{"one", "two"}));

  rs.Close();
  EXPECT_FALSE(rs.Active());
  EXPECT_EQ(rs.RecordCount(), 0);
  rs.CreateDataSet();
  EXPECT_TRUE(rs.IsEmpty());
}

// Sizes count characters, not UTF-8 bytes; a value too long is refused on Post and
// the row stays pending, so nothing is stored cut short.
TEST(RecordSet, StringSizeCountsCharactersAndRefusesLongValues) {
  TRecordSet rs;
  Build(rs, {"Name"}, {}, 4);
  rs.Append();
  rs.SetText(0, "工商银行");  // 4 characters, 12 bytes
  EXPECT_NO_THROW(rs.Post());
  rs.Append();
  rs.SetText(0, "中国银行总");
  try {
    rs.Post();
    FAIL() << "a five-character value fitted into four";
  } catch (const TRecordSetError& e) {
    EXPECT_NE(std::string(e.what()).find("超过 4 个字符"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rs.State(), TDataSetState::Insert);
  rs.Cancel();
  EXPECT_EQ(Walk(rs, "Name"), (Texts{"工商银行"}));
}

// A declared size is kept in the definition, also by a copy, but never refuses or cuts
// a value: what another system sent is stored whole.
TEST(RecordSet, DeclaredStringSizeKeepsLongerValuesWhole) {
  TRecordSet rs;
  rs.AddFieldDef("Memo", TFieldType::String, 4, TStringSize::Declared);
  rs.AddFieldDef("Code", TFieldType::String, 4);
  rs.CreateDataSet();
  const std::string longMemo = std::string(700, 'x') + "中国银行总行";
  rs.Append();
  rs.SetText(0, longMemo);
  rs.SetText(1, "1234");
  EXPECT_NO_THROW(rs.Post());
  rs.Append();
  rs.SetText(0, "ok");
  rs.SetText(1, "12345");
  EXPECT_THROW(rs.Post(), TRecordSetError);  // the other field still limits
  rs.Cancel();

  TRecordSet copy;
  copy.CopyFrom(rs);
  EXPECT_EQ(copy.FieldDef(0).Size, 4);
  EXPECT_EQ(copy.FieldDef(0).SizeRule, TStringSize::Declared);
  EXPECT_EQ(copy.FieldDef(1).SizeRule, TStringSize::Limit);
  EXPECT_EQ(Cells(copy, 0), (Texts{longMemo}));
  copy.First();
  copy.Edit();
  copy.SetText(0, longMemo + longMemo);
  EXPECT_NO_THROW(copy.Post());
  EXPECT_EQ(copy.CellText(0, 0), longMemo + longMemo);
}

TEST(RecordSet, TypedFieldsNormaliseAndCheckTheirValues) {
  TRecordSet rs;
  rs.AddFieldDef("N", TFieldType::Integer);
  rs.AddFieldDef("F", TFieldType::Float);
  rs.AddFieldDef("D", TFieldType::Date);
  rs.CreateDataSet();
  rs.Append();
  rs.SetText(0, " +007 ");
  rs.SetText(1, "12.50");
  rs.SetText(2, "20240131");
  rs.Post();
  EXPECT_EQ(rs.GetText(0), "7");
  EXPECT_EQ(rs.GetInteger(0), 7);
  EXPECT_EQ(rs.GetText(1), "12.5");
  EXPECT_DOUBLE_EQ(rs.GetFloat(1), 12.5);
  EXPECT_EQ(rs.GetInteger(1), 13);
  EXPECT_EQ(rs.GetText(2), "2024-01-31");
  EXPECT_THROW(rs.GetInteger(2), TRecordSetError);

  rs.Edit();
  EXPECT_THROW(rs.SetText(0, "1.5"), TRecordSetError);
  EXPECT_THROW(rs.SetText(1, "1,000"), TRecordSetError);
  EXPECT_THROW(rs.SetText(2, "2023-02-29"), TRecordSetError);
  rs.SetText(2, "2024-02-29");
  rs.SetFloat(0, 2.6);  // an integer field takes the rounded value
  rs.SetInteger(1, 100000);
  rs.Post();
  EXPECT_EQ(rs.GetText(0), "3");
  EXPECT_EQ(rs.GetText(1), "100000");  // fixed notation, never "1e+05"
  EXPECT_EQ(rs.GetText(2), "2024-02-29");

  rs.Edit();
  rs.Fields(0).Clear();
  rs.Post();
  EXPECT_TRUE(rs.IsNull(0));
  EXPECT_EQ(rs.GetInteger(0), 0);
}

// --- filters ---

struct FilterCase {
  const char* Expression;
  Texts Codes;  // the Code values left visible, in arrival order
};

TEST(RecordSetFilter, EveryOperatorComparesByValue) {
  TRecordSet rs;
  Build(rs, {"Code", "BankID"},
        {{"a", "999"}, {"b", "1"}, {"c", "0999"}, {"d", "1000"}, {"e", "abc"}, {"f", " 12.50"}, {"g", ""}});
  const FilterCase cases[] = {
      {"BANKID=999", {"a", "c"}},  // text 0999 holds the value 999
      {"bankid<>999", {"b", "d", "e", "f", "g"}},
      {"BankId<1000", {"a", "b", "c", "f", "g"}},  // "" and numbers below; "abc" > "1000" as text
      {"BANKID>999", {"d", "e"}},
      {"BANKID<=12.5", {"b", "f", "g"}},
      {"BANKID>=1000", {"d", "e"}},
      {"BANKID = 12.5", {"f"}},
      {"BANKID='999'", {"a"}},  // quoted: text comparison
      {"BANKID='0999'", {"c"}},
      {"BANKID=abc", {"e"}},
      {"BANKID=''", {"g"}},
      {"BANKID<'1'", {"c", "f", "g"}},  // as text "0999", " 12.50" and "" sort before "1"
      {"", {"a", "b", "c", "d", "e", "f", "g"}},
  };
  rs.SetFiltered(true);
  for (const FilterCase& c : cases) {
    rs.SetFilter(c.Expression);
    EXPECT_EQ(Walk(rs, "Code"), c.Codes) << c.Expression;
    EXPECT_EQ(Cells(rs, 0), c.Codes) << c.Expression;
    EXPECT_EQ(rs.RecordCount(), static_cast<int>(c.Codes.size())) << c.Expression;
  }
  rs.SetFiltered(false);
  EXPECT_EQ(rs.RecordCount(), 7);
}

// Account numbers are longer than a double holds exactly; they must stay distinct.
TEST(RecordSetFilter, LongNumbersCompareExactly) {
  TRecordSet rs;
  Build(rs, {"Acct"}, {{"6222021234567890123"}, {"6222021234567890124"}});
  rs.SetFilter("Acct=6222021234567890124");
  rs.SetFiltered(true);
  EXPECT_EQ(Walk(rs, "Acct"), (Texts{"6222021234567890124"}));
  rs.SetFilter("Acct<6222021234567890124");
  EXPECT_EQ(Walk(rs, "Acct"), (Texts{"6222021234567890123"}));
}

TEST(RecordSetFilter, TypedFieldsCompareByTheirValue) {
  TRecordSet rs;
  rs.AddFieldDef("D", TFieldType::Date);
  rs.AddFieldDef("F", TFieldType::Float);
  rs.CreateDataSet();
  for (auto [d, f] : {std::pair{"2024-01-31", "2.5"}, {"2024-02-01", "10"}, {"2023-12-31", "-1"}}) {
    rs.Append();
    rs.SetText(0, d);
    rs.SetText(1, f);
  }
  rs.Post();
  rs.SetFiltered(true);
  rs.SetFilter("D>=20240131");
  EXPECT_EQ(Walk(rs, "D"), (Texts{"2024-01-31", "2024-02-01"}));
  rs.SetFilter("F<2.50");
  EXPECT_EQ(Walk(rs, "F"), (Texts{"-1"}));
}

TEST(RecordSetFilter, BadExpressionsAreClearErrors) {
  TRecordSet rs;
  Build(rs, {"TradeType"}, {{"1"}});
  rs.SetFilter("TRADETYPE=1");
  for (const char* bad : {"TRADETYPE", "=1", "TRADETYPE=", "TRADETYPE==1", "TRADETYPE=>1", "TRADETYPE='1",
                          "TRADETYPE='1' x", "TRADETYPE=1 2", "TRADETYPE<>a'b"}) {
    try {
      rs.SetFilter(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const TRecordSetError& e) {
      EXPECT_NE(std::string(e.what()).find("过滤条件"), std::string::npos) << e.what();
    }
    EXPECT_EQ(rs.Filter(), "TRADETYPE=1") << "a refused expression replaced the filter";
  }
  rs.SetFilter("Name='O''Neil'");                       // a quote inside a quoted literal is doubled
  EXPECT_THROW(rs.SetFiltered(true), TRecordSetError);  // no field Name
  EXPECT_FALSE(rs.Filtered());
  rs.SetFilter("TradeType=1");
  rs.SetFiltered(true);
  try {
    rs.SetFilter("Nope=1");
    ADD_FAILURE() << "a filter on a missing field was accepted";
  } catch (const TRecordSetError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Nope=1\" 中的字段不存在: Nope"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rs.Filter(), "TradeType=1");
}

// The filter belongs to the record set: a refill by a later reply stays filtered,
// also when the record set is closed and its fields are defined anew.
TEST(RecordSetFilter, StaysInForceWhenRowsAreRefilled) {
  TRecordSet rs;
  Build(rs, {"TradeType", "Money"}, {{"1", "10"}, {"0", "20"}});
  rs.SetFilter("TRADETYPE=1");
  rs.SetFiltered(true);
  EXPECT_EQ(Walk(rs, "Money"), (Texts{"10"}));

  Build(rs, {"CompWaterID", "TradeType", "Money"}, {{"w1", "0", "30"}, {"w2", "1", "40"}, {"w3", "1", "50"}});
  EXPECT_TRUE(rs.Filtered());
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(Walk(rs, "Money"), (Texts{"40", "50"}));

  rs.EmptyDataSet();
  for (const char* t : {"0", "1"}) {
    rs.Append();
    rs.FieldByName("TradeType").SetAsString(t);
    rs.FieldByName("Money").SetAsString(t);
  }
  rs.Post();
  EXPECT_EQ(Walk(rs, "Money"), (Texts{"1"}));

  // New fields without the filtered one: refused before anything changes.
  rs.Close();
  rs.ClearFieldDefs();
  rs.AddFieldDef("Other", TFieldType::String, 10);
  EXPECT_THROW(rs.CreateDataSet(), TRecordSetError);
  EXPECT_FALSE(rs.Active());
}

// --- indexes ---

TEST(RecordSetIndex, AscendingDescendingAndBackToArrivalOrder) {
  TRecordSet rs;
  Build(rs, {"Name", "Seq"}, {{"b", "1"}, {"a", "2"}, {"c", "3"}, {"a", "4"}, {"b", "5"}});
  rs.AddIndex("Name_DOWN", "Name");
  rs.AddIndex("Name_UP", "Name", {.Descending = true});
  EXPECT_EQ(Walk(rs, "Seq"), (Texts{"1", "2", "3", "4", "5"}));  // adding does not select

  rs.SetIndexName("name_down");
  EXPECT_EQ(rs.IndexName(), "Name_DOWN");
  EXPECT_EQ(Walk(rs, "Seq"), (Texts{"2", "4", "1", "5", "3"}));  // ties keep arrival order
  rs.SetIndexName("Name_UP");
  EXPECT_EQ(Walk(rs, "Seq"), (Texts{"3", "1", "5", "2", "4"}));
  EXPECT_EQ(Cells(rs, 1), (Texts{"3", "1", "5", "2", "4"}));
  rs.SetIndexName("");
  EXPECT_EQ(Walk(rs, "Seq"), (Texts{"1", "2", "3", "4", "5"}));

  EXPECT_THROW(rs.SetIndexName("Nope"), TRecordSetError);
  EXPECT_THROW(rs.AddIndex("NAME_UP", "Seq"), TRecordSetError);  // name taken
  EXPECT_THROW(rs.AddIndex("Bad", "Name;Nope"), TRecordSetError);
  EXPECT_THROW(rs.DeleteIndex("Nope"), TRecordSetError);
}

TEST(RecordSetIndex, CaseInsensitiveMultiFieldAndTyped) {
  TRecordSet rs;
  Build(rs, {"Name", "Seq"}, {{"b", "1"}, {"B", "2"}, {"a", "3"}, {"A", "4"}});
  rs.AddIndex("cs", "Name");
  rs.AddIndex("ci", "Name", {.CaseInsensitive = true});
  rs.SetIndexName("cs");
  EXPECT_EQ(Walk(rs, "Seq"), (Texts{"4", "2", "3", "1"}));  // capitals first
  rs.SetIndexName("ci");
  EXPECT_EQ(Walk(rs, "Seq"), (Texts{"3", "4", "1", "2"}));

  // Numbers in a text field sort as text; in an integer field by value.
  rs.Close();
  rs.ClearFieldDefs();
  rs.ClearIndexes();
  rs.AddFieldDef("Bank", TFieldType::String, 10);
  rs.AddFieldDef("Amount", TFieldType::Integer);
  rs.AddFieldDef("Text", TFieldType::String, 10);
  rs.CreateDataSet();
  for (auto [bank, amount] : {std::pair{"2", "10"}, {"1", "9"}, {"2", "-3"}, {"1", "100"}, {"1", ""}}) {
    rs.Append();
    rs.SetText(0, bank);
    rs.SetText(1, amount);
    rs.SetText(2, amount);
  }
  rs.Post();
  rs.AddIndex("ByBankAmount", "Bank; Amount");
  rs.AddIndex("ByText", "Text");
  rs.AddIndex("ByAmountDesc", "Amount", {.Descending = true});
  rs.SetIndexName("ByBankAmount");
  EXPECT_EQ(Walk(rs, "Amount"), (Texts{"", "9", "100", "-3", "10"}));
  rs.SetIndexName("ByText");
  EXPECT_EQ(Walk(rs, "Text"), (Texts{"", "-3", "10", "100", "9"}));
  rs.SetIndexName("ByAmountDesc");
  EXPECT_EQ(Walk(rs, "Amount"), (Texts{"100", "10", "9", "-3", ""}));
}

struct SortCase {
  TFieldType Type;
  TIndexOptions Options;
  Texts Values;    // in arrival order
  Texts Expected;  // in index order, as stored
};

// Each order is checked twice: sorting all rows when the index is selected, and placing
// rows one by one as they are posted under the selected index.
TEST(RecordSetIndex, EveryTypeSortsByValueBothWays) {
  const Texts strings = {"6222021234567890", "abcdefghij",       "",           "622202",
                         "ABCDEFGHIK",       "6222021234567889", "abcdefghiJ", "6222021"};
  const Texts stringsAscending = {
      "",           "622202",     "6222021",   "6222021234567889", "6222021234567890",
      "ABCDEFGHIK", "abcdefghiJ", "abcdefghij"};
  const Texts integersAscending = {"", "-9223372036854775808", "-5", "-1", "0", "5", "9223372036854775807"};
  const Texts floatsAscending = {"", "-1000000.5", "-1.5", "-0.001", "0", "0.001", "2.25"};
  const Texts datesAscending = {"", "1999-12-31", "2023-12-31", "2024-01-01", "2024-01-31"};
  auto reversed = [](Texts t) {
    std::reverse(t.begin(), t.end());
    return t;
  };
  const SortCase cases[] = {
      {TFieldType::String, {}, strings, stringsAscending},
      {TFieldType::String, {.Descending = true}, strings, reversed(stringsAscending)},
      {TFieldType::String,
       {.CaseInsensitive = true},
       strings,
       {"", "622202", "6222021", "6222021234567889", "6222021234567890", "abcdefghij", "abcdefghiJ",
        "ABCDEFGHIK"}},
      {TFieldType::Integer,
       {},
       {"5", "-9223372036854775808", "", "0", "-1", "9223372036854775807", "-5"},
       integersAscending},
      {TFieldType::Integer,
       {.Descending = true},
       {"5", "-9223372036854775808", "", "0", "-1", "9223372036854775807", "-5"},
       reversed(integersAscending)},
      {TFieldType::Float, {}, {"2.25", "-1.5", "", "0", "-1000000.5", "0.001", "-0.001"}, floatsAscending},
      {TFieldType::Float,
       {.Descending = true},
       {"2.25", "-1.5", "", "0", "-1000000.5", "0.001", "-0.001"},
       reversed(floatsAscending)},
      {TFieldType::Date, {}, {"2024-01-31", "", "2023-12-31", "2024-01-01", "19991231"}, datesAscending},
      {TFieldType::Date,
       {.Descending = true},
       {"2024-01-31", "", "2023-12-31", "2024-01-01", "19991231"},
       reversed(datesAscending)},
  };
  for (const SortCase& c : cases) {
    TRecordSet sorted, placed;
    for (TRecordSet* rs : {&sorted, &placed}) {
      rs->AddFieldDef("V", c.Type, 20);
      rs->CreateDataSet();
      rs->AddIndex("ix", "V", c.Options);
    }
    placed.SetIndexName("ix");
    for (const std::string& v : c.Values) {
      for (TRecordSet* rs : {&sorted, &placed}) {
        rs->Append();
        rs->SetText(0, v);
        rs->Post();
      }
    }
    sorted.SetIndexName("ix");
    const std::string label = std::to_string(static_cast<int>(c.Type)) +
                              (c.Options.Descending ? " desc" : "") +
                              (c.Options.CaseInsensitive ? " ci" : "");
    EXPECT_EQ(Cells(sorted, 0), c.Expected) << label;
    EXPECT_EQ(Cells(placed, 0), c.Expected) << label;
  }
}

TEST(RecordSetIndex, DeleteAndClearFallBackToArrivalOrder) {
  TRecordSet rs;
  Build(rs, {"K"}, {{"3"}, {"1"}, {"2"}});
  rs.AddIndex("K_DOWN", "K");
  rs.AddIndex("K_UP", "K", {.Descending = true});
  rs.SetIndexName("K_UP");
  rs.DeleteIndex("k_up");
  EXPECT_EQ(rs.IndexName(), "");
  EXPECT_EQ(Walk(rs, "K"), (Texts{"3", "1", "2"}));
  rs.SetIndexName("K_DOWN");
  rs.ClearIndexes();
  EXPECT_TRUE(rs.IndexDefs().empty());
  EXPECT_EQ(rs.IndexName(), "");
  EXPECT_EQ(Walk(rs, "K"), (Texts{"3", "1", "2"}));
}

// Record numbers count in the current order among the visible rows.
TEST(RecordSetIndex, RecNoFollowsFilterAndIndex) {
  TRecordSet rs;
  Build(rs, {"Id", "Type", "Name"},
        {{"1", "1", "d"}, {"2", "0", "a"}, {"3", "1", "b"}, {"4", "1", "c"}, {"5", "0", "e"}});
  rs.AddIndex("ByName", "Name");
  rs.SetIndexName("ByName");
  rs.SetFilter("TYPE=1");
  rs.SetFiltered(true);
  ASSERT_EQ(rs.RecordCount(), 3);
  std::vector<std::pair<int, std::string>> seen;
  for (rs.First(); !rs.Eof(); rs.Next()) seen.emplace_back(rs.RecNo(), rs.FieldByName("Id").AsString());
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "3"}, {2, "4"}, {3, "1"}}));

  ASSERT_TRUE(rs.Locate("ID", "4"));
  EXPECT_EQ(rs.RecNo(), 2);
  EXPECT_FALSE(rs.Locate("Id", "2"));  // hidden by the filter
  EXPECT_EQ(rs.RecNo(), 2);
  rs.SetRecNo(3);
  EXPECT_EQ(rs.FieldByName("Id").AsString(), "1");
  rs.SetRecNo(99);
  EXPECT_EQ(rs.RecNo(), 3);

  // Changing the index keeps the current row current.
  rs.SetIndexName("");
  EXPECT_EQ(rs.FieldByName("Id").AsString(), "1");
  EXPECT_EQ(rs.RecNo(), 1);
}

TEST(RecordSetIndex, EditAndDeleteUnderAnIndex) {
  TRecordSet rs;
  Build(rs, {"Name", "Type"}, {{"b", "1"}, {"d", "1"}, {"a", "1"}, {"c", "1"}});
  rs.AddIndex("ByName", "Name");
  rs.SetIndexName("ByName");
  rs.SetFilter("Type=1");
  rs.SetFiltered(true);

  // An edited row moves to its new place and stays current.
  ASSERT_TRUE(rs.Locate("Name", "a"));
  rs.Edit();
  rs.FieldByName("Name").SetAsString("e");
  rs.Post();
  EXPECT_EQ(rs.FieldByName("Name").AsString(), "e");
  EXPECT_EQ(rs.RecNo(), 4);
  EXPECT_EQ(Cells(rs, 0), (Texts{"b", "c", "d", "e"}));

  // Deleting makes the next row current; deleting the last leaves Eof set.
  rs.SetRecNo(2);
  rs.Delete();
  EXPECT_EQ(rs.FieldByName("Name").AsString(), "d");
  EXPECT_EQ(Cells(rs, 0), (Texts{"b", "d", "e"}));
  rs.Last();
  rs.Delete();
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.FieldByName("Name").AsString(), "d");

  // An edit that the filter no longer passes hides the row.
  rs.First();
  rs.Edit();
  rs.FieldByName("Type").SetAsString("0");
  rs.Post();
  EXPECT_EQ(Cells(rs, 0), (Texts{"d"}));
  EXPECT_EQ(rs.FieldByName("Name").AsString(), "d");

  rs.SetFiltered(false);
  rs.SetIndexName("");
  EXPECT_EQ(Walk(rs, "Name"), (Texts{"b", "d"}));  // arrival order of what is left
  EXPECT_EQ(Walk(rs, "Type"), (Texts{"0", "1"}));
}

// Rows appended under an index with the display suspended are sorted once, afterwards,
// and come out as if each had been placed on arrival.
TEST(RecordSetIndex, BulkAppendUnderIndexMatchesSingleInserts) {
  const Rows rows = {{"5"}, {"3"}, {"9"}, {"3"}, {"1"}, {"7"}, {"3"}, {"0"}};
  TRecordSet bulk, single;
  for (TRecordSet* rs : {&bulk, &single}) {
    Build(*rs, {"K", "Seq"}, {});
    rs->AddIndex("K_UP", "K", {.Descending = true});
    rs->SetIndexName("K_UP");
  }
  bulk.DisableControls();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (TRecordSet* rs : {&bulk, &single}) {
      rs->Append();
      rs->SetText(0, rows[i][0]);
      rs->SetText(1, std::to_string(i));
      rs->Post();
    }
  }
  bulk.EnableControls();
  EXPECT_EQ(Cells(bulk, 1), Cells(single, 1));
  EXPECT_EQ(Cells(bulk, 1), (Texts{"2", "5", "0", "1", "3", "6", "4", "7"}));
  EXPECT_EQ(bulk.FieldByName("Seq").AsString(), "7");  // the last appended row is current
  EXPECT_EQ(bulk.RecNo(), 8);
  EXPECT_EQ(single.RecNo(), 8);
}

// The order an index promises, written plainly: a stable sort by the documented rule.
int ReferenceCompare(TFieldType type, const std::string& a, const std::string& b, bool caseInsensitive) {
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? -1 : 1;
  if (type == TFieldType::Integer) return (std::stoll(a) > std::stoll(b)) - (std::stoll(a) < std::stoll(b));
  if (type == TFieldType::Float) return (std::stod(a) > std::stod(b)) - (std::stod(a) < std::stod(b));
  const auto fold = [caseInsensitive](char c) {
    return static_cast<unsigned char>(caseInsensitive && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  };
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  return (a.size() > b.size()) - (a.size() < b.size());
}

struct KeyKindCase {
  const char* Label;
  TFieldType Type;
  std::string (*Make)(std::uint32_t random);  // one value from a random number
};

// Thousands of rows of one key kind, with many equal values, prefixes of one another and
// texts that go on past several chunks of the sort: the index's order (rows sorted at once
// and rows placed one by one) is the reference's, ties in arrival order, both ways, with
// and without case, alone and before a second field.
TEST(RecordSetIndex, KeyKindsSortAsTheReferenceWithTiesInArrivalOrder) {
  const KeyKindCase cases[] = {
      {"text with nul, case and prefixes", TFieldType::String,
       [](std::uint32_t r) {
         static constexpr char kChars[] = {'a', 'A', 'b', 'B', '\0', 'z'};
         std::string v(r % 18, 'a');
         for (char& c : v) {
           r = r * 1103515245u + 12345u;
           c = kChars[(r >> 16) % 6];
         }
         return v;
       }},
      {"account numbers sharing a prefix", TFieldType::String,
       [](std::uint32_t r) { return "6222020200" + std::to_string(100000000 + r % 700); }},
      {"long texts sharing 30 characters", TFieldType::String,
       [](std::uint32_t r) {
         return std::string(30, 'x') + std::string(r % 5, 'y') + std::to_string(r % 3);
       }},
      {"dates", TFieldType::Date,
       [](std::uint32_t r) {
         return r % 9 == 0 ? std::string()
                           : "202" + std::to_string(r % 3) + "-0" + std::to_string(1 + r % 9) + "-1" +
                                 std::to_string(r % 10);
       }},
      {"integers", TFieldType::Integer,
       [](std::uint32_t r) {
         return r % 11 == 0 ? std::string() : std::to_string(static_cast<int>(r % 101) - 50);
       }},
      {"money as numbers", TFieldType::Float,
       [](std::uint32_t r) {
         const int fen = static_cast<int>(r % 4001) - 2000;
         return r % 13 == 0
                    ? std::string()
                    : (fen < 0 ? "-" : "") + std::to_string(std::abs(fen) / 100) + "." +
                          std::to_string(std::abs(fen) % 100 / 10) + std::to_string(std::abs(fen) % 10);
       }},
  };
  constexpr std::uint32_t kRows = 3000;
  for (const KeyKindCase& c : cases) {
    for (const TIndexOptions options :
         {TIndexOptions{}, TIndexOptions{.Descending = true}, TIndexOptions{.CaseInsensitive = true},
          TIndexOptions{.Descending = true, .CaseInsensitive = true}}) {
      for (const bool twoFields : {false, true}) {
        TRecordSet sorted, placed;
        for (TRecordSet* rs : {&sorted, &placed}) {
          rs->AddFieldDef("V", c.Type, 600);
          rs->AddFieldDef("W", TFieldType::Integer);
          rs->AddFieldDef("Seq", TFieldType::Integer);
          rs->CreateDataSet();
          rs->AddIndex("ix", twoFields ? "V;W" : "V", options);
        }
        placed.SetIndexName("ix");
        std::uint32_t random = 12345;
        for (std::uint32_t row = 0; row < kRows; ++row) {
          random = random * 1664525u + 1013904223u;
          const std::string value = c.Make(random >> 8);
          for (TRecordSet* rs : {&sorted, &placed}) {
            rs->Append();
            rs->SetText(0, value);
            rs->SetText(1, std::to_string(random % 3));
            rs->SetText(2, std::to_string(row));
            rs->Post();
          }
        }
        // The reference works on the values as stored.
        std::vector<std::uint32_t> expected(kRows);
        for (std::uint32_t row = 0; row < kRows; ++row) expected[row] = row;
        const Texts v = Cells(sorted, 0), w = Cells(sorted, 1);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
          int cmp = ReferenceCompare(c.Type, v[a], v[b], options.CaseInsensitive);
          if (cmp == 0 && twoFields) cmp = ReferenceCompare(TFieldType::Integer, w[a], w[b], false);
          return options.Descending ? cmp > 0 : cmp < 0;
        });
        Texts expectedSeq;
        for (std::uint32_t row : expected) expectedSeq.push_back(std::to_string(row));
        sorted.SetIndexName("ix");
        const std::string label = std::string(c.Label) + (options.Descending ? " desc" : "") +
                                  (options.CaseInsensitive ? " ci" : "") + (twoFields ? " two fields" : "");
        EXPECT_EQ(Cells(sorted, 2), expectedSeq) << label;
        EXPECT_EQ(Cells(placed, 2), expectedSeq) << label;
      }
    }
  }
}

// What a record set shows: every visible row's cells, the current row and the counts.
struct TShown {
  Rows Cells;
  int RecNo = 0;
  int Count = 0;
  bool Eof = false;
  bool operator==(const TShown&) const = default;
};

TShown Shown(TRecordSet& rs) {
  TShown shown;
  for (int row = 0; row < rs.RecordCount(); ++row) {
    std::vector<std::string> cells;
    for (int f = 0; f < rs.FieldCount(); ++f) cells.emplace_back(rs.CellText(row, f));
    shown.Cells.push_back(cells);
  }
  shown.RecNo = rs.RecNo();
  shown.Count = rs.RecordCount();
  shown.Eof = rs.Eof();
  return shown;
}

TEST(RecordSet, AppendRecordsDoesWhatAppendSetTextAndPostDo) {
  // Records of three values for four fields (the last one short), filtered and sorted
  // or not, with the viewers told at once or later, on plain and on typed fields; also
  // written in place by a row writer, with a record begun and dropped between them.
  const std::vector<std::string_view> values = {"b", "7", "x", "a", "3", "", "c", "12", "y", "a", "5"};
  struct Case {
    bool Filtered, Indexed, Quiet, Typed;
  };
  for (const Case c :
       {Case{false, false, true, false}, Case{true, false, true, false}, Case{false, true, true, false},
        Case{true, true, true, false}, Case{false, false, false, false}, Case{true, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.Filtered << c.Indexed << c.Quiet << c.Typed);
    TRecordSet bulk, single, written;
    CountingViewer bulkViewer, singleViewer, writtenViewer;
    TDataSource bulkSource, singleSource, writtenSource;
    bulkSource.SetDataSet(&bulk);
    singleSource.SetDataSet(&single);
    writtenSource.SetDataSet(&written);
    bulkViewer.SetDataSource(&bulkSource);
    singleViewer.SetDataSource(&singleSource);
    writtenViewer.SetDataSource(&writtenSource);
    for (TRecordSet* rs : {&bulk, &single, &written}) {
      rs->AddFieldDef("Name", TFieldType::String, 5, TStringSize::Declared);
      rs->AddFieldDef("N", c.Typed ? TFieldType::Integer : TFieldType::String, 5, TStringSize::Declared);
      rs->AddFieldDef("Tag", TFieldType::String, 5, TStringSize::Declared);
      rs->AddFieldDef("Rest", TFieldType::String, 5, TStringSize::Declared);
      rs->CreateDataSet();
      rs->AddIndex("ByName", "Name");
      if (c.Indexed) rs->SetIndexName("ByName");
      rs->SetFilter("Name<>'b'");
      rs->SetFiltered(c.Filtered);
      if (c.Quiet) rs->DisableControls();
    }
    bulkViewer.Reset();
    singleViewer.Reset();
    writtenViewer.Reset();
    bulk.AppendRecords(values, 3);
    {
      TRecordSet::TRowWriter rows(written, 4);
      for (std::size_t at = 0; at < values.size(); at += 3) {
        std::string text;  // each field's text and a byte behind it
        std::uint32_t ends[4];
        for (std::size_t i = 0; i < 4; ++i) {
          if (i < 3 && at + i < values.size()) text += values[at + i];
          text += '\x08';
          ends[i] = static_cast<std::uint32_t>(text.size());
        }
        if (at == 3) std::memcpy(rows.Begin(64, 8), "dropped", 7);  // begun, never committed
        char* const room = rows.Begin(text.size() + 8, text.size());
        std::memcpy(room, text.data(), text.size());
        rows.Commit(ends);
      }
    }
    for (std::size_t at = 0; at < values.size(); at += 3) {
      single.Append();
      for (std::size_t i = at; i < std::min(values.size(), at + 3); ++i)
        single.SetText(static_cast<int>(i - at), values[i]);
      single.Post();
    }
    if (c.Quiet) {
      bulk.EnableControls();
      single.EnableControls();
      written.EnableControls();
    }
    EXPECT_EQ(Shown(bulk), Shown(single));
    EXPECT_EQ(Shown(written), Shown(single));
    EXPECT_EQ(bulkViewer.Data, singleViewer.Data);
    EXPECT_EQ(writtenViewer.Data, singleViewer.Data);
    EXPECT_EQ(written.State(), TDataSetState::Browse);
    EXPECT_EQ(written.FieldByName("Name").AsString(), single.FieldByName("Name").AsString());
    EXPECT_EQ(bulk.State(), TDataSetState::Browse);
    EXPECT_EQ(bulk.FieldByName("Name").AsString(), single.FieldByName("Name").AsString());
  }
}

TEST(RecordSet, AppendRecordRefusesWhatSetTextOrPostWouldWithTheirMessage) {
  const auto messageOf = [](auto&& action) {
    try {
      action();
    } catch (const TRecordSetError& e) {
      return std::string(e.what());
    }
    return std::string("nothing thrown");
  };
  TRecordSet rs;
  rs.AddFieldDef("Code", TFieldType::String, 3);
  rs.AddFieldDef("N", TFieldType::Integer);
  rs.CreateDataSet();
  struct Case {
    std::vector<std::string_view> Values;
    int Field;  // what SetText is given, in order, until it or Post refuses
  };
  for (const Case& c : {Case{{"ABCD", "1"}, 0}, Case{{"AB", "x1"}, 1}, Case{{"AB", "1", "extra"}, 2}}) {
    TRecordSet single;
    single.AddFieldDef("Code", TFieldType::String, 3);
    single.AddFieldDef("N", TFieldType::Integer);
    single.CreateDataSet();
    const std::string expected = messageOf([&] {
      single.Append();
      for (std::size_t i = 0; i < c.Values.size(); ++i) single.SetText(static_cast<int>(i), c.Values[i]);
      single.Post();
    });
    EXPECT_EQ(messageOf([&] { rs.AppendRecord(c.Values); }), expected) << c.Field;
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(rs.State(), TDataSetState::Browse);
  }
  rs.AppendRecord(std::vector<std::string_view>{"", " 042 "});
  EXPECT_EQ(rs.CellText(0, 1), "42");  // typed values are normalised as SetText does
}

TEST(RecordSet, RowsStayRightThroughManyEditsAndDeletes) {
  // Replaced and deleted rows leave bytes behind until the rows are repacked.
  TRecordSet rs;
  Build(rs, {"K", "V"}, {});
  constexpr int kRows = 500;
  for (int r = 0; r < kRows; ++r) rs.AppendRecord(std::vector<std::string_view>{std::to_string(r), "v0"});
  for (int pass = 1; pass <= 40; ++pass) {
    rs.First();
    for (int r = 0; r < kRows; ++r, rs.Next()) {
      rs.Edit();
      // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
      VANTREL_STRING_COPY_BEGIN
      rs.SetText(1, "v" + std::to_string(pass) + std::string(static_cast<std::size_t>(r % 7), '.'));
      VANTREL_STRING_COPY_END
      rs.Post();
    }
  }
  rs.SetRecNo(100);
  for (int i = 0; i < 50; ++i) rs.Delete();  // rows 99..148
  ASSERT_EQ(rs.RecordCount(), kRows - 50);
  for (int row = 0; row < rs.RecordCount(); ++row) {
    const int r = row < 99 ? row : row + 50;
    EXPECT_EQ(rs.CellText(row, 0), std::to_string(r));
    EXPECT_EQ(rs.CellText(row, 1), "v40" + std::string(static_cast<std::size_t>(r % 7), '.'));
  }
  EXPECT_LT(rs.MemoryBytes(), 64 * 1024 * 3) << "old versions of the rows are given back";
}

// --- copy ---

TEST(RecordSet, CopyReplacesFieldsAndRowsAndKeepsOwnFilter) {
  TRecordSet login, session;
  Build(login, {"BankID", "BankName"}, {{"001", "工行"}, {"999", "外汇"}, {"002", "建行"}});
  login.SetFilter("BankID=999");
  login.SetFiltered(true);  // the source's filter does not limit the copy

  // As the session set starts: closed, without fields, already filtered.
  session.SetFilter("BANKID<>999");
  session.SetFiltered(true);
  session.CopyFrom(login);
  ASSERT_EQ(session.FieldCount(), 2);
  EXPECT_EQ(session.FieldDef(1).Name, "BankName");
  EXPECT_EQ(Walk(session, "BankName"), (Texts{"工行", "建行"}));
  session.SetFiltered(false);
  EXPECT_EQ(Walk(session, "BankID"), (Texts{"001", "999", "002"}));

  // The copy is independent of its source.
  login.SetFiltered(false);
  login.First();
  login.Edit();
  login.SetText(0, "123");
  login.Post();
  session.First();
  EXPECT_EQ(session.GetText(0), "001");

  // A copy whose fields lack this set's filtered field is refused without damage.
  TRecordSet other;
  Build(other, {"Unrelated"}, {{"u"}});
  session.SetFiltered(true);
  EXPECT_THROW(session.CopyFrom(other), TRecordSetError);
  EXPECT_EQ(session.FieldCount(), 2);
  EXPECT_EQ(session.RecordCount(), 2);

  TRecordSet plain;
  Build(plain, {"Old", "Older"}, {{"x", "y"}, {"z", "w"}});
  plain.CopyFrom(other);
  ASSERT_EQ(plain.FieldCount(), 1);
  EXPECT_EQ(plain.FieldIndex("Old"), -1);
  EXPECT_EQ(Walk(plain, "Unrelated"), (Texts{"u"}));
}

// Taking moves the rows: the taker shows them under its own filter and tells its
// viewers once; the source is left closed with its fields. A taker whose filter does not
// fit the fields refuses, and neither set changes.
TEST(RecordSet, TakeMovesRowsAndLeavesTheSourceClosed) {
  TRecordSet reply, shown;
  Build(reply, {"TradeType", "Code"}, {{"1", "a"}, {"0", "b"}, {"1", "c"}});
  Build(shown, {"TradeType", "Code"}, {{"1", "old"}});
  shown.SetFilter("TRADETYPE=1");
  shown.SetFiltered(true);
  TDataSource ds(&shown);
  CountingViewer viewer;
  viewer.SetDataSource(&ds);
  viewer.Reset();

  shown.TakeFrom(reply);
  EXPECT_EQ(Cells(shown, 1), (Texts{"a", "c"}));
  EXPECT_EQ(viewer.Total(), 1);
  EXPECT_FALSE(reply.Active());
  EXPECT_EQ(reply.FieldCount(), 2);
  reply.CreateDataSet();
  EXPECT_TRUE(reply.IsEmpty());

  TRecordSet other;
  Build(other, {"Unrelated"}, {{"u"}, {"v"}});
  EXPECT_THROW(shown.TakeFrom(other), TRecordSetError);
  EXPECT_EQ(Cells(shown, 1), (Texts{"a", "c"}));
  EXPECT_EQ(Cells(other, 0), (Texts{"u", "v"}));
  EXPECT_TRUE(other.Active());
}

// --- display updates and data sources ---

TEST(RecordSetViewers, SuspendedUpdatesTellOnceAfterwards) {
  TRecordSet rs;
  Build(rs, {"A"}, {});
  TDataSource ds(&rs);
  CountingViewer viewer;
  viewer.SetDataSource(&ds);
  EXPECT_EQ(viewer.Layout, 1);  // binding shows the record set at once
  viewer.Reset();

  rs.DisableControls();
  rs.DisableControls();  // nested
  for (int i = 0; i < 100; ++i) {
    rs.Append();
    rs.SetText(0, std::to_string(i));
  }
  rs.Post();
  rs.First();
  rs.EnableControls();
  EXPECT_EQ(viewer.Total(), 0);
  EXPECT_TRUE(rs.ControlsDisabled());
  rs.EnableControls();
  EXPECT_EQ(viewer.Data, 1);
  EXPECT_EQ(viewer.Total(), 1);

  viewer.Reset();
  rs.DisableControls();
  rs.EnableControls();  // nothing happened meanwhile: nothing to tell
  EXPECT_EQ(viewer.Total(), 0);
  {
    TDisableControlsScope scope(rs);
    rs.Next();
  }
  EXPECT_EQ(viewer.Moved, 1);
  EXPECT_EQ(viewer.Total(), 1);

  viewer.Reset();
  rs.Next();
  EXPECT_EQ(viewer.Moved, 1);
  rs.SetFilter("A=3");
  rs.SetFiltered(true);
  EXPECT_EQ(viewer.Data, 1);
  rs.Close();
  EXPECT_EQ(viewer.Layout, 1);
}

// A viewer reading from inside its notification sees the record set already changed.
struct ReadingViewer : TDataViewer {
  std::vector<int> Counts;
  void DataChanged() override { Counts.push_back(DataSet()->RecordCount()); }
};

TEST(RecordSetViewers, DataSourceCanBeRepointed) {
  TRecordSet first, second;
  Build(first, {"A"}, {{"1"}});
  Build(second, {"A"}, {{"1"}, {"2"}});
  TDataSource ds(&first);
  CountingViewer viewer;
  ReadingViewer reader;
  viewer.SetDataSource(&ds);
  reader.SetDataSource(&ds);
  viewer.Reset();

  ds.SetDataSet(&second);
  EXPECT_EQ(viewer.Layout, 1);
  EXPECT_EQ(viewer.DataSet(), &second);
  viewer.Reset();
  first.EmptyDataSet();  // no longer shown: not heard
  EXPECT_EQ(viewer.Total(), 0);
  second.Append();
  second.SetText(0, "3");
  second.Post();
  EXPECT_EQ(viewer.Data, 1);
  EXPECT_EQ(reader.Counts, (std::vector<int>{3}));

  // Binding the viewer to another data source shows that one's record set at once.
  TDataSource other(&first);
  viewer.Reset();
  viewer.SetDataSource(&other);
  EXPECT_EQ(viewer.Layout, 1);
  EXPECT_EQ(viewer.DataSet(), &first);
  EXPECT_EQ(ds.Viewers().size(), 1u);
}

TEST(RecordSetViewers, WhicheverGoesFirstUnhooksItself) {
  CountingViewer viewer;
  {
    TDataSource ds;
    {
      TRecordSet rs;
      Build(rs, {"A"}, {});
      ds.SetDataSet(&rs);
      viewer.SetDataSource(&ds);
      viewer.Reset();
    }
    EXPECT_EQ(ds.DataSet(), nullptr);
    EXPECT_EQ(viewer.Layout, 1);
    {
      CountingViewer shortLived;
      shortLived.SetDataSource(&ds);
    }
    EXPECT_EQ(ds.Viewers().size(), 1u);
  }
  EXPECT_EQ(viewer.DataSource(), nullptr);
  EXPECT_EQ(viewer.Layout, 2);
}

// --- storage ---

// Reply fields are declared with 600 characters; short values must cost their length.
TEST(RecordSet, MemoryFollowsTheData) {
  TRecordSet rs;
  std::vector<std::string> names;
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  for (int f = 0; f < 10; ++f) names.push_back("F" + std::to_string(f));
  VANTREL_STRING_COPY_END
  Build(rs, names, {});
  constexpr int kRows = 1000;
  for (int r = 0; r < kRows; ++r) {
    rs.Append();
    for (int f = 0; f < 10; ++f) rs.SetText(f, "abcde");
  }
  rs.Post();
  const double perRow = static_cast<double>(rs.MemoryBytes()) / kRows;
  EXPECT_LT(perRow, 10 * 5 * 2) << "bytes per row of 10 x 5 characters";
  EXPECT_GT(perRow, 10 * 5);
}

// A reply that replaces another (closed, fields defined again, created) finds the row
// list's storage of the one before: it does not regrow it from empty.
TEST(RecordSet, ARefillKeepsTheRowListsStorage) {
  TRecordSet rs;
  constexpr int kRows = 1000;
  Rows rows(kRows, {"a", "b"});
  Build(rs, {"F0", "F1"}, rows);
  ASSERT_EQ(rs.RecordCount(), kRows);
  Build(rs, {"F0", "F1"}, {});
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_GE(rs.MemoryBytes(), kRows * (sizeof(const char*) + sizeof(std::uint32_t)));
  Build(rs, {"F0", "F1"}, {{"c", "d"}});
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetText(0), "c");
}

}  // namespace
}  // namespace vantrel
