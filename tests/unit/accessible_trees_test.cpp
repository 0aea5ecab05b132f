// What the painted controls tell screen readers: the accessible tree of the result grid,
// the tab strip, the money panel and the on-screen keyboard, made from the state their
// painting reads, and their default actions run as the user's clicks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/data_source.h"
#include "common/money.h"
#include "common/record_set.h"
#include "controls/money_panel.h"
#include "controls/on_screen_keyboard.h"
#include "controls/red_tab_set.h"
#include "ui/accessible.h"
#include "ui/application.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

using Strings = std::vector<std::string>;

// The names and values of an item's children, in order.
Strings ChildTexts(const IAccessibleTree& tree, TAccPath path, std::string TAccItem::*text) {
  Strings out;
  const int count = tree.Item(path).ChildCount;
  // Adds one step to the path and rewrites it for each child: {r} becomes {r, 0}, {r, 1} and so
  // on. The path is a copy, so the caller's stays as it was.
  path.push_back(0);
  for (int i = 0; i < count; ++i) {
    path.back() = i;
    out.push_back(tree.Item(path).*text);
  }
  return out;
}

// --- the result grid ---------------------------------------------------------------------

class GridTree : public ::testing::Test {
 protected:
  // The tree is made here, before there are any rows. The tests add, sort and scroll afterwards
  // and read the same tree, so it has to answer from the grid's present state and not from a
  // snapshot.
  GridTree() {
    form->SetBounds(0, 0, 600, 500);
    grid.SetBounds(0, 0, 400, 300);  // a 1-pixel border; title 1..22, rows of 21 from 22
    set.AddFieldDef("DIR", TFieldType::String, 4);
    set.AddFieldDef("AMT", TFieldType::String, 20);
    set.AddFieldDef("MEMO", TFieldType::String, 20);
    set.CreateDataSet();
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    auto& dir = Column("DIR", "方向");
    // The two lists pair up by position: "0" shows as 出金 and "1" as 入金. A value that is not a key,
    // such as the "7" used below, shows as itself.
    dir.KeyList = {"0", "1"};
    dir.PickList = {"出金", "入金"};
    dir.Footer.ValueType = TFooterValueType::StaticText;
    dir.Footer.Value = "合计";
    auto& amt = Column("AMT", "金额");
    amt.DisplayFormat = "#,##0.00";
    amt.Footer.ValueType = TFooterValueType::Sum;
    // Hidden on purpose: the tests expect two cells a row although the data set has three fields.
    Column("MEMO", "备注").Visible = false;
    grid.FooterRowCount = 1;
    grid.ColumnsChanged();
    tree = grid.MakeAccessibleTree();
  }
  // Callers finish with the returned reference before they add the next column, so none is held
  // across another AddColumn.
  TGridColumn& Column(std::string field, std::string title) {
    auto& c = grid.AddColumn();
    c.FieldName = std::move(field);
    c.Title.Caption = std::move(title);
    c.Width = 100;
    return c;
  }
  // Values go in by field position: DIR, AMT, MEMO. A shorter list leaves the remaining fields
  // unset, and `times` repeats the same record.
  void Add(const Strings& values, int times = 1) {
    for (int n = 0; n < times; ++n) {
      set.Append();
      for (std::size_t f = 0; f < values.size(); ++f) set.SetText(static_cast<int>(f), values[f]);
      set.Post();
    }
  }

  // The order of the members matters. The backend comes first, so it exists before the form and
  // outlives it; the tree comes last, so it is destroyed before the set, the source and the grid
  // it was made from.
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmGrid");
  TDBGrid& grid = form->Make<TDBGrid>(*form, "DBMoreGrid");
  TRecordSet set;
  TDataSource source;
  std::unique_ptr<IAccessibleTree> tree;
};

TEST_F(GridTree, IsATableOfTheHeaderTheRowsInViewOrderAndTheSumsLast) {
  Add({"1", "1234.5", "a"});
  Add({"0", "-0.005", "b"});
  Add({"7", "abc", "c"});
  // AMT is a string field and sorts as text: descending, "a" comes before "1", and "1" before "-".
  // The view thus differs from the order of entry, which shows that the rows follow the view.
  set.AddIndex("AMT_DOWN", "AMT", {.Descending = true});
  set.SetIndexName("AMT_DOWN");  // the view: "abc", "1234.5", "-0.005"

  const TAccItem table = tree->Item({});
  EXPECT_EQ(table.Role, TAccRole::Table);
  EXPECT_EQ(table.Name, "DBMoreGrid");
  // The header, three records and the sums.
  ASSERT_EQ(table.ChildCount, 5);
  struct TRow {
    TAccRole CellRole;
    std::string Name;
    Strings Values;
  };
  // A row's name is its first cell's text. "abc" is no number, so it shows unformatted and adds
  // nothing to the sum. -0.005 shows as -0.01, yet the sum fits the unrounded values: 1234.5 -
  // 0.005 = 1234.495, shown as 1,234.50, where adding the painted texts would give 1,234.49.
  const TRow rows[] = {
      {TAccRole::ColumnHeader, "方向", {"方向", "金额"}},  // the hidden column is no cell
      {TAccRole::Cell, "7", {"7", "abc"}},
      {TAccRole::Cell, "入金", {"入金", "1,234.50"}},
      {TAccRole::Cell, "出金", {"出金", "-0.01"}},
      {TAccRole::Cell, "合计", {"合计", "1,234.50"}},
  };
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    const TAccItem row = tree->Item({r});
    EXPECT_EQ(row.Role, TAccRole::Row);
    EXPECT_EQ(row.Name, rows[r].Name);
    // A cell is named by its column title in every row, the sums included; what it shows is its
    // value.
    EXPECT_EQ(ChildTexts(*tree, {r}, &TAccItem::Name), (Strings{"方向", "金额"}));
    EXPECT_EQ(ChildTexts(*tree, {r}, &TAccItem::Value), rows[r].Values);
    EXPECT_EQ(tree->Item({r, 1}).Role, rows[r].CellRole);
  }
  // A cell's value is the text the grid paints in it.
  const auto painted = ui.Paint(grid).CallsOf(TCanvasOp::TextRect);
  for (int r = 1; r <= 3; ++r) {
    const TAccItem cell = tree->Item({r, 1});
    ASSERT_TRUE(cell.Bounds);
    // The text alone is not enough: "1,234.50" is painted both in a record and in the sums. The
    // call's corner, moved one pixel inwards, must therefore lie within the cell's bounds.
    bool found = false;
    for (const auto& call : painted)
      found = found ||
              (call.Text == cell.Value && cell.Bounds->Contains({call.Rect.Left + 1, call.Rect.Top + 1}));
    EXPECT_TRUE(found) << cell.Value;
  }
  // The last valid row is 4 and the last valid cell is 1, as the hidden column does not count.
  EXPECT_THROW(tree->Item({5}), std::out_of_range);
  EXPECT_THROW(tree->Item({1, 2}), std::out_of_range);
}

TEST_F(GridTree, RowsScrolledOutAreChildrenMarkedOffscreen) {
  Add({"1", "1"}, 200000);
  // Appending leaves the last record current; going back to the first brings the top rows into
  // view.
  set.First();
  ASSERT_EQ(tree->Item({}).ChildCount, 200002);
  // The header is child 0, so the last row counted as visible is child `visible`. The row straight
  // after it is left unchecked.
  const int visible = grid.VisibleRowCount();
  struct TCase {
    int Child;
    bool Offscreen;
  };
  for (const TCase& c :
       {TCase{1, false}, TCase{visible, false}, TCase{visible + 2, true}, TCase{200000, true}}) {
    SCOPED_TRACE(c.Child);
    const TAccItem row = tree->Item({c.Child});
    EXPECT_EQ((row.States & asOffscreen) != 0, c.Offscreen);
    // A row out of view has no bounds, but it can still be read: its value is checked below just
    // as for a visible one.
    EXPECT_EQ(row.Bounds.has_value(), !c.Offscreen);
    EXPECT_EQ((tree->Item({c.Child, 0}).States & asOffscreen) != 0, c.Offscreen);
    EXPECT_EQ(tree->Item({c.Child, 1}).Value, "1.00");
  }
  // The same children change state with the scroll position; their numbers stay bound to the rows
  // of the view.
  grid.ScrollRows(199990);
  EXPECT_TRUE(tree->Item({1}).States & asOffscreen);
  EXPECT_FALSE(tree->Item({200000}).States & asOffscreen);
  // The header and the sums stay in view.
  EXPECT_FALSE(tree->Item({0}).States & asOffscreen);
  EXPECT_FALSE(tree->Item({200001}).States & asOffscreen);
  EXPECT_EQ(tree->Item({200001, 1}).Value, "200,000.00");
}

TEST_F(GridTree, SelectionAndFocusFollowTheCurrentRow) {
  Add({"1", "1"}, 3);
  set.First();
  // Records count from 1 and the header is child 0, so without an index a record's number is also
  // its child number.
  EXPECT_EQ(tree->SelectedChild(), 1);
  EXPECT_EQ(tree->FocusedChild(), std::nullopt);  // the grid has no focus
  form->ShowForm();
  // The trader clicks the third row: it becomes current, and the grid has the focus.
  const auto cell = grid.CellRect(0, 2);
  ASSERT_TRUE(cell);
  // Press and release are both sent, as a real click would. The 4 pixels keep the point off the
  // cell's edge.
  ui.MouseDown(grid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
  ui.MouseUp(grid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
  // The checks below mean nothing unless the click made the third record current.
  ASSERT_EQ(set.RecNo(), 3);
  EXPECT_EQ(tree->SelectedChild(), 3);
  EXPECT_EQ(tree->FocusedChild(), 3);
  for (int child = 1; child <= 3; ++child) {
    const TAccStates states = tree->Item({child}).States;
    EXPECT_TRUE(states & asSelectable);
    EXPECT_EQ((states & asSelected) != 0, child == 3) << child;
    EXPECT_EQ((states & asFocused) != 0, child == 3) << child;
  }
  // The table reports the focus as well as the row within it.
  EXPECT_TRUE(tree->Item({}).States & asFocused);
  // Where a tool points: the cell under the point, the title cells in the header row.
  EXPECT_EQ(tree->HitTest({cell->Left + 4, cell->Top + 4}), (TAccPath{3, 0}));
  const auto amount = grid.CellRect(1, 0);
  ASSERT_TRUE(amount);
  EXPECT_EQ(tree->HitTest({amount->Left + 4, amount->Top + 4}), (TAccPath{1, 1}));
  EXPECT_EQ(tree->HitTest({amount->Left + 4, 5}), (TAccPath{0, 1}));
  // Three rows of 21 pixels from 22 end at 85, so 200 lies in the empty area above the sums. The
  // empty path stands for the table itself.
  EXPECT_EQ(tree->HitTest({amount->Left + 4, 200}), TAccPath{});  // below the last row
}

// --- the tab strip -----------------------------------------------------------------------

class TabStripTree : public ::testing::Test {
 protected:
  // At 185 pixels the strip is too narrow for the eight tabs of the first test, which needs some
  // of them scrolled out.
  TabStripTree() {
    form->SetBounds(10, 10, 400, 200);
    strip.SetBounds(0, 100, 185, 19);
    strip.OnClick = [this](TComponent&) { clicks.push_back(strip.TabIndex()); };
    // Reads allowChange at the time of the call, so a test can start refusing changes half-way.
    strip.OnChange = [this](TComponent&, int, bool& allow) { allow = allowChange; };
    form->ShowForm();
  }
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmStrip");
  TRedTabSet& strip = form->Make<TRedTabSet>(*form, "RTBIOKind");
  std::unique_ptr<IAccessibleTree> tree = strip.MakeAccessibleTree();
  std::vector<int> clicks;
  bool allowChange = true;
};

TEST_F(TabStripTree, TabsAreNamedAsShownSelectedAndOffscreenWhileScrolledOut) {
  // The "&" marks an access key and is not part of the name, so "&In" is expected as "In".
  strip.ReplaceTabs({"全部", "&In", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7"});
  strip.SetTabIndex(1);
  ui.Paint(strip);
  const TAccItem list = tree->Item({});
  EXPECT_EQ(list.Role, TAccRole::PageTabList);
  EXPECT_EQ(list.Name, "RTBIOKind");
  ASSERT_EQ(list.ChildCount, 8);
  EXPECT_EQ(ChildTexts(*tree, {}, &TAccItem::Name),
            (Strings{"全部", "In", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7"}));
  // If every tab fitted, the loop would never meet one that is out of view.
  ASSERT_LT(strip.VisibleTabs(), 8);
  for (int t = 0; t < 8; ++t) {
    SCOPED_TRACE(t);
    const TAccItem tab = tree->Item({t});
    EXPECT_EQ(tab.Role, TAccRole::PageTab);
    EXPECT_EQ((tab.States & asSelected) != 0, t == 1);
    const bool shown = t >= strip.TopTab() && t < strip.TopTab() + strip.VisibleTabs();
    EXPECT_EQ((tab.States & asOffscreen) == 0, shown);
    if (shown) {
      // TabSlots holds just the tabs on show, counted from TopTab: with TopTab at 2, tab 3 is slot
      // 1.
      const auto& slot = strip.TabSlots()[static_cast<std::size_t>(t - strip.TopTab())];
      // The bounds are in the strip's own coordinates: they start at 0 although the strip sits at
      // 100 on the form.
      EXPECT_EQ(tab.Bounds, (TRect{slot.X, 0, slot.X + slot.Width, strip.StripHeight()}));
    }
  }
  EXPECT_EQ(tree->SelectedChild(), 1);
}

TEST_F(TabStripTree, ADefaultActionIsTheClicksRefusableChange) {
  strip.ReplaceTabs({"全部", "入金", "出金"});
  strip.SetTabIndex(0);
  // Drops anything the set-up call may have recorded, since the checks compare the whole list.
  clicks.clear();
  ASSERT_TRUE(tree->DoDefaultAction({2}));
  EXPECT_EQ(strip.TabIndex(), 2);
  EXPECT_EQ(clicks, (std::vector<int>{2}));
  EXPECT_TRUE(tree->Item({2}).States & asSelected);

  allowChange = false;
  // True says that the click was delivered, not that the tab changed: the handler refuses it, so
  // the index stays and no second click is recorded.
  ASSERT_TRUE(tree->DoDefaultAction({1}));
  EXPECT_EQ(strip.TabIndex(), 2);
  EXPECT_EQ(clicks, (std::vector<int>{2}));

  allowChange = true;
  strip.SetEnabled(false);
  EXPECT_FALSE(tree->DoDefaultAction({1}));  // a disabled strip takes no click
  EXPECT_EQ(strip.TabIndex(), 2);
  EXPECT_FALSE(tree->DoDefaultAction({3}));
}

// --- the money panel ---------------------------------------------------------------------

TEST(MoneyPanelTree, TheValueIsTheAmountAsTheColumnsShowIt) {
  THeadlessBackend ui;
  auto form = CreateForm<TForm>("frmMoney");
  auto& panel = form->Make<TQxMoneyPanel>(*form, "QxMoneyPanel");
  const std::unique_ptr<IAccessibleTree> tree = panel.MakeAccessibleTree();
  struct TCase {
    const char* Yuan;
    int Columns;
    bool Chinese;
    const char* Value;
  };
  // Columns count digits, the two of the fen included, and not the point. 123456789 yuan is
  // 12345678900 fen, 11 digits; ten columns keep the last ten, giving 23456789.00. In the same way
  // 1.5 yuan is 150 fen, and two columns keep "50". The numerals follow the amount after a blank,
  // digit by digit, without words for tens or hundreds.
  const TCase cases[] = {
      {"100", 14, false, "100.00"},
      {"100", 14, true, "100.00 壹零零.零零"},
      {"0", 10, false, "0.00"},
      {"0.05", 10, true, "0.05 零.零伍"},
      {"-5", 10, false, "-5.00"},
      {"-5", 10, true, "-5.00 伍.零零"},  // the minus sign shows as a blank
      {"1234.5", 10, false, "1234.50"},
      {"123456789", 10, false, "23456789.00"},  // the highest digit does not show
      {"1.5", 2, false, "50"},                  // two columns: no point is drawn
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Yuan) + " in " + std::to_string(c.Columns) + (c.Chinese ? " numerals" : ""));
    // One panel serves all cases, so each sets all three properties and nothing carries over from
    // the case before.
    panel.SetLineNum(c.Columns);
    panel.SetConvertToChinese(c.Chinese);
    // The text is parsed straight into fen. Both results are dereferenced unchecked, so each Yuan
    // in the table must be a valid amount.
    panel.SetMoney(*TCurrency::FromFen(*YuanToFen(c.Yuan)));
    const TAccItem item = tree->Item({});
    EXPECT_EQ(item.Role, TAccRole::StaticText);
    EXPECT_EQ(item.Name, "金额");
    EXPECT_EQ(item.Value, c.Value);
    EXPECT_EQ(item.ChildCount, 0);
  }
  // With the title emptied, the name comes from the caption instead.
  panel.SetTitleStr({});
  panel.SetCaption("划转金额");
  EXPECT_EQ(tree->Item({}).Name, "划转金额");
}

// --- the on-screen keyboard --------------------------------------------------------------

class TPassForm : public TForm {
 public:
  TPassForm() : TForm("frmPass"), txtPass(Make<TEdit>(*this, "txtPass")) {
    SetBounds(100, 100, 300, 200);
    // The edit masks what it shows, while the tests compare Text(), which gives the characters
    // typed.
    txtPass.SetPasswordChar('*');
  }
  TEdit& txtPass;
};

class KeyboardTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the form is shown, then the edit takes the focus, then the keyboard
    // opens, because the keys type into the focused input.
    form->ShowForm();
    form->txtPass.SetFocus();
    ShowSoftKeyboard(*form, true, 10, 10);
    kb = SoftKeyboard();
    // If this fails, the test body does not run, so the tests can use kb and tree without checking
    // them.
    ASSERT_NE(kb, nullptr);
    tree = kb->MakeAccessibleTree();
  }
  void TearDown() override {
    // The tree goes before the keyboard it was made from. The keyboard is closed only if still
    // open, as a test may have closed it with Esc, and the posted work is run so that closing is
    // finished before the next test starts.
    tree.reset();
    if (SoftKeyboard() != nullptr) SoftKeyboard()->Close();
    ui.ProcessPosted();
  }
  // The child of the key showing `name`.
  int ChildShowing(const std::string& name) {
    // Reads the names afresh on each call, because the character keys are shuffled and Shift
    // changes what they show. If no key matches, the failure is recorded and 0 returned, so the
    // caller carries on with the first key.
    const Strings names = ChildTexts(*tree, {}, &TAccItem::Name);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no key shows " << name;
    return 0;
  }

  THeadlessBackend ui;
  std::unique_ptr<TPassForm> form = CreateForm<TPassForm>();
  TfFormSK* kb = nullptr;
  std::unique_ptr<IAccessibleTree> tree;
};

TEST_F(KeyboardTree, IsAGroupOfPushButtonsRowByRowNamedAsTheKeysShow) {
  const TAccItem group = tree->Item({});
  EXPECT_EQ(group.Role, TAccRole::Grouping);
  ASSERT_EQ(group.ChildCount, TfFormSK::KeyCount + 3);
  const Strings names = ChildTexts(*tree, {}, &TAccItem::Name);
  // The fixed keys where the rows put them; the character keys wherever the shuffle did.
  EXPECT_EQ(names[0], "`");
  EXPECT_EQ(names[13], "Backspace");
  EXPECT_EQ(names[14], "Tab");
  EXPECT_EQ(names[28], "Caps");
  EXPECT_EQ(names[40], "Enter");
  EXPECT_EQ(names[41], "Shift");
  EXPECT_EQ(names.end()[-4], "Ins");
  EXPECT_EQ(names.end()[-3], "Del");
  EXPECT_EQ(names.end()[-2], "Space");
  EXPECT_EQ(names.back(), "Esc");
  int top = -1;
  int left = -1;
  for (int i = 0; i < group.ChildCount; ++i) {
    const TAccItem key = tree->Item({i});
    EXPECT_EQ(key.Role, TAccRole::PushButton);
    ASSERT_TRUE(key.Bounds);
    // Reading order: each key lies lower than the one before, or level with it and further right.
    // Starting from -1 lets the first key sit at 0, 0.
    EXPECT_TRUE(key.Bounds->Top > top || (key.Bounds->Top == top && key.Bounds->Left > left)) << i;
    top = key.Bounds->Top;
    left = key.Bounds->Left;
  }
  // Shift latched: the digit keys show their shifted characters, "&" for 7 among them.
  ASSERT_TRUE(tree->DoDefaultAction({41}));
  EXPECT_TRUE(kb->ShiftOn());
  EXPECT_TRUE(tree->Item({41}).States & asPressed);
  // Called only for the failure it records when no key matches. "&" has to come through as a
  // character here, where the tab strip takes it for an access key mark.
  ChildShowing("&");
  ChildShowing("%");
}

TEST_F(KeyboardTree, AKeysDefaultActionTypesIntoTheFocusedInputAsAClickDoes) {
  ASSERT_TRUE(tree->DoDefaultAction({ChildShowing("5")}));
  ASSERT_TRUE(tree->DoDefaultAction({ChildShowing("a")}));
  EXPECT_EQ(form->txtPass.Text(), "5a");
  // A key's own window tells the same push button.
  TSoftKeyButton* seven = nullptr;
  // Key codes do not tell where a key sits or what it shows after the shuffle, so the key is found
  // by its caption.
  for (int code = 1; code <= 47; ++code)
    if (kb->Btn(code).Caption() == "7") seven = &kb->Btn(code);
  ASSERT_NE(seven, nullptr);
  // This tree is the key's alone, so the empty path is the button itself and not the group.
  const std::unique_ptr<IAccessibleTree> key = seven->MakeAccessibleTree();
  EXPECT_EQ(key->Item({}).Role, TAccRole::PushButton);
  EXPECT_EQ(key->Item({}).Name, "7");
  ASSERT_TRUE(key->DoDefaultAction({}));
  EXPECT_EQ(form->txtPass.Text(), "5a7");
  // Esc closes the keyboard, as its click does.
  ASSERT_TRUE(tree->DoDefaultAction({ChildShowing("Esc")}));
  // Closing is completed by posted work, so the keyboard is looked for only after that has run.
  ui.ProcessPosted();
  EXPECT_EQ(SoftKeyboard(), nullptr);
}

}  // namespace
}  // namespace vantrel
