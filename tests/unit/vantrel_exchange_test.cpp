// The foreign-exchange page of the funds form, driven headless against the simulator
// in-process: trader A002's exchange account 999 (bank password 778899), whose bank here
// asks the bank password for settlement only, so one form shows both password cases.
// The checks and their order, purchases and settlements moving the simulator's balances
// at its rate, and an exchange whose reply is cut after booking.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/money.h"
#include "common/text.h"
#include "forms/bank_list.h"
#include "forms/vantrel_form.h"
#include "ui/headless.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

using middleware::TFault;
using middleware::TSimExchange;
using middleware::TSimTrader;

constexpr const char* ExchangeAccount = "6222029900001111";
constexpr int IdYes = 6;

class VantrelExchange : public VantrelForm {
 protected:
  // The shipped scenario with settlement at bank 999 asking the bank password, and the
  // fault of `options` (none by default).
  void StartExchangeSimulator(TServerOptions options = {}) {
    const std::string text = Replaced(std::string(middleware::ShippedScenarioText()), "PASSWORD=\n90008=0",
                                      "PASSWORD=90009\n90008=0");
    options.Port = 0;
    sim_ = std::make_unique<TMiddlewareServer>(middleware::ParseScenario(text + ExtraScenario, "test"),
                                               std::move(options));
    sim_->Start();
  }

  TSimTrader A002() const { return sim_->Market().Trader("A002").value(); }

  static const middleware::TSimAccount& Account999(const TSimTrader& trader) {
    for (const auto& account : trader.Accounts)
      if (account.BankID == "999") return account;
    throw std::logic_error("A002 has no exchange account");
  }

  // Page 5 with the exchange account chosen through the picker, as the trader does.
  void ChooseExchangeAccount(TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 5);
    PickAccount(f.txtBankNo6, 0);
    ASSERT_EQ(f.txtBankNo6.Text(), ExchangeAccount);
    ASSERT_EQ(f.txtBankID6.Text(), "999");
  }

  // A password typed key by key (so it is held masked); empty leaves the input empty.
  void TypePassword(TfrmVantrel& f, TEdit& input, const std::string& typed) {
    ui.SetText(input, "");
    if (typed.empty() || !input.Visible()) return;
    ASSERT_TRUE(ui.Focus(input));
    ui.TypeText(f, typed);
  }

  // The page's inputs for one press: kind (0 purchase, 1 settlement), amount as pasted,
  // funds password, bank password, memo.
  void Fill(TfrmVantrel& f, int kind, const std::string& amount, const std::string& moneyPass,
            const std::string& bankPass, const std::string& memo = "") {
    ui.SelectItem(f.txtRate6, kind);
    TypePassword(f, f.txtMoneyPass6, moneyPass);
    TypePassword(f, f.txtBankPass6, bankPass);
    ui.SetText(f.txtMoney6, amount);
    ui.SetText(f.txtMemo6, memo);
  }

  // Answers every box: OK for information, `yesNo` for a question.
  void AnswerQuestionsWith(int yesNo) {
    ui.SetMessageBoxResponder([yesNo](const THeadlessBackend::TMessageBoxCall& call) {
      return (call.Flags & 0x0F) == 4 ? yesNo : IdOk;
    });
  }

  std::vector<THeadlessBackend::TMessageBoxCall> Questions() const {
    std::vector<THeadlessBackend::TMessageBoxCall> found;
    for (const auto& box : ui.MessageBoxes())
      if ((box.Flags & 0x0F) == 4) found.push_back(box);
    return found;
  }

  static void ExpectPageCleared(TfrmVantrel& f) {
    EXPECT_EQ(f.txtMoney6.Text(), "");
    EXPECT_EQ(f.txtMoneyPass6.Text(), "");
    EXPECT_EQ(f.txtBankPass6.Text(), "");
    EXPECT_EQ(f.txtMemo6.Text(), "");
  }
};

TEST_F(VantrelExchange, TheKindNamesTheButtonAndDecidesTheBankPasswordPanel) {
  StartExchangeSimulator();
  Open("A002", [&](TfrmVantrel& f) {
    ChooseExchangeAccount(f);
    ui.SelectItem(f.txtRate6, 1);
    EXPECT_EQ(f.btnOk6.Caption(), "1.结汇");
    EXPECT_TRUE(f.PanBankPwdMask6.Visible());
    ui.SelectItem(f.txtRate6, 0);
    EXPECT_EQ(f.btnOk6.Caption(), "0.购汇");
    EXPECT_FALSE(f.PanBankPwdMask6.Visible());
  });
}

TEST_F(VantrelExchange, EachFailedCheckTellsFocusesAndSendsNothing) {
  StartExchangeSimulator();
  struct TCase {
    const char* Name;
    int Kind;
    const char* Amount;
    const char* MoneyPass;
    const char* BankPass;
    const char* Message;
    const char* Focus;
    std::function<void(TfrmVantrel&)> Spoil;  // what else is wrong, after filling
  };
  const auto noBankAccount = [](TfrmVantrel& f) { f.txtBankNo6.SetText(""); };
  const auto noMarketAccount = [](TfrmVantrel& f) { f.txtTradeNo6.SetText(""); };
  const TCase cases[] = {
      {"no bank account", 0, "100", "123456", "", "请选择正确的银行账号!", "txtBankNo6", noBankAccount},
      {"no market account", 0, "100", "123456", "", "请选择正确的银行账号!", "txtTradeNo6", noMarketAccount},
      {"no funds password", 0, "100", "", "", "请输入正确的客户资金密码!", "txtMoneyPass6", nullptr},
      {"funds password before amount", 0, "0", "", "", "请输入正确的客户资金密码!", "txtMoneyPass6", nullptr},
      {"zero", 0, "0", "123456", "", "划转金额不能小于或等于零!", "txtMoney6", nullptr},
      {"empty amount", 0, "", "123456", "", "划转金额不能小于或等于零!", "txtMoney6", nullptr},
      {"negative", 0, "-5", "123456", "", "划转金额不能小于或等于零!", "txtMoney6", nullptr},
      {"below a fen", 0, "0.004", "123456", "", "金额格式不正确，最多两位小数!", "txtMoney6", nullptr},
      {"half a fen", 0, "0.005", "123456", "", "金额格式不正确，最多两位小数!", "txtMoney6", nullptr},
      {"three decimals", 0, "1.234", "123456", "", "金额格式不正确，最多两位小数!", "txtMoney6", nullptr},
      {"no number", 0, "abc", "123456", "", "金额格式不正确，最多两位小数!", "txtMoney6", nullptr},
      {"no bank password", 1, "100", "", "", "请输入正确的客户银行密码!", "txtBankPass6", nullptr},
      {"amount before bank password", 1, "0", "", "", "划转金额不能小于或等于零!", "txtMoney6", nullptr},
  };
  Open("A002", [&](TfrmVantrel& f) {
    ChooseExchangeAccount(f);
    const std::size_t booked = A002().Exchanges.size();
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      f.txtBankNo6.SetText(ExchangeAccount);
      f.txtTradeNo6.SetText("A002");
      Fill(f, c.Kind, c.Amount, c.MoneyPass, c.BankPass, "备注");
      if (c.Spoil) c.Spoil(f);
      const std::string moneyPass = f.txtMoneyPass6.Text();
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(f.btnOk6));
      ExpectOneRefusal(f, c.Message, c.Focus);
      // Nothing sent, nothing cleared (the amount as the display format writes it when
      // the focus left it; entering it with no positive value empties it).
      EXPECT_EQ(A002().Exchanges.size(), booked);
      if (std::string(c.Focus) != "txtMoney6" || YuanToFen(c.Amount).value_or(0) > 0) {
        EXPECT_EQ(YuanToFen(f.txtMoney6.Text()), YuanToFen(c.Amount)) << f.txtMoney6.Text();
      }
      EXPECT_EQ(f.txtMoneyPass6.Text(), moneyPass);
      EXPECT_EQ(f.txtMemo6.Text(), "备注");
    }
  });
}

TEST_F(VantrelExchange, WithoutAKindTheExchangeIsRefusedAndNothingIsSent) {
  // Bank.ini gives the kind list no items, so neither purchase nor settlement is chosen.
  WriteSampleIni([](std::string t) {
    return Replaced(std::move(t), "[frmVantreltxtRate6]", "[frmVantreltxtRate6-none]");
  });
  StartExchangeSimulator();
  const TSimTrader before = A002();
  Open("A002", [&](TfrmVantrel& f) {
    ChooseExchangeAccount(f);
    ASSERT_EQ(f.txtRate6.ItemIndex(), -1);
    ASSERT_TRUE(f.txtMoneyPass6.Visible());
    TypePassword(f, f.txtMoneyPass6, "123456");
    ASSERT_TRUE(ui.Focus(f.txtMoney6));
    ui.TypeText(f, "100");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk6));
    ExpectOneRefusal(f, "请选择正确的购汇结汇类型!", "txtRate6");
    // Nothing cleared: the trader picks a kind and presses again.
    EXPECT_EQ(YuanToFen(f.txtMoney6.Text()), 10000);
    EXPECT_FALSE(f.txtMoneyPass6.Text().empty());
  });
  const TSimTrader after = A002();
  EXPECT_EQ(after.Exchanges.size(), before.Exchanges.size());
  EXPECT_EQ(after.MarketFunds, before.MarketFunds);
  EXPECT_EQ(Account999(after).BankFunds, Account999(before).BankFunds);
}

TEST_F(VantrelExchange, APurchaseAndASettlementMoveTheBalancesAtTheRate) {
  StartExchangeSimulator();
  // Without the automatic details query the grid stays as it was.
  WriteSampleIni([](std::string t) { return Replaced(std::move(t), "AutoQueryFlag=1", "AutoQueryFlag=0"); });
  AnswerQuestionsWith(IdNo);
  const TSimTrader before = A002();
  Open("A002", [&](TfrmVantrel& f) {
    ChooseExchangeAccount(f);
    TDataSource* const shownBefore = f.DBRateMoreGrid.DataSource();

    // A purchase of 100.00 at 7.1250 with the funds password: no confirmation asked.
    Fill(f, 0, "100", "123456", "", "购汇备注");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk6));
    EXPECT_TRUE(Questions().empty());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);  // the request's own report
    EXPECT_NE(ui.MessageBoxes()[0].Text.find("成功"), std::string::npos) << ui.MessageBoxes()[0].Text;
    ExpectPageCleared(f);
    EXPECT_EQ(f.DBRateMoreGrid.DataSource(), shownBefore);
    TSimTrader after = A002();
    EXPECT_EQ(Account999(after).ForeignFunds, Account999(before).ForeignFunds + 10000);
    EXPECT_EQ(Account999(after).BankFunds, Account999(before).BankFunds - 71250);
    ASSERT_EQ(after.Exchanges.size(), before.Exchanges.size() + 1);
    const TSimExchange& purchase = after.Exchanges.back();
    EXPECT_EQ(purchase.TradeType, "0");
    EXPECT_EQ(purchase.ChangeMoney, 10000);
    EXPECT_EQ(purchase.ExchangeMoney, 71250);
    EXPECT_EQ(purchase.CustBankAcctNo, ExchangeAccount);
    EXPECT_EQ(purchase.BaseMoneyType, "1");
    EXPECT_EQ(purchase.BusinType, "1");
    EXPECT_EQ(purchase.Memo, "购汇备注");

    // A settlement of 2.5 with the bank password panel: the funds password input is left
    // empty and the session's goes out; 250 cents at 7.1250 are 17.81 yuan.
    Fill(f, 1, "2.5", "", "778899");
    ASSERT_TRUE(ui.Click(f.btnOk6));
    ExpectPageCleared(f);
    const TSimTrader settled = A002();
    EXPECT_EQ(Account999(settled).ForeignFunds, Account999(after).ForeignFunds - 250);
    EXPECT_EQ(Account999(settled).BankFunds, Account999(after).BankFunds + 1781);
    ASSERT_EQ(settled.Exchanges.size(), after.Exchanges.size() + 1);
    EXPECT_EQ(settled.Exchanges.back().TradeType, "1");
    EXPECT_EQ(settled.Exchanges.back().ChangeMoney, 250);
    EXPECT_EQ(settled.Exchanges.back().ExchangeMoney, 1781);

    // A wrong bank password: refused at the middleware, reported by the request, and the
    // page is cleared all the same.
    Fill(f, 1, "10", "", "000000");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk6));
    EXPECT_TRUE(AnyBoxContains("银行密码错误"));
    ExpectPageCleared(f);
    EXPECT_EQ(A002().Exchanges.size(), settled.Exchanges.size());
    EXPECT_EQ(Account999(A002()).ForeignFunds, Account999(settled).ForeignFunds);
    EXPECT_TRUE(Questions().empty());
  });
}

TEST_F(VantrelExchange, WithAutoQueryTheDetailsGridShowsTheNewExchange) {
  StartExchangeSimulator();  // the sample Bank.ini has AutoQueryFlag=1
  Open("A002", [&](TfrmVantrel& f) {
    ChooseExchangeAccount(f);
    Fill(f, 0, "12345678.99", "123456", "");
    // Far beyond the balance: refused, no details query.
    ASSERT_TRUE(ui.Click(f.btnOk6));
    EXPECT_TRUE(AnyBoxContains("余额不足"));
    EXPECT_NE(f.DBRateMoreGrid.DataSource(), &f.QueryRateMore->DataSource);

    Fill(f, 0, "0.01", "123456", "");
    ASSERT_TRUE(ui.Click(f.btnOk6));
    ASSERT_EQ(f.DBRateMoreGrid.DataSource(), &f.QueryRateMore->DataSource);
    TRecordSet& shown = f.QueryRateMore->DataSet;
    ASSERT_EQ(shown.RecordCount(), 2);  // the scenario's exchange and this one
    shown.Last();
    EXPECT_EQ(Trim(shown.FieldByName("ChangeMoney").AsString()), "0.01");
    EXPECT_EQ(Trim(shown.FieldByName("TradeType").AsString()), "0");
    EXPECT_EQ(A002().Exchanges.back().ChangeMoney, 1);
  });
}

TEST_F(VantrelExchange, AnExchangeCutAfterBookingOffersTheDetailsAndIsNeverSentAgain) {
  for (const int answer : {IdYes, IdNo}) {
    SCOPED_TRACE(answer == IdYes ? "Yes" : "No");
    TServerOptions options;
    options.Fault = TFault::CloseMidReply;
    options.FaultTradeCode = "90008";
    options.FaultTimes = 1;
    StartExchangeSimulator(std::move(options));
    AnswerQuestionsWith(answer);
    ui.ClearMessageBoxes();
    const TSimTrader before = A002();
    Open("A002", [&](TfrmVantrel& f) {
      ChooseExchangeAccount(f);
      Fill(f, 0, "100", "123456", "");
      ASSERT_TRUE(ui.Click(f.btnOk6));
      EXPECT_EQ(f.BuyBalanceRate->Outcome().Kind, TExecuteOutcome::Unknown);
      const auto questions = Questions();
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_NE(questions[0].Text.find("结果未知"), std::string::npos) << questions[0].Text;
      EXPECT_EQ(questions[0].Title, "系统提示");
      ExpectPageCleared(f);

      // Booked once by the middleware, whatever the answer.
      const TSimTrader after = A002();
      ASSERT_EQ(after.Exchanges.size(), before.Exchanges.size() + 1);
      EXPECT_EQ(after.Exchanges.back().ChangeMoney, 10000);
      EXPECT_EQ(Account999(after).ForeignFunds, Account999(before).ForeignFunds + 10000);
      EXPECT_EQ(Account999(after).BankFunds, Account999(before).BankFunds - 71250);

      if (answer == IdYes) {
        ASSERT_EQ(f.DBRateMoreGrid.DataSource(), &f.QueryRateMore->DataSource);
        TRecordSet& shown = f.QueryRateMore->DataSet;
        ASSERT_EQ(shown.RecordCount(), 2);
        shown.Last();
        EXPECT_EQ(Trim(shown.FieldByName("CompWaterID").AsString()), after.Exchanges.back().CompWaterID);
        EXPECT_EQ(Trim(shown.FieldByName("ChangeMoney").AsString()), "100.00");
      } else {
        EXPECT_NE(f.DBRateMoreGrid.DataSource(), &f.QueryRateMore->DataSource);
      }
    });
    sim_.reset();
  }
}

}  // namespace
}  // namespace vantrel
