// The query pages of the funds form against the simulator in-process: the required
// inputs in their order, each query's reply in its grid, the clearing after a query, the
// direction filter of the details grid kept through a refill, and the state look-up of a
// details row.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/vantrel_form.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

constexpr const char* AccountMissing = "请选择正确的银行账号!";
constexpr const char* BankPassMissing = "请输入正确的客户银行密码!";
constexpr const char* MoneyPassMissing = "请输入正确的客户资金密码!";

class VantrelQueries : public VantrelForm {
 protected:
  // Types `text` into a password input as the trader does (through the key filter).
  void TypePassword(TfrmVantrel& f, TEdit& input, const std::string& text) {
    input.SetText("");
    ASSERT_TRUE(ui.Focus(input));
    ui.TypeText(f, text);
  }

  // The values of one field over the rows that the grid's record set shows.
  static std::vector<std::string> Column(TDBGrid& grid, const std::string& field) {
    std::vector<std::string> values;
    TRecordSet* set = grid.DataSet();
    if (set == nullptr || !set->Active()) return values;
    const int index = set->FieldIndex(field);
    EXPECT_GE(index, 0) << field;
    if (index < 0) return values;
    for (int row = 0; row < set->RecordCount(); ++row) values.emplace_back(set->CellText(row, index));
    return values;
  }

  static std::string Cell(TDBGrid& grid, const std::string& field) {
    const std::vector<std::string> values = Column(grid, field);
    EXPECT_EQ(values.size(), 1u) << field;
    return values.empty() ? std::string() : values[0];
  }
};

// Each case: the page, what to set up there, the button, the message and where the focus goes.
TEST_F(VantrelQueries, RequiredInputsAreCheckedInOrderAndNothingIsSent) {
  struct TCase {
    const char* Name;
    int Page;
    std::function<void(TfrmVantrel&)> SetUp;
    const char* Button;
    const char* Message;
    const char* Focus;
  };
  const auto blank = [](std::initializer_list<const char*> names) {
    return [names = std::vector<const char*>(names)](TfrmVantrel& f) {
      for (const char* name : names) f.Find<TControl>(name)->SetText("  ");
    };
  };
  const TCase cases[] = {
      {"details without market account", 1, blank({"txtTradeNo2", "txtBankNo2"}), "btnOk2", AccountMissing,
       "txtTradeNo2"},
      {"custody: bank account first", 3, blank({"txtBankNo3", "txtTradeNo3"}), "btnOk3", AccountMissing,
       "txtBankNo3"},
      {"custody: market account", 3, blank({"txtTradeNo3"}), "btnOk3", AccountMissing, "txtTradeNo3"},
      {"custody: bank password on its panel", 3, [](TfrmVantrel& f) { f.PanBankPwdMask4.SetVisible(true); },
       "btnOk3", BankPassMissing, "txtBankPass3"},
      {"bank funds: bank account first", 4, blank({"txtBankNo5", "txtTradeNo5"}), "btnOK5", AccountMissing,
       "txtBankNo5"},
      {"bank funds: market account", 4, blank({"txtTradeNo5"}), "btnOK5", AccountMissing, "txtTradeNo5"},
      {"bank funds: funds password without the panel", 4, blank({"txtMoneyPass5"}), "btnOK5",
       MoneyPassMissing, "txtMoneyPass5"},
      {"bank funds: bank password with the panel", 4,
       [](TfrmVantrel& f) { f.PanBankPwdMask5.SetVisible(true); }, "btnOK5", BankPassMissing, "txtBankPass5"},
      {"exchange details without market account", 5, blank({"txtTradeNo6"}), "btnFind6", AccountMissing,
       "txtTradeNo6"},
      {"market funds: market account first", 6, blank({"txtTradeNo7", "txtMoneyPass7"}), "BitBtn1",
       AccountMissing, "txtTradeNo7"},
      {"market funds: funds password", 6, blank({"txtMoneyPass7"}), "BitBtn1", MoneyPassMissing,
       "txtMoneyPass7"},
  };
  Open("A001", [&](TfrmVantrel& f) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      ui.SelectPage(f.PageControl, c.Page);
      c.SetUp(f);
      TDBGrid& grid = f.GridOfPage(c.Page);
      TDataSource* const boundBefore = grid.DataSource();
      const std::string logBefore = f.RichLogs.PlainText();
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(*f.Find<TButton>(c.Button)));
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].Text, c.Message);
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
      EXPECT_EQ(f.ActiveControl(), f.Find<TControl>(c.Focus));
      // Nothing was sent: no reply arrived, no failure was logged, the grid is as it was.
      for (TBankTransfer* query : std::initializer_list<TBankTransfer*>{
               f.QueryTransferMore.get(), f.QueryBankMoney.get(), f.QueryCardMoeny.get(),
               f.QueryRateMore.get(), f.QueryMarketMoney.get(), f.InMoneyApplyQuery.get()})
        EXPECT_FALSE(query->DataSet.Active());
      EXPECT_EQ(f.RichLogs.PlainText(), logBefore);
      EXPECT_EQ(grid.DataSource(), boundBefore);
      // Back to the account as the start-up filled it for the next case.
      f.PanBankPwdMask4.SetVisible(false);
      f.PanBankPwdMask5.SetVisible(false);
      f.SetTradeNo("A001");
      for (TEdit* bankNo : {&f.txtBankNo2, &f.txtBankNo3, &f.txtBankNo5}) bankNo->SetText("6222020012345678");
    }
  });
}

TEST_F(VantrelQueries, TransferDetailsShowTheTradersHistoryAndClearTheMemo) {
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 1);
    // No bank account needed: the middleware answers for all of the trader's accounts.
    f.txtBankNo2.SetText("");
    f.txtMemo2.SetText("备注");
    ASSERT_TRUE(ui.Click(f.btnOk2));
    EXPECT_EQ(f.DBMoreGrid.DataSource(), &f.QueryTransferMore->DataSource);
    EXPECT_EQ(Column(f.DBMoreGrid, "CompWaterID"),
              (std::vector<std::string>{"2024012900000101", "2024013000000117"}));
    EXPECT_EQ(Column(f.DBMoreGrid, "TradeType"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(f.QueryTransferMore->CustBankAcctNo, "");
    EXPECT_EQ(f.QueryTransferMore->BankID, "002");
    EXPECT_EQ(f.txtMemo2.Text(), "");
    EXPECT_EQ(f.ActiveControl(), &f.txtBankNo2);
    // The grid keeps the formatter's columns.
    EXPECT_GT(f.DBMoreGrid.ColumnCount(), 0);
  });
}

TEST_F(VantrelQueries, BalancesShowInTheirGridsAndTheirPagesAreCleared) {
  Open("A001", [&](TfrmVantrel& f) {
    // Custody balance on a past day: only the accounts are required; the funds password
    // typed there is not needed and is emptied.
    ui.SelectPage(f.PageControl, 3);
    f.txtDate.SetDateTime(LocalDateTime{2024, 1, 29});
    TypePassword(f, f.txtMoneyPass3, "123456");
    f.txtMemo3.SetText("监管");
    ASSERT_TRUE(ui.Click(f.btnOk3));
    EXPECT_EQ(f.DBMoneyGrid.DataSource(), &f.QueryBankMoney->DataSource);
    EXPECT_EQ(f.QueryBankMoney->QueryDate, "20240129");
    EXPECT_EQ(f.QueryBankMoney->CustMoneyPwd, "123456");
    EXPECT_EQ(Cell(f.DBMoneyGrid, "CustBankAcctNo"), "6222020012345678");
    EXPECT_EQ(Cell(f.DBMoneyGrid, "InMoney"), "20000.00");
    EXPECT_EQ(Cell(f.DBMoneyGrid, "CurBalance"), "105000.00");
    EXPECT_EQ(f.txtMoneyPass3.Text(), "");
    EXPECT_EQ(f.txtMemo3.Text(), "");

    // Bank funds balance with the funds password.
    ui.SelectPage(f.PageControl, 4);
    TypePassword(f, f.txtMoneyPass5, "123456");
    ASSERT_TRUE(ui.Click(f.btnOK5));
    EXPECT_EQ(f.DBCardMoneyGrid.DataSource(), &f.QueryCardMoeny->DataSource);
    EXPECT_EQ(Cell(f.DBCardMoneyGrid, "CardBalance"), "50000.00");
    EXPECT_EQ(f.txtMoneyPass5.Text(), "");

    // Market funds.
    ui.SelectPage(f.PageControl, 6);
    TypePassword(f, f.txtMoneyPass7, "123456");
    ASSERT_TRUE(ui.Click(f.BitBtn1));
    EXPECT_EQ(f.DBMarketGrid.DataSource(), &f.QueryMarketMoney->DataSource);
    EXPECT_EQ(f.QueryMarketMoney->BankID, "002");
    EXPECT_EQ(Cell(f.DBMarketGrid, "CurBalance"), "100000.00");
    EXPECT_EQ(f.txtMoneyPass7.Text(), "");

    // Each grid still shows its own reply.
    EXPECT_EQ(Cell(f.DBMoneyGrid, "CurBalance"), "105000.00");
  });
}

TEST_F(VantrelQueries, ExchangeDetailsAndApplicationsShowInTheirGrids) {
  Open("A002", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 5);
    TypePassword(f, f.txtMoneyPass6, "123456");
    f.txtMoney6.SetText("10.00");
    ASSERT_TRUE(ui.Click(f.btnFind6));
    EXPECT_EQ(f.DBRateMoreGrid.DataSource(), &f.QueryRateMore->DataSource);
    EXPECT_EQ(Column(f.DBRateMoreGrid, "CompWaterID"), (std::vector<std::string>{"2024012600000088"}));
    EXPECT_EQ(f.QueryRateMore->CustMoneyPwd, "123456");
    EXPECT_EQ(f.txtMoneyPass6.Text(), "");
    EXPECT_EQ(f.txtMoney6.Text(), "");

    // The application query needs nothing and leaves the page as it is.
    ui.SelectPage(f.PageControl, 7);
    f.edtRelName.SetText("王五");
    ASSERT_TRUE(ui.Click(f.BitBtn3));
    EXPECT_EQ(f.DBInMoreGrid.DataSource(), &f.InMoneyApplyQuery->DataSource);
    ASSERT_NE(f.DBInMoreGrid.DataSet(), nullptr);
    EXPECT_GE(f.DBInMoreGrid.DataSet()->RecordCount(), 1);
    EXPECT_EQ(f.edtRelName.Text(), "王五");
  });
}

TEST_F(VantrelQueries, MarketFundsAfterAWrongPasswordClearThePageAndKeepThePreviousReply) {
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 6);
    TypePassword(f, f.txtMoneyPass7, "123456");
    ASSERT_TRUE(ui.Click(f.BitBtn1));
    ASSERT_EQ(Cell(f.DBMarketGrid, "CurBalance"), "100000.00");
    const std::string logBefore = f.RichLogs.PlainText();

    TypePassword(f, f.txtMoneyPass7, "999999");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.BitBtn1));
    // The failure is logged and told; the password goes anyway.
    EXPECT_NE(f.RichLogs.PlainText(), logBefore);
    EXPECT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(f.txtMoneyPass7.Text(), "");
    EXPECT_EQ(f.DBMarketGrid.DataSource(), &f.QueryMarketMoney->DataSource);
    EXPECT_EQ(Cell(f.DBMarketGrid, "CurBalance"), "100000.00");
  });
}

TEST_F(VantrelQueries, AFailedDetailsQueryLeavesThePageAndTheGrid) {
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 1);
    TDataSource* const boundBefore = f.DBMoreGrid.DataSource();
    f.txtBankNo2.SetText("6200000000000000");  // not the trader's account
    f.txtMemo2.SetText("备注");
    ASSERT_TRUE(ui.Click(f.btnOk2));
    EXPECT_FALSE(f.QueryTransferMore->DataSet.Active());
    EXPECT_EQ(f.txtMemo2.Text(), "备注");
    EXPECT_EQ(f.DBMoreGrid.DataSource(), boundBefore);
  });
}

TEST_F(VantrelQueries, TheDirectionFilterStaysThroughARefill) {
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 1);
    // A tab chosen before the first query filters the formatter's empty rows only.
    f.RTBIOKind.SetTabIndex(1);
    ASSERT_TRUE(ui.Click(f.btnOk2));
    EXPECT_EQ(Column(f.DBMoreGrid, "TradeType"), (std::vector<std::string>{"1", "0"}));

    f.RTBIOKind.SetTabIndex(2);
    EXPECT_EQ(Column(f.DBMoreGrid, "CompWaterID"), (std::vector<std::string>{"2024013000000117"}));
    f.RTBIOKind.SetTabIndex(1);
    EXPECT_EQ(Column(f.DBMoreGrid, "CompWaterID"), (std::vector<std::string>{"2024012900000101"}));
    // A new details query keeps the chosen direction.
    ASSERT_TRUE(ui.Click(f.btnOk2));
    EXPECT_EQ(Column(f.DBMoreGrid, "CompWaterID"), (std::vector<std::string>{"2024012900000101"}));
    EXPECT_EQ(f.RTBIOKind.TabIndex(), 1);
    f.RTBIOKind.SetTabIndex(0);
    EXPECT_EQ(Column(f.DBMoreGrid, "TradeType"), (std::vector<std::string>{"1", "0"}));
  });
}

TEST_F(VantrelQueries, TheStateOfADetailsRowShowsItsName) {
  struct TCase {
    const char* Name;
    std::function<std::string(std::string)> Edit;
    const char* State;
  };
  const TCase cases[] = {
      {"a known state", nullptr, "成功"},
      {"a code missing from the section",
       [](std::string t) { return Replaced(std::move(t), "0=成功", "7=成功"); }, "未知"},
      {"no section", [](std::string t) { return Replaced(std::move(t), "[WaterState]", "[WaterStates]"); },
       "未知"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteSampleIni(c.Edit);
    Open("A001", [&](TfrmVantrel& f) {
      ui.SelectPage(f.PageControl, 1);
      ui.ClearMessageBoxes();
      // Before any details query the grid shows no rows: nothing happens.
      ASSERT_TRUE(ui.DoubleClick(f.DBMoreGrid));
      EXPECT_TRUE(ui.MessageBoxes().empty());

      ASSERT_TRUE(ui.Click(f.btnOk2));
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.DoubleClick(f.DBMoreGrid));
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].Text,
                std::string("银行流水号：00220240129000031 \r\n\r流水状态  ：") + c.State);
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
      EXPECT_EQ(f.QueryVantrelState->CompWaterID, "2024012900000101");
      EXPECT_EQ(f.QueryVantrelState->TradeType, "1");
      EXPECT_EQ(f.QueryVantrelState->CustBankAcctNo, "6222020012345678");
    });
  }
}

TEST_F(VantrelQueries, ThePopupItemLooksUpTheCurrentRowOnlyWithThePermission) {
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 1);
    ASSERT_TRUE(ui.Click(f.btnOk2));
    TMenuItem* item = nullptr;
    for (TMenuItem* candidate : f.MoreGridFormat->GridPopupMenu().Items())
      if (candidate->Name() == "TBItem1") item = candidate;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());
    f.DBMoreGrid.DataSet()->SetRecNo(2);
    ui.ClearMessageBoxes();
    ui.ChooseMenuItem(*item);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Text, "银行流水号：00220240130000044 \r\n\r流水状态  ：成功");
    EXPECT_EQ(f.QueryVantrelState->TradeType, "0");

    f.State.Forms.Permissions.StateQuery = false;
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.DoubleClick(f.DBMoreGrid));
    EXPECT_TRUE(ui.MessageBoxes().empty());
  });
}

}  // namespace
}  // namespace vantrel
