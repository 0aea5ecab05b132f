// The account picker driven headless as a trader uses it: opened from a bank account
// input of a small owner form, placed in the work area, listing the accounts of the page
// kind, a double click on a row as the choice (and what a choice copies), closing by a
// click outside, the close button and Esc, and the caption strip's drag. One test runs on
// the accounts of a real login against the shipped simulator scenario.

#include "forms/bank_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/record_set.h"
#include "controls/format_db_grid.h"
#include "forms/bank_info.h"
#include "forms/library_state.h"
#include "protocol/requests_session.h"
#include "protocol/transfer_sink.h"
#include "test_support.h"
#include "ui/application.h"
#include "ui/headless.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"

namespace vantrel {
namespace {

// The fields of the login reply, in its order.
const std::vector<std::string> AccountFields = {
    "BankID", "BankName", "CustBankAcctNo", "MoneyType", "CompId", "BankType", "Url"};
using TRow = std::vector<std::string>;

// The values follow the order of AccountFields. This row has bank type 0 and an empty Url, so a
// choice with online banking must be able to write a zero and an empty text over older values.
const TRow Bank002 = {"002", "华信银行", "6222020012345678", "0", "8001", "0", ""};
// The currency is a single blank here, which a choice has to turn into 0.
const TRow Bank003 = {
    "003", "东方商业银行", "6225880011223344", " ", "8002", "1", "http://127.0.0.1/ebank/003"};
// The page filters compare the bank identifier with 999, so it is this value that makes the row a
// foreign-exchange account, not its currency.
const TRow Bank999 = {"999", "华信银行外汇账户",          "6222029900001111", "1", "8003",
                      "2",   "http://127.0.0.1/ebank/999"};

// Replaces the set's content by string fields of the reply's size and the rows.
void FillAccounts(TRecordSet& set, const std::vector<TRow>& rows,
                  const std::vector<std::string>& fields = AccountFields) {
  // The set is closed and its old fields are dropped first, because tests fill the same set again
  // and some of them with fewer fields.
  set.Close();
  set.ClearFieldDefs();
  for (const std::string& f : fields) set.AddFieldDef(f, TFieldType::String, 600);
  set.CreateDataSet();
  for (const TRow& row : rows) {
    set.Append();
    // A row shorter than the field list throws from at() and fails the test, instead of reading
    // past its end.
    for (std::size_t i = 0; i < fields.size(); ++i) set.SetText(static_cast<int>(i), row.at(i));
    set.Post();
  }
  // Appending moves the current record, so the set is put back on its first row, whatever the
  // number of rows.
  set.First();
}

// What a choice should leave in CurrentBank: the row's account, and its online-bank pair
// when `netBank`; the rest as `before`.
TBankInfo Chosen(const TRow& row, bool netBank, TBankInfo before) {
  // The parameter is a copy, so the caller's account stays as it was. MoneyPass is not assigned at
  // all: a choice must leave it alone.
  before.BankID = row[0];
  before.BankName = row[1];
  before.CustBankAcctNo = row[2];
  // std::stoi throws on text that does not start with a number, so the blank needs its own branch.
  // Rows with a bad currency are not passed here; their test expects the old account to stay.
  before.MoneyType = row[3] == " " ? 0 : std::stoi(row[3]);
  before.CompId = row[4];
  if (netBank) {
    before.BankType = std::stoi(row[5]);
    before.Url = row[6];
  }
  return before;
}

// Bounds as "left,top widthxheight", readable in a failure.
std::string Bounds(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height());
}

// Compares field by field so that a failure names the field. MoneyPass is included to catch a
// choice that disturbs the password.
void ExpectBank(const TBankInfo& got, const TBankInfo& want) {
  EXPECT_EQ(got.BankID, want.BankID);
  EXPECT_EQ(got.BankName, want.BankName);
  EXPECT_EQ(got.CustBankAcctNo, want.CustBankAcctNo);
  EXPECT_EQ(got.MoneyType, want.MoneyType);
  EXPECT_EQ(got.CompId, want.CompId);
  EXPECT_EQ(got.BankType, want.BankType);
  EXPECT_EQ(got.Url, want.Url);
  EXPECT_EQ(got.MoneyPass, want.MoneyPass);
}

// A form with two pages' bank account inputs (an ordinary and a foreign-exchange one),
// noting every account notification with what CurrentBank held when it came.
class TOwnerForm final : public TForm {
 public:
  explicit TOwnerForm(TLibraryState& state)
      : TForm("frmOwner"),
        txtBankNo1(Make<TEdit>(*this, "txtBankNo1")),
        txtBankNo6(Make<TEdit>(*this, "txtBankNo6")) {
    // Without a frame its client area starts at its screen position.
    SetBorderStyle(TBorderStyle::None);
    // At 0,0 the inputs' form coordinates are also their screen coordinates. The placement test
    // relies on this when it passes screen points to SetBounds.
    SetBounds(0, 0, 1280, 984);
    txtBankNo1.SetBounds(100, 100, 150, 21);
    txtBankNo6.SetBounds(400, 100, 150, 21);
    // The account is copied when the message arrives, so a test can tell whether it was in place
    // before the notification or came after it. The handler keeps a reference to the state, which
    // therefore has to outlive the form.
    SetMessageHandler(WM_TRANSFER_NOTIFY, [this, &state](const TMessage& m) {
      Notices.push_back({m.WParam, m.LParam, state.Forms.CurrentBank});
    });
  }
  TEdit& txtBankNo1;
  TEdit& txtBankNo6;
  struct TNotice {
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    TBankInfo Bank;  // CurrentBank as the notification found it
  };
  std::vector<TNotice> Notices;
};

// Each test gets a fresh home directory with its own Bank.ini, a headless backend, an empty
// session and an owner form. Tests open the picker through Open, act on it in the callback, and
// check CurrentBank and the owner's notices afterwards.
class BankList : public ::testing::Test {
 protected:
  BankList() {
    const auto sample = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    // An ASSERT cannot be used in a constructor, so the failure is only recorded here and the next
    // line keeps the empty optional from being read.
    EXPECT_TRUE(sample.has_value());
    if (sample) WriteFileAtomic(home_.Path() + "Bank.ini", *sample);
    // Bank type 3, the old Url and the password occur in no account row, so it shows at once
    // whether a choice kept or replaced them. For example, choosing 002 with online banking
    // changes just the type from 3 to 0 and the Url to an empty text.
    state_.Forms.CurrentBank = {"002", "华信银行", "6222020012345678", 0, "8001", 3, "http://old", "135790"};
  }
  ~BankList() override {
    // The handler refers to the callback of the last Open, which is gone by now, so it must not
    // stay registered.
    ui.RemoveModalHandler("frmBankList");
    // Released pickers go now, while this test's state is still there.
    ui.ProcessPosted();
  }

  // The session's own set, which the picker's grid is bound to; filling it is enough to give the
  // picker its rows.
  TRecordSet& Accounts() { return state_.Session.SessionDataSet; }

  // Opens the picker from `input` with `drive` run while it is shown.
  void Open(TControl& input, TBankListFilter filter, bool netBank,
            const std::function<void(TfrmBankList&)>& drive) {
    // The handler has to be registered before the picker is shown. It holds the callback by
    // reference, which works because the picker is shown and driven within this call.
    ui.OnModal("frmBankList", [&](TForm& form) { drive(static_cast<TfrmBankList&>(form)); });
    ShowBankList(state_, *owner_, input, filter, netBank);
  }

  // What the list shows, row by row: the bank identifier and the account number.
  static std::vector<std::string> Listed(TfrmBankList& picker) {
    // Reads the cells as the grid displays them, in columns 0 and 2, so the result shows the
    // filter at work. A grid without an open set gives an empty list.
    std::vector<std::string> rows;
    TRecordSet* set = picker.DBGrid.DataSet();
    if (set == nullptr || !set->Active()) return rows;
    for (int r = 0; r < set->RecordCount(); ++r)
      rows.push_back(picker.DBGrid.CellDisplayText(0, r) + " " + picker.DBGrid.CellDisplayText(2, r));
    return rows;
  }

  // A click on the row and a double click, as the trader makes the choice.
  void DoubleClickRow(TfrmBankList& picker, int row) {
    // DoubleClick takes no position, so the press and release before it are what put the grid on
    // the wanted row. A point 4 pixels inside the cell keeps clear of its borders.
    const auto cell = picker.DBGrid.CellRect(1, row);
    // A failed ASSERT leaves this helper but not the calling test, whose own checks then fail as
    // nothing was chosen.
    ASSERT_TRUE(cell.has_value()) << "row " << row << " not in view";
    ui.MouseDown(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
    ui.MouseUp(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
    ASSERT_TRUE(ui.DoubleClick(picker.DBGrid));
  }

  // Counts the application's forms by name, so a picker that is closed but not yet released is
  // still counted.
  int PickersAlive() const {
    int n = 0;
    for (const TForm* form : Application().Forms()) n += form->Name() == "frmBankList" ? 1 : 0;
    return n;
  }

  // The order of these members matters. The paths point into the home directory, and the owner
  // form comes last because its handler refers to the state; destruction runs in reverse, so the
  // form goes before the state and the directory goes last.
  TempDir home_;
  TPathsScope paths_{home_.Path(), home_.Path()};
  THeadlessBackend ui;
  TLibraryState state_;
  std::unique_ptr<TOwnerForm> owner_ = CreateForm<TOwnerForm>(state_);
};

// The picker is created directly and not shown, so this covers what its construction alone sets
// up: the layout, the columns, the binding to the accounts and its entry in the shared state.
TEST_F(BankList, IsABorderlessTopMostListOfTheAccountsWithTheGridLook) {
  FillAccounts(Accounts(), {Bank002, Bank999});
  auto picker = CreateForm<TfrmBankList>(state_);
  EXPECT_EQ(state_.Forms.BankList, picker.get());
  EXPECT_EQ(picker->Caption(), "银行列表");
  EXPECT_EQ(picker->BorderStyle(), TBorderStyle::None);
  EXPECT_EQ(picker->FormStyle(), TFormStyle::StayOnTop);
  EXPECT_EQ(picker->ClientWidth(), 385);
  EXPECT_EQ(picker->ClientHeight(), 131);
  EXPECT_FALSE(picker->NetBank());

  // The dark frame around the strip and the list.
  EXPECT_EQ(Bounds(picker->Panel1.BoundsRect()), Bounds(RectOfSize(0, 0, 385, 2)));
  // The heights add up to the window: 2 for the top, 126 for the sides and 3 for the bottom make
  // 131. The bottom panel therefore starts at 128.
  EXPECT_EQ(Bounds(picker->Panel2.BoundsRect()), Bounds(RectOfSize(0, 128, 385, 3)));
  EXPECT_EQ(Bounds(picker->Panel3.BoundsRect()), Bounds(RectOfSize(0, 2, 2, 126)));
  EXPECT_EQ(Bounds(picker->Panel4.BoundsRect()), Bounds(RectOfSize(383, 2, 2, 126)));
  for (const TPanel* p : {&picker->Panel1, &picker->Panel2, &picker->Panel3, &picker->Panel4})
    EXPECT_EQ(p->Color(), clGray) << p->Name();
  EXPECT_EQ(picker->Panel5.Caption(), "  双击选择银行");
  EXPECT_EQ(picker->Panel5.Alignment(), TAlignment::LeftJustify);
  EXPECT_EQ(picker->Panel5.ClientToScreen({0, 0}), (TPoint{2, 2}));
  // The window's 385 less 2 for each side panel.
  EXPECT_EQ(picker->Panel5.Width(), 381);
  EXPECT_EQ(picker->Panel5.Height(), 17);
  EXPECT_EQ(picker->btnClose.Parent(), &picker->Panel5);
  EXPECT_EQ(Bounds(picker->btnClose.BoundsRect()), Bounds(RectOfSize(364, 0, 17, 17)));
  EXPECT_TRUE(picker->btnClose.Flat());
  // The list starts right under the strip, at 2 + 17 = 19, and its height of 109 ends it at 128,
  // where the bottom panel begins.
  EXPECT_EQ(picker->DBGrid.ClientToScreen({0, 0}), (TPoint{2, 19}));
  EXPECT_EQ(picker->DBGrid.Width(), 381);
  EXPECT_EQ(picker->DBGrid.Height(), 109);

  // The look of the sample's grid sections, through the formatter.
  const TGridParam& look = picker->Formatter().GridParam();
  // The grid is compared with the formatter first and then with fixed numbers, so the test fails
  // both when the grid ignores its settings and when the sample's settings are not the ones read.
  EXPECT_EQ(picker->DBGrid.RowHeight, look.DataStyle().RowHeight);
  EXPECT_EQ(picker->DBGrid.TitleHeight, look.HeaderStyle().RowHeight);
  EXPECT_EQ(picker->DBGrid.RowHeight, 20);
  EXPECT_EQ(picker->DBGrid.TitleHeight, 22);
  EXPECT_TRUE(static_cast<bool>(picker->DBGrid.OnDrawColumnCell));

  struct Column {
    const char* Field;
    const char* Title;
    TAlignment Alignment;
    bool Visible;
  };
  // CompId has a column too but a hidden one, so it is expected in the count of five and left out
  // of the width below.
  const Column want[] = {{"BankID", "银行编号", TAlignment::Center, true},
                         {"BankName", "银行名称", TAlignment::LeftJustify, true},
                         {"CustBankAcctNo", "客户银行帐号", TAlignment::LeftJustify, true},
                         {"MoneyType", "币种", TAlignment::Center, true},
                         {"CompId", "市场公司编号", TAlignment::LeftJustify, false}};
  // Fatal, because the loop reads the columns by index.
  ASSERT_EQ(picker->DBGrid.ColumnCount(), 5);
  int shown = 0;
  for (int i = 0; i < 5; ++i) {
    const TGridColumn& c = picker->DBGrid.Column(i);
    SCOPED_TRACE(want[i].Field);
    EXPECT_EQ(c.FieldName, want[i].Field);
    EXPECT_EQ(c.Title.Caption, want[i].Title);
    EXPECT_EQ(c.Alignment, want[i].Alignment);
    EXPECT_EQ(c.Visible, want[i].Visible);
    if (c.Visible) shown += c.Width;
  }
  // The columns fill the list's width exactly.
  EXPECT_EQ(shown, picker->DBGrid.DataAreaWidth());
  // Without this bound a width of zero on both sides would satisfy the check above.
  EXPECT_GT(picker->DBGrid.DataAreaWidth(), 300);

  // Bound to the session's accounts, the currency shown by its name.
  EXPECT_EQ(picker->DBGrid.DataSet(), &Accounts());
  EXPECT_EQ(picker->DBGrid.CellDisplayText(3, 0), "0.人民币");
  EXPECT_EQ(picker->DBGrid.CellDisplayText(3, 1), "1.美元");
  EXPECT_EQ(picker->DBGrid.CellDisplayText(1, 1), "华信银行外汇账户");

  // Destroying the picker has to clear the pointer in the shared state, or later code would follow
  // it to a form that no longer exists.
  picker.reset();
  EXPECT_EQ(state_.Forms.BankList, nullptr);
}

// The picker goes one pixel below the input, shifted sideways into the work area. When it does not
// fit below it goes on the side with more room, and is shortened there if that side is too small
// as well.
TEST_F(BankList, PlaceBelowKeepsThePickerInTheWorkArea) {
  struct Case {
    const char* Name;
    TRect WorkArea;
    TPoint Input;  // the input's top-left corner on the screen; it is 21 high
    TRect Expected;
  };
  // With the input at y 100 the top is 100 + 21 + 1 = 122, and at the right edge the left is 1280
  // - 385 = 895. At y 900 the bottom would be 1053, past 984, so it goes above at 900 - 131 = 769.
  // With a bottom of 250 there are 128 pixels below and 100 above, so it stays below with height
  // 128. Between 40 and 260 with the input at 150 there are 88 below and 110 above, so it goes
  // above with height 110.
  const Case cases[] = {
      {"below the input", {0, 0, 1280, 984}, {100, 100}, RectOfSize(100, 122, 385, 131)},
      {"past the right edge", {0, 0, 1280, 984}, {1000, 100}, RectOfSize(895, 122, 385, 131)},
      {"left of a work area beside a task bar",
       {200, 0, 1280, 984},
       {150, 100},
       RectOfSize(200, 122, 385, 131)},
      {"wider than the work area", {50, 0, 350, 984}, {100, 100}, RectOfSize(50, 122, 300, 131)},
      {"above, with more room there", {0, 0, 1280, 984}, {100, 900}, RectOfSize(100, 769, 385, 131)},
      {"below but shortened, less room above", {0, 0, 1280, 250}, {100, 100}, RectOfSize(100, 122, 385, 128)},
      {"above but cut at a task bar on top", {0, 40, 1280, 260}, {100, 150}, RectOfSize(100, 40, 385, 110)},
      {"on a monitor left of the main one",
       {-1280, 0, 0, 1024},
       {-300, 500},
       RectOfSize(-385, 522, 385, 131)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The work area and the input are set before the placement, which computes the bounds from
    // both.
    ui.SetWorkArea(c.WorkArea);
    owner_->txtBankNo1.SetBounds(c.Input.X, c.Input.Y, 150, 21);
    auto picker = CreateForm<TfrmBankList>(state_);
    picker->PlaceBelow(owner_->txtBankNo1);
    EXPECT_EQ(Bounds(picker->BoundsRect()), Bounds(c.Expected));
    // The list follows the window's size, its columns its width.
    EXPECT_EQ(picker->DBGrid.Width(), c.Expected.Width() - 4);
    // The 22 pixels are the top panel, the strip and the bottom panel: 2 + 17 + 3. A picker cut to
    // 110 leaves the list 88.
    EXPECT_EQ(picker->DBGrid.Height(), c.Expected.Height() - 22);
    int shown = 0;
    for (int i = 0; i < picker->DBGrid.ColumnCount(); ++i)
      if (picker->DBGrid.Column(i).Visible) shown += picker->DBGrid.Column(i).Width;
    EXPECT_EQ(shown, picker->DBGrid.DataAreaWidth());
    // Placing again starts from the design size, not from the last placement's.
    owner_->txtBankNo1.SetBounds(100, 100, 150, 21);
    // The wide work area has room for the full size again, so a picker that was cut to 300 pixels
    // must come back at 385.
    ui.SetWorkArea({0, 0, 1280, 984});
    picker->PlaceBelow(owner_->txtBankNo1);
    EXPECT_EQ(Bounds(picker->BoundsRect()), Bounds(RectOfSize(100, 122, 385, 131)));
  }
}

// The other placements use a form without a frame, where form and screen coordinates agree. Here
// they differ, so the picker lands correctly only if the input's position is converted through the
// client area.
TEST_F(BankList, OpensBelowTheClickedInputOfAFramedForm) {
  FillAccounts(Accounts(), {Bank002});
  owner_->SetBorderStyle(TBorderStyle::Sizeable);
  owner_->SetBounds(30, 40, 800, 600);
  const TPoint input = owner_->txtBankNo1.ClientToScreen({0, 0});
  // The form is at 30 and the input at 100, so 130 would mean that no frame was counted and the
  // test would prove nothing.
  ASSERT_GT(input.X, 130);  // inside the frame
  std::optional<TRect> shownAt;
  Open(owner_->txtBankNo1, TBankListFilter::Ordinary, false, [&](TfrmBankList& picker) {
    // The bounds are copied while the picker is shown, since it must not be used after Open
    // returns. The optional stays empty if the callback did not run.
    shownAt = picker.BoundsRect();
    EXPECT_TRUE(picker.Modal());
    EXPECT_EQ(state_.Forms.BankList, &picker);
    EXPECT_EQ(picker.NotifyForm(), owner_.get());
    EXPECT_EQ(picker.ActiveControl(), &picker.DBGrid);
  });
  ASSERT_TRUE(shownAt.has_value());
  EXPECT_EQ(Bounds(*shownAt), Bounds(RectOfSize(input.X, input.Y + 22, 385, 131)));
}

TEST_F(BankList, EachPageKindListsItsOwnAccountsAndTheFilterStays) {
  // The foreign-exchange account stands between the ordinary ones, so a filter that just cuts off
  // the end of the list would be noticed.
  FillAccounts(Accounts(), {Bank002, Bank999, Bank003});
  std::vector<std::string> ordinary;
  Open(owner_->txtBankNo1, TBankListFilter::Ordinary, false,
       [&](TfrmBankList& picker) { ordinary = Listed(picker); });
  EXPECT_EQ(ordinary, (std::vector<std::string>{"002 6222020012345678", "003 6225880011223344"}));
  // The filter stays on the session's set after the picker has closed, and the next opening
  // replaces it with its own.
  EXPECT_EQ(Accounts().Filter(), "BANKID<>999");
  EXPECT_TRUE(Accounts().Filtered());
  // With a filter on, the count covers the rows that pass it: two of the three.
  EXPECT_EQ(Accounts().RecordCount(), 2);

  std::vector<std::string> exchange;
  Open(owner_->txtBankNo6, TBankListFilter::ForeignExchange, false,
       [&](TfrmBankList& picker) { exchange = Listed(picker); });
  EXPECT_EQ(exchange, (std::vector<std::string>{"999 6222029900001111"}));
  EXPECT_EQ(Accounts().Filter(), "BANKID=999");
  EXPECT_TRUE(Accounts().Filtered());
  // Neither opening chose anything.
  EXPECT_TRUE(owner_->Notices.empty());
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "002");
}

TEST_F(BankList, TheChoiceOnEachPageKindBecomesTheCurrentAccountAndIsNotified) {
  struct Case {
    const char* Name;
    TBankListFilter Filter;
    bool NetBank;
    int Row;  // of the list
    TRow Account;
  };
  // Row is an index into the filtered list. Row 1 of an ordinary page is Bank003, although it is
  // the third record of the set, so a choice that ignored the filter would take Bank999 instead.
  const Case cases[] = {
      {"ordinary page, second row, blank currency", TBankListFilter::Ordinary, false, 1, Bank003},
      {"ordinary page with online banking", TBankListFilter::Ordinary, true, 1, Bank003},
      {"ordinary page, first row", TBankListFilter::Ordinary, true, 0, Bank002},
      {"foreign-exchange page", TBankListFilter::ForeignExchange, false, 0, Bank999},
      {"foreign-exchange page with online banking", TBankListFilter::ForeignExchange, true, 0, Bank999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FillAccounts(Accounts(), {Bank002, Bank999, Bank003});
    // Kept to build the expected account and to restore CurrentBank at the end, so that each case
    // starts with the same old pair.
    const TBankInfo before = state_.Forms.CurrentBank;
    owner_->Notices.clear();
    TEdit& input = c.Filter == TBankListFilter::ForeignExchange ? owner_->txtBankNo6 : owner_->txtBankNo1;
    bool closedByChoice = false;
    Open(input, c.Filter, c.NetBank, [&](TfrmBankList& picker) {
      EXPECT_EQ(picker.NetBank(), c.NetBank);
      DoubleClickRow(picker, c.Row);
      // The result is read inside the callback, while the picker still exists.
      closedByChoice = picker.ModalResult() != mrNone;
    });
    EXPECT_TRUE(closedByChoice);
    const TBankInfo want = Chosen(c.Account, c.NetBank, before);
    ExpectBank(state_.Forms.CurrentBank, want);
    // One notification, sent with the account already in place.
    ASSERT_EQ(owner_->Notices.size(), 1u);
    EXPECT_EQ(owner_->Notices[0].WParam, BankChosenWParam);
    // Pins the number itself besides the constant, so that changing the constant is noticed: the
    // receiving form compares the message's value.
    EXPECT_EQ(owner_->Notices[0].WParam, 99);
    EXPECT_EQ(owner_->Notices[0].LParam, 0);
    // This is the check of the order: the copy taken by the owner's handler already has to hold
    // the whole new account.
    ExpectBank(owner_->Notices[0].Bank, want);
    EXPECT_EQ(state_.Forms.BankList, nullptr);
    state_.Forms.CurrentBank = before;
  }
}

// The account is taken whole or not at all. A currency that does not parse or a missing required
// field must leave each field of CurrentBank alone, send no notification and still close the
// picker.
TEST_F(BankList, AnAccountThatCannotBeReadWholeIsNoChoice) {
  struct Case {
    const char* Name;
    std::vector<std::string> Fields;
    TRow Row;
  };
  const std::vector<std::string> withoutCompId = {"BankID",    "BankName", "CustBankAcctNo",
                                                  "MoneyType", "BankType", "Url"};
  // Both currencies would slip through a careless conversion. Reading a leading number takes "1x"
  // as 1, and 4294967296 is 2 to the power 32, which becomes 0 when cut to 32 bits and would pass
  // as a valid currency.
  const Case cases[] = {
      {"a currency that is no number",
       AccountFields,
       {"005", "南岭银行", "6216610022334455", "1x", "8001", "1", ""}},
      {"a currency past 32 bits",
       AccountFields,
       {"005", "南岭银行", "6216610022334455", "4294967296", "8001", "1", ""}},
      {"no CompId field", withoutCompId, {"005", "南岭银行", "6216610022334455", "0", "1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FillAccounts(Accounts(), {c.Row}, c.Fields);
    const TBankInfo before = state_.Forms.CurrentBank;
    owner_->Notices.clear();
    bool closed = false;
    Open(owner_->txtBankNo1, TBankListFilter::Ordinary, true, [&](TfrmBankList& picker) {
      DoubleClickRow(picker, 0);
      // Closing is checked apart from choosing, since a refused account still ends the picker with
      // a result.
      closed = picker.ModalResult() != mrNone;
    });
    // Not one field of the other account: the page keeps the account it shows.
    ExpectBank(state_.Forms.CurrentBank, before);
    EXPECT_TRUE(owner_->Notices.empty());
    EXPECT_TRUE(closed);
  }
}

// Unlike CompId, the bank type and the Url are optional. They are taken as a pair: if either
// cannot be read both old values stay, while the account itself is chosen and notified.
TEST_F(BankList, OnlineBankingWithoutItsFieldsKeepsTheOldPairAndStillChooses) {
  struct Case {
    const char* Name;
    std::vector<std::string> Fields;
    TRow Row;
  };
  // In the second case the bank type 1 is readable but has no Url beside it, so the old type 3
  // must stay. In the last one the Url is readable and the type is not, and the old Url must stay.
  const Case cases[] = {
      {"no BankType and Url fields",
       {"BankID", "BankName", "CustBankAcctNo", "MoneyType", "CompId"},
       {"005", "南岭银行", "6216610022334455", "2", "8004"}},
      {"no Url field",
       {"BankID", "BankName", "CustBankAcctNo", "MoneyType", "CompId", "BankType"},
       {"005", "南岭银行", "6216610022334455", "2", "8004", "1"}},
      {"a bank type that is no number",
       AccountFields,
       {"005", "南岭银行", "6216610022334455", "2", "8004", "x", "u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FillAccounts(Accounts(), {c.Row}, c.Fields);
    const TBankInfo before = state_.Forms.CurrentBank;
    owner_->Notices.clear();
    Open(owner_->txtBankNo1, TBankListFilter::Ordinary, true,
         [&](TfrmBankList& picker) { DoubleClickRow(picker, 0); });
    // Starting from the old account makes the bank type, the Url and the password expected
    // unchanged; just the five account fields are replaced.
    TBankInfo want = before;
    want.BankID = "005";
    want.BankName = "南岭银行";
    want.CustBankAcctNo = "6216610022334455";
    want.MoneyType = 2;
    want.CompId = "8004";
    ExpectBank(state_.Forms.CurrentBank, want);
    ASSERT_EQ(owner_->Notices.size(), 1u);
    EXPECT_EQ(owner_->Notices[0].WParam, 99);
  }
}

TEST_F(BankList, ADoubleClickOnAnEmptyListLeavesThePickerOpen) {
  FillAccounts(Accounts(), {Bank002, Bank003});  // no foreign-exchange account
  const TBankInfo before = state_.Forms.CurrentBank;
  bool openAfter = false;
  Open(owner_->txtBankNo6, TBankListFilter::ForeignExchange, true, [&](TfrmBankList& picker) {
    EXPECT_TRUE(Listed(picker).empty());
    // No row is clicked first, because the filter leaves none, so the double click has no account
    // to act on.
    ASSERT_TRUE(ui.DoubleClick(picker.DBGrid));
    openAfter = picker.ModalResult() == mrNone && state_.Forms.BankList == &picker;
    // The double click left the picker open, so the callback closes it itself, in the way a click
    // outside does.
    ui.Deactivate(picker);
  });
  EXPECT_TRUE(openAfter);
  EXPECT_TRUE(owner_->Notices.empty());
  ExpectBank(state_.Forms.CurrentBank, before);
}

// The three ways to leave the picker without choosing must each close it and change nothing, even
// after the trader has moved to another row.
TEST_F(BankList, AClickOutsideTheCloseButtonAndEscCloseWithoutAChoice) {
  struct Case {
    const char* Name;
    // The backend is passed in, so the functions of the table need no captures.
    std::function<void(THeadlessBackend&, TfrmBankList&)> Close;
  };
  const Case cases[] = {
      {"a click outside", [](THeadlessBackend& u, TfrmBankList& p) { u.Deactivate(p); }},
      {"the close button", [](THeadlessBackend& u, TfrmBankList& p) { EXPECT_TRUE(u.Click(p.btnClose)); }},
      {"Esc", [](THeadlessBackend& u, TfrmBankList& p) { u.PressKey(p, vk::Escape); }},
  };
  FillAccounts(Accounts(), {Bank002, Bank003});
  const TBankInfo before = state_.Forms.CurrentBank;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool closed = false;
    Open(owner_->txtBankNo1, TBankListFilter::Ordinary, false, [&](TfrmBankList& picker) {
      // The trader moves to another row first, and then thinks better of it.
      const auto cell = picker.DBGrid.CellRect(1, 1);
      ASSERT_TRUE(cell.has_value());
      // Moves the list to row 1, which is not the current account. If the row under the cursor
      // were copied on closing, CurrentBank would change to 003.
      ui.MouseDown(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
      c.Close(ui, picker);
      closed = picker.ModalResult() != mrNone;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(state_.Forms.BankList, nullptr);
  }
  // The notices are not cleared between the cases, so this covers all three closings.
  EXPECT_TRUE(owner_->Notices.empty());
  ExpectBank(state_.Forms.CurrentBank, before);
}

TEST_F(BankList, EveryOpeningMakesANewPickerThatGoesOnceClosed) {
  FillAccounts(Accounts(), {Bank002});
  // Kept just to show that the callback ran. The picker it points to is destroyed later, so the
  // pointer is compared with null and not followed.
  const TfrmBankList* first = nullptr;
  Open(owner_->txtBankNo1, TBankListFilter::Ordinary, false, [&](TfrmBankList& picker) {
    first = &picker;
    EXPECT_EQ(PickersAlive(), 1);
  });
  // The shared pointer is cleared as soon as the picker closes, while the form itself is released
  // by a posted message, which the next line runs.
  EXPECT_EQ(state_.Forms.BankList, nullptr);
  ui.ProcessPosted();
  EXPECT_EQ(PickersAlive(), 0);
  EXPECT_NE(first, nullptr);

  int alive = -1;
  const TfrmBankList* second = nullptr;
  Open(owner_->txtBankNo1, TBankListFilter::Ordinary, false, [&](TfrmBankList& picker) {
    second = &picker;
    alive = PickersAlive();
  });
  // One picker alive during the second opening means that the first was not kept and reused beside
  // a new one.
  EXPECT_EQ(alive, 1);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(ui.ModalShowings(), (std::vector<std::string>{"frmBankList", "frmBankList"}));
}

TEST_F(BankList, TheCaptionStripDragsTheNotifiedForm) {
  FillAccounts(Accounts(), {Bank002});
  Open(owner_->txtBankNo1, TBankListFilter::Ordinary, false, [&](TfrmBankList& picker) {
    // The strip is given the mouse capture by hand, so that the check below can see that starting
    // a drag lets go of it.
    Application().Backend().SetMouseCapture(&picker.Panel5);
    // The right button comes first because the recorded drags add up: the list has to be empty at
    // this point to prove that this press started none.
    ui.MouseDown(picker.Panel5, TMouseButton::Right, 30, 5);
    EXPECT_TRUE(ui.MoveDrags().empty()) << "only the left button drags";
    ui.MouseDown(picker.Panel5, TMouseButton::Left, 30, 5);
    EXPECT_EQ(ui.MouseCapture(), nullptr);
    // The form that moves is the owner that receives the notification, not the picker whose strip
    // was pressed.
    EXPECT_EQ(ui.MoveDrags(), (std::vector<std::string>{"frmOwner"}));
    // Dragging is no choice and no closing.
    EXPECT_EQ(picker.ModalResult(), mrNone);
  });
  EXPECT_TRUE(owner_->Notices.empty());
}

// The accounts as a real login leaves them: A002 of the shipped scenario has two
// ordinary accounts and a foreign-exchange one.
TEST_F(BankList, TheAccountsOfARealLoginSplitByPageKind) {
  middleware::TServerOptions options;
  // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
  // real number is known after Start and is then written into Bank.ini.
  options.Port = 0;
  middleware::TMiddlewareServer sim(middleware::ShippedScenario(), std::move(options));
  sim.Start();
  {
    // Changes the copy of Bank.ini in the test's own home, not the sample. This has to be done
    // before the login, which must reach the simulator at this address.
    TIniFile ini(home_.Path() + "Bank.ini");
    ini.WriteString("system", "Host", "127.0.0.1");
    ini.WriteInteger("system", "Port", sim.Port());
    ini.WriteInteger("system", "ReadTimeOut", 10000);
  }
  {
    TBankLogin login(state_.Session);
    login.Paras.CustTradeID = "A002";
    login.Paras.CustMoneyPwd = "123456";
    // Fatal, since without the reply there are no accounts to list. The server's last message is
    // added to the failure.
    ASSERT_TRUE(login.Execute()) << login.LastMsg;
    // The rows are copied into the session's set because the login object with its own set ends
    // with this block.
    Accounts().CopyFrom(login.DataSet);
  }
  // The picker works on the copied accounts, so the connection is not needed for the rest of the
  // test.
  state_.Session.SharedClient.Disconnect();

  std::vector<std::string> ordinary;
  Open(owner_->txtBankNo1, TBankListFilter::Ordinary, true, [&](TfrmBankList& picker) {
    ordinary = Listed(picker);
    DoubleClickRow(picker, 1);
  });
  // These come from the shipped scenario in the order of its reply, so row 1, chosen above, is
  // account 005.
  EXPECT_EQ(ordinary, (std::vector<std::string>{"003 6225880011223344", "005 6216610022334455"}));
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "005");
  EXPECT_EQ(state_.Forms.CurrentBank.BankName, "南岭银行");
  EXPECT_EQ(state_.Forms.CurrentBank.CustBankAcctNo, "6216610022334455");
  EXPECT_EQ(state_.Forms.CurrentBank.BankType, 1);
  // With online banking on, the pair from the reply replaces the old type 3 and the old Url.
  EXPECT_EQ(state_.Forms.CurrentBank.Url, "http://127.0.0.1:8080/ebank/005/transfer.do");

  std::vector<std::string> exchange;
  std::string currency;
  Open(owner_->txtBankNo6, TBankListFilter::ForeignExchange, false, [&](TfrmBankList& picker) {
    exchange = Listed(picker);
    currency = picker.DBGrid.CellDisplayText(3, 0);
    DoubleClickRow(picker, 0);
  });
  EXPECT_EQ(exchange, (std::vector<std::string>{"999 6222029900001111"}));
  EXPECT_EQ(currency, "1.美元");
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "999");
  // The currency changes with the account even though online banking is off this time, as it
  // belongs to the fields that each choice copies.
  EXPECT_EQ(state_.Forms.CurrentBank.MoneyType, 1);
  // Without online banking the pair stays as the ordinary choice left it.
  EXPECT_EQ(state_.Forms.CurrentBank.BankType, 1);
  // The password set by the fixture has to survive both choices.
  EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "135790");
  // One notice for each of the two choices. The second must already carry the foreign-exchange
  // account.
  ASSERT_EQ(owner_->Notices.size(), 2u);
  EXPECT_EQ(owner_->Notices[1].Bank.CustBankAcctNo, "6222029900001111");
}

}  // namespace
}  // namespace vantrel
