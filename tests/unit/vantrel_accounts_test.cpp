// The funds form's accounts page by page, driven headless against the simulator with
// trader A002 (accounts 003, 005 and the exchange account 999): each page's password
// input and permissions follow the account in that page's own inputs, whatever was
// picked last on another page, and exactly one of a page's bank password panel and its
// funds password input shows after every kind change, direction change and account change.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/bank_list.h"
#include "forms/vantrel_form.h"
#include "ui/headless.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {


class VantrelAccounts : public VantrelForm {
 protected:
  VantrelAccounts() {
    WriteSampleIni([](std::string t) { return Replaced(std::move(t), "NetBank=0", "NetBank=1"); });
    // Settlement at 999 asks the bank password; 003 allows UnionPay out.
    StartSimulator([](std::string t) {
      t = Replaced(std::move(t), "PASSWORD=\n90008=0", "PASSWORD=90009\n90008=0");
      return Replaced(std::move(t), "UNIONPAYIN=0\nUNIONPAYOUT=1", "UNIONPAYIN=0\nUNIONPAYOUT=0");
    });
    // Every question is answered No and kept.
    ui.SetMessageBoxResponder([this](const THeadlessBackend::TMessageBoxCall& call) {
      if ((call.Flags & 0x0F) != 4) return IdOk;
      questions_.push_back(call.Text);
      return IdNo;
    });
  }

  // The page's bank account input, whose edit button opens the picker.
  static TEdit& BankInput(TfrmVantrel& f, int page) {
    TEdit* const inputs[] = {&f.txtBankNo1, &f.txtBankNo2, nullptr, &f.txtBankNo3,
                             &f.txtBankNo5, &f.txtBankNo6, nullptr, &f.txtBankNo8};
    return *inputs[page];
  }

  // On `page`, the account `bankId` chosen in the picker as the trader does: a click on
  // its row, then a double click.
  void Pick(TfrmVantrel& f, int page, const std::string& bankId) {
    ui.SelectPage(f.PageControl, page);
    PickAccount(BankInput(f, page), [&] {
      TRecordSet& accounts = state_.Session.SessionDataSet;
      int row = 0;
      for (accounts.First(); !accounts.Eof(); accounts.Next(), ++row)
        if (accounts.FieldByName("BankID").AsString() == bankId) break;
      EXPECT_FALSE(accounts.Eof()) << bankId;
      return row;
    });
    ASSERT_EQ(state_.Forms.CurrentBank.BankID, bankId);
  }

  // The direction on page 0, or the kind on page 5, chosen in its list.
  void Direction(TfrmVantrel& f, int item) {
    ui.SelectPage(f.PageControl, 0);
    ui.SelectItem(f.txtIO1, item);
  }
  void Kind(TfrmVantrel& f, int item) {
    ui.SelectPage(f.PageControl, 5);
    ui.SelectItem(f.txtRate6, item);
  }

  // On each page exactly one of its bank password panel and its funds password input
  // (with label and marker) shows.
  static void ExpectOnePasswordInputPerPage(TfrmVantrel& f) {
    const struct {
      TPanel* Panel;
      std::vector<TControl*> FundsPassword;
    } pages[] = {
        {&f.PanBankPwdMask1, {&f.txtMoneyPass1, &f.RzLabel59, &f.lblBankPassFlag30}},
        {&f.PanBankPwdMask4, {&f.txtMoneyPass3, &f.RzLabel18, &f.RzLabel60}},
        {&f.PanBankPwdMask5, {&f.txtMoneyPass5, &f.RzLabel1, &f.lblBankPassFlag01}},
        {&f.PanBankPwdMask6, {&f.txtMoneyPass6, &f.RzLabel48, &f.RzLabel49}},
    };
    for (const auto& page : pages)
      for (TControl* control : page.FundsPassword)
        EXPECT_NE(page.Panel->Visible(), control->Visible()) << page.Panel->Name() << " " << control->Name();
  }

  void TypeInto(TfrmVantrel& f, TEdit& edit, const std::string& text) {
    ASSERT_TRUE(ui.Focus(edit)) << edit.Name();
    ui.TypeText(f, text);
  }

  std::vector<std::string> questions_;
};

TEST_F(VantrelAccounts, PageZeroFollowsItsOwnAccountWhateverAnotherPagePicked) {
  using TStep = std::function<void(TfrmVantrel&)>;
  const auto pick = [this](int page, std::string bankId) -> TStep {
    return [this, page, bankId](TfrmVantrel& f) { Pick(f, page, bankId); };
  };
  const auto direction = [this](int item) -> TStep {
    return [this, item](TfrmVantrel& f) { Direction(f, item); };
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Walk;
    // Page 0 afterwards.
    bool BankPanel;
    bool TransferEnabled;
    bool UnionPayShown;
    const char* UnionPayCaption;
    // A transfer in of 100.00 pressed: the bank of its commission query and the
    // confirmation's commission line (empty: not pressed).
    const char* CommissionBank;
    const char* CommissionLine;
  };
  // 003: BankType 0, bank password for 50006, commission in 0; UnionPay in and out.
  // 005: BankType 1 (online transfer in only), bank password for 50006, 50015, 50017,
  // commission in 2 per mille at least 0; no UnionPay.
  const TCase cases[] = {
      {"a pick on page 3 leaves the commission of page 0's account",
       {pick(0, "003"), direction(1), pick(3, "005")},
       false,
       true,
       true,
       "银联入金",
       "003",
       "手续费 : 0.00"},
      {"a pick on page 5 leaves page 0's bank password panel",
       {pick(0, "003"), direction(0), pick(5, "999"), direction(1), direction(0)},
       true,
       true,
       true,
       "银联出金",
       "",
       ""},
      {"the online-bank kind of page 0's account disables the transfer in at once",
       {direction(1), pick(0, "005")},
       false,
       false,
       false,
       "银联入金",
       "",
       ""},
      {"the online-bank kind of another page's account does not enable it",
       {direction(1), pick(0, "005"), pick(3, "003"), direction(0), direction(1)},
       false,
       false,
       false,
       "银联入金",
       "",
       ""},
      {"UnionPay out follows the account picked on page 0",
       {pick(0, "003"), direction(0)},
       true,
       true,
       true,
       "银联出金",
       "",
       ""},
      {"and goes with the next account picked there",
       {pick(0, "003"), pick(0, "005"), direction(0)},
       true,
       true,
       false,
       "银联出金",
       "",
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    questions_.clear();
    Open("A002", [&](TfrmVantrel& f) {
      for (const TStep& step : c.Walk) {
        step(f);
        ExpectOnePasswordInputPerPage(f);
      }
      ui.SelectPage(f.PageControl, 0);
      EXPECT_EQ(f.PanBankPwdMask1.Visible(), c.BankPanel);
      EXPECT_EQ(f.btnOk1.Enabled(), c.TransferEnabled);
      EXPECT_EQ(f.btnHttp.Enabled(), !c.TransferEnabled);
      EXPECT_EQ(f.btn_UnionPayIn.Visible(), c.UnionPayShown);
      EXPECT_EQ(f.btn_UnionPayIn.Caption(), c.UnionPayCaption);
      if (std::string(c.CommissionBank).empty()) return;
      TypeInto(f, f.txtMoneyPass1, "123456");
      TypeInto(f, f.txtMoney1, "100");
      ASSERT_TRUE(ui.Click(f.btnOk1));
      EXPECT_EQ(f.QueryIOCommValue->BankID, c.CommissionBank);
      ASSERT_EQ(questions_.size(), 1u);
      EXPECT_NE(questions_[0].find(c.CommissionLine), std::string::npos) << questions_[0];
      EXPECT_NE(questions_[0].find("(" + std::string(c.CommissionBank) + ")"), std::string::npos)
          << questions_[0];
    });
  }
}

TEST_F(VantrelAccounts, TheFundsPasswordInputComesBackWhenTheExchangeKindDropsThePanel) {
  const auto before = sim_->Market().Trader("A002").value();
  Open("A002", [&](TfrmVantrel& f) {
    // Settlement, then the exchange account (its settlement asks the bank password).
    Kind(f, 1);
    ExpectOnePasswordInputPerPage(f);
    Pick(f, 5, "999");
    EXPECT_TRUE(f.PanBankPwdMask6.Visible());
    ExpectOnePasswordInputPerPage(f);
    // A purchase asks the funds password: its input is there to type into.
    Kind(f, 0);
    EXPECT_FALSE(f.PanBankPwdMask6.Visible());
    ExpectOnePasswordInputPerPage(f);
    TypeInto(f, f.txtMoneyPass6, "123456");
    TypeInto(f, f.txtMoney6, "100");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk6));
    EXPECT_FALSE(AnyBoxContains("请输入正确的客户资金密码!"));
    EXPECT_TRUE(AnyBoxContains("成功"));
    Kind(f, 1);
    EXPECT_TRUE(f.PanBankPwdMask6.Visible());
    ExpectOnePasswordInputPerPage(f);
  });
  const auto after = sim_->Market().Trader("A002").value();
  ASSERT_EQ(after.Exchanges.size(), before.Exchanges.size() + 1);
  EXPECT_EQ(after.Exchanges.back().TradeType, "0");
  EXPECT_EQ(after.Exchanges.back().ChangeMoney, 10000);
}

TEST_F(VantrelAccounts, EveryAccountChangeShowsOnePasswordInputOnEachPage) {
  Open("A002", [&](TfrmVantrel& f) {
    const struct {
      int Page;
      const char* BankId;
      TPanel* Panel;
      bool Shown;
    } picks[] = {
        {3, "005", &f.PanBankPwdMask4, true},  {3, "003", &f.PanBankPwdMask4, false},
        {4, "005", &f.PanBankPwdMask5, true},  {4, "003", &f.PanBankPwdMask5, false},
        {5, "999", &f.PanBankPwdMask6, false},  // a purchase
        {0, "005", &f.PanBankPwdMask1, false},  // a transfer in
    };
    Kind(f, 0);
    Direction(f, 1);
    for (const auto& p : picks) {
      SCOPED_TRACE(std::to_string(p.Page) + " " + p.BankId);
      Pick(f, p.Page, p.BankId);
      EXPECT_EQ(p.Panel->Visible(), p.Shown);
      ExpectOnePasswordInputPerPage(f);
    }
  });
}

}  // namespace
}  // namespace vantrel
