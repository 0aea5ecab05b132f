// The transfer page of the funds form driven headless against the simulator in-process:
// the failed checks and where they leave the focus, the host's refusal, the commission
// line, the confirmation and its answer, the bank password panel, the amount as whole
// fen, the money that moves at the simulator and the details shown after it, and a
// transfer whose reply is cut after it was booked.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/money.h"
#include "forms/vantrel_form.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

using middleware::TFault;

bool IsInformation(const THeadlessBackend::TMessageBoxCall& call) { return (call.Flags & 0x0F) == 0; }

class VantrelTransfer : public VantrelForm {
 protected:
  VantrelTransfer() { AnswerQuestionsInOrder(ui, yesNo_); }

  std::vector<std::string> CodesSince(std::size_t from) {
    const std::vector<std::string> all = Codes();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  middleware::TSimTrader Trader(const std::string& id) { return sim_->Market().Trader(id).value(); }

  // The picker's choice of A002's account at bank 003 on page 0 (both directions allowed,
  // "IFRATE" on, PASSWORD=50006, bank password 112233).
  void Choose003(TfrmVantrel& f) {
    TBankInfo& bank = state_.Forms.CurrentBank;
    bank.BankID = "003";
    bank.BankName = "东方商业银行";
    bank.CustBankAcctNo = "6225880011223344";
    bank.MoneyType = 0;
    ui.SelectPage(f.PageControl, 0);
    f.Send(WM_TRANSFER_NOTIFY, 99, 0);
  }

  void TypeInto(TfrmVantrel& f, TEdit& edit, const std::string& text) {
    ASSERT_TRUE(ui.Focus(edit)) << edit.Name();
    ui.TypeText(f, text);
  }

  // What a paste leaves in the amount input (no key filter, no display format).
  void PasteAmount(TfrmVantrel& f, const std::string& amount) { f.txtMoney1.SetText(amount); }

  std::vector<const THeadlessBackend::TMessageBoxCall*> Questions() const {
    std::vector<const THeadlessBackend::TMessageBoxCall*> found;
    for (const auto& box : ui.MessageBoxes())
      if (IsQuestion(box)) found.push_back(&box);
    return found;
  }

  std::deque<int> yesNo_;
};

bool IsMoneyRequest(const std::string& code) {
  return code == "90004" || code == "90005" || code.rfind("70002", 0) == 0;
}

TEST_F(VantrelTransfer, EachFailedCheckTellsFocusesItsInputAndSendsNothing) {
  struct TCase {
    const char* Name;
    const char* Trader;
    std::function<void(TfrmVantrel&)> Arrange;  // after the valid inputs
    std::string Text;                           // a part of the one box
    std::string Focus;
  };
  const auto amount = [this](const char* text) {
    return [this, text](TfrmVantrel& f) { PasteAmount(f, text); };
  };
  const std::vector<TCase> cases = {
      {"no bank account", "A001", [](TfrmVantrel& f) { f.txtBankNo1.SetText(" "); }, "请选择正确的银行账号!",
       "txtBankNo1"},
      {"no market account", "A001", [](TfrmVantrel& f) { f.txtTradeNo1.SetText(""); },
       "请选择正确的银行账号!", "txtTradeNo1"},
      {"no funds password", "A001", [](TfrmVantrel& f) { f.txtMoneyPass1.SetText(""); },
       "请输入正确的客户资金密码!", "txtMoneyPass1"},
      // Bank 005 wants the bank password for a transfer out: the panel shows.
      {"no bank password", "B005",
       [this](TfrmVantrel& f) {
         ui.SelectItem(f.txtIO1, 0);
         ASSERT_TRUE(f.PanBankPwdMask1.Visible());
       },
       "请输入正确的客户银行密码!", "txtBankPass1"},
      {"empty amount", "A001", amount(""), "划转金额不能小于或等于零!", "txtMoney1"},
      {"zero amount", "A001", amount("0.00"), "划转金额不能小于或等于零!", "txtMoney1"},
      {"negative amount", "A001", amount("-5"), "划转金额不能小于或等于零!", "txtMoney1"},
      {"no number", "A001", amount("1,00"), "金额格式不正确，最多两位小数!", "txtMoney1"},
      // A paste can bring a third decimal: refused, never rounded.
      {"three decimals", "A001", amount("0.004"), "金额格式不正确，最多两位小数!", "txtMoney1"},
      {"three decimals of a whole amount", "A001", amount("100.005"), "金额格式不正确，最多两位小数!",
       "txtMoney1"},
      // The commission query fails for a bank the trader has not signed with (the one
      // in the page's own bank input).
      {"commission query failed", "A002",
       [this](TfrmVantrel& f) {
         Choose003(f);
         ASSERT_TRUE(state_.Forms.Permissions.IfRate);
         f.txtBankID1.SetText("777");
       },
       "未与银行", "btnOk1"},
  };
  StartSim();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.ClearMessageBoxes();
    const auto before = Trader(c.Trader);
    std::size_t codesBefore = 0;
    Open(c.Trader, [&](TfrmVantrel& f) {
      codesBefore = Codes().size();
      if (std::string(c.Trader) == "A002") Choose003(f);
      TypeInto(f, f.txtMoneyPass1, "123456");
      PasteAmount(f, "100");
      c.Arrange(f);
      const std::string moneyText = f.txtMoney1.Text();
      const std::string passText = f.txtMoneyPass1.Text();
      ASSERT_TRUE(ui.Click(f.btnOk1));
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_NE(ui.MessageBoxes()[0].Text.find(c.Text), std::string::npos) << ui.MessageBoxes()[0].Text;
      EXPECT_TRUE(IsInformation(ui.MessageBoxes()[0]));
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
      ASSERT_NE(f.ActiveControl(), nullptr);
      EXPECT_EQ(f.ActiveControl()->Name(), c.Focus);
      // Nothing was cleared (the amount input empties itself when it takes the focus
      // with no amount above zero).
      if (c.Focus != "txtMoney1") {
        EXPECT_EQ(f.txtMoney1.Text(), moneyText);
      }
      EXPECT_EQ(f.txtMoneyPass1.Text(), passText);
    });
    for (const std::string& code : CodesSince(codesBefore)) {
      // Only the commission query of its own row may have gone out.
      if (c.Focus == "btnOk1" && code.rfind("70002", 0) == 0) continue;
      EXPECT_FALSE(IsMoneyRequest(code)) << code;
    }
    EXPECT_EQ(Trader(c.Trader).MarketFunds, before.MarketFunds);
    EXPECT_EQ(Trader(c.Trader).Transfers.size(), before.Transfers.size());
  }
}

TEST_F(VantrelTransfer, WithoutADirectionTheTransferIsRefusedBeforeAnythingIsAskedOrSent) {
  // Bank.ini gives the direction list no items, so none can be chosen. A002 at bank 003
  // has the commission line, which must not go out without a direction either.
  WriteSampleIni(
      [](std::string t) { return Replaced(std::move(t), "[frmVantreltxtIO1]", "[frmVantreltxtIO1-none]"); });
  StartSim();
  for (const std::string trader : {"A001", "A002"}) {
    SCOPED_TRACE(trader);
    ui.ClearMessageBoxes();
    const auto before = Trader(trader);
    std::size_t codesBefore = 0;
    Open(trader, [&](TfrmVantrel& f) {
      if (trader == "A002") {
        Choose003(f);
        ASSERT_TRUE(state_.Forms.Permissions.IfRate);
      }
      ASSERT_EQ(f.txtIO1.ItemIndex(), -1);
      codesBefore = Codes().size();
      TypeInto(f, f.txtMoneyPass1, "123456");
      TypeInto(f, f.txtMoney1, "100");
      ASSERT_TRUE(ui.Click(f.btnOk1));
      ExpectOneRefusal(f, "请选择正确的划转方向!", "txtIO1");
      // Nothing cleared: the trader picks a direction and presses again.
      EXPECT_EQ(ExactYuanToFen(f.txtMoney1.Text()), 10000) << f.txtMoney1.Text();
      EXPECT_FALSE(f.txtMoneyPass1.Text().empty());
    });
    EXPECT_TRUE(CodesSince(codesBefore).empty());
    EXPECT_EQ(Trader(trader).MarketFunds, before.MarketFunds);
    EXPECT_EQ(Trader(trader).Transfers.size(), before.Transfers.size());
  }
}

TEST_F(VantrelTransfer, ADefaultIOTypeOutsideZeroAndOneOpensOnTheDefaultDirection) {
  for (const std::string value : {"2", "-1"}) {
    SCOPED_TRACE(value);
    WriteSampleIni(
        [&](std::string t) { return Replaced(std::move(t), "DefaultIOType=1", "DefaultIOType=" + value); });
    Open("A001", [&](TfrmVantrel& f) {
      EXPECT_EQ(f.txtIO1.ItemIndex(), 0);
      EXPECT_EQ(f.txtIO1.Text(), "0.出金");
    });
  }
}

TEST_F(VantrelTransfer, TheHostsRefusalEndsTheTransferBeforeAnythingElse) {
  std::vector<std::string> refusals;
  int asked = 0;
  state_.Forms.HostVerify.SetHostVerify(0x4242, "主机不允许出入金");
  state_.Forms.HostVerify.SetChannel({[&](THostWnd host, THostWnd) {
                                        ++asked;
                                        EXPECT_EQ(host, 0x4242u);
                                        return std::intptr_t{1};
                                      },
                                      [&](THostWnd, const std::string& text) { refusals.push_back(text); }});
  StartSim();
  const auto before = Trader("A001");
  std::size_t codesBefore = 0;
  Open("A001", [&](TfrmVantrel& f) {
    codesBefore = Codes().size();
    TypeInto(f, f.txtMoneyPass1, "123456");
    PasteAmount(f, "100");
    // Even an input check would come after the host.
    f.txtBankNo1.SetText("");
    ASSERT_TRUE(ui.Click(f.btnOk1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(refusals, std::vector<std::string>{"主机不允许出入金"});
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(f.txtMoney1.Text(), "100");
    EXPECT_FALSE(f.txtMoneyPass1.Text().empty());
  });
  EXPECT_TRUE(CodesSince(codesBefore).empty());
  EXPECT_EQ(Trader("A001").MarketFunds, before.MarketFunds);
}

TEST_F(VantrelTransfer, ATransferInByA001MovesExactlyItsAmountAndShowsTheDetails) {
  // The summary quotes the labels as [IOLabel] names them.
  WriteSampleIni(
      [](std::string t) { return Replaced(std::move(t), "lblMoney1=划转金额", "lblMoney1= 入金金额 "); });
  StartSim();
  const auto before = Trader("A001");
  yesNo_ = {mrYes};
  std::size_t codesBefore = 0;
  Open("A001", [&](TfrmVantrel& f) {
    ASSERT_EQ(f.txtIO1.ItemIndex(), 1);  // DefaultIOType: transfer in
    ASSERT_FALSE(state_.Forms.Permissions.IfRate);
    codesBefore = Codes().size();
    TypeInto(f, f.txtMoneyPass1, "123456");
    TypeInto(f, f.txtMoney1, "100");
    TypeInto(f, f.txtMemo1, "追加");
    ASSERT_TRUE(ui.Click(f.btnOk1));

    const auto questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->Text,
              "确定要划转吗?\r\n\r入金/出金 : 1.入金\r\n\r银行账号 : 6222020012345678\r\n\r"
              "签约银行 : 华信银行(002)\r\n\r市场账号 : A001\r\n\r入金金额 : 100.00");
    EXPECT_EQ(questions[0]->Title, "系统提示");
    // The middleware's message shows after the answer; the form adds none of its own.
    EXPECT_GE(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(&ui.MessageBoxes()[0], questions[0]);
    EXPECT_TRUE(IsInformation(ui.MessageBoxes()[1]));

    TVantrel& sent = *f.Vantrel;
    EXPECT_EQ(sent.ChangeMoney, "10000");
    EXPECT_EQ(sent.Direction, 1);
    EXPECT_EQ(sent.CustMoneyPwd, "123456");
    EXPECT_EQ(sent.CustBankPass, "");  // no panel, nothing typed
    EXPECT_EQ(sent.BankID, "002");
    EXPECT_EQ(sent.CustBankAcctNo, "6222020012345678");
    EXPECT_EQ(sent.CustTradeID, "A001");
    EXPECT_EQ(sent.Memo, "追加");

    // AutoQueryFlag: the details of the account, bound to the details grid.
    ASSERT_EQ(f.DBMoreGrid.DataSource(), &f.QueryTransferMore->DataSource);
    EXPECT_EQ(f.DBMoreGrid.DataSet()->RecordCount(), 3);
    // Cleared, the focus on the funds password.
    EXPECT_EQ(f.txtMoney1.Text(), "");
    EXPECT_EQ(f.txtMemo1.Text(), "");
    EXPECT_EQ(f.txtMoneyPass1.Text(), "");
    EXPECT_EQ(f.ActiveControl(), &f.txtMoneyPass1);
  });
  EXPECT_EQ(CodesSince(codesBefore), (std::vector<std::string>{"90004", "90002"}));
  const auto after = Trader("A001");
  EXPECT_EQ(after.MarketFunds, before.MarketFunds + 10000);
  EXPECT_EQ(after.Accounts[0].BankFunds, before.Accounts[0].BankFunds - 10000);
  ASSERT_EQ(after.Transfers.size(), before.Transfers.size() + 1);
  EXPECT_EQ(after.Transfers.back().ChangeMoney, 10000);
  EXPECT_EQ(after.Transfers.back().TradeType, "1");
  EXPECT_EQ(after.Transfers.back().Memo, "追加");
}

TEST_F(VantrelTransfer, WithoutAutoQueryTheDetailsGridIsNotRefreshed) {
  WriteSampleIni([](std::string t) { return Replaced(std::move(t), "AutoQueryFlag=1", "AutoQueryFlag=0"); });
  StartSim();
  yesNo_ = {mrYes};
  std::size_t codesBefore = 0;
  Open("A001", [&](TfrmVantrel& f) {
    codesBefore = Codes().size();
    TypeInto(f, f.txtMoneyPass1, "123456");
    PasteAmount(f, "1");
    ASSERT_TRUE(ui.Click(f.btnOk1));
    EXPECT_NE(f.DBMoreGrid.DataSource(), &f.QueryTransferMore->DataSource);
    EXPECT_EQ(f.txtMoney1.Text(), "");
  });
  EXPECT_EQ(CodesSince(codesBefore), std::vector<std::string>{"90004"});
}

TEST_F(VantrelTransfer, NoInTheConfirmationSendsNothingAndKeepsTheInputs) {
  StartSim();
  const auto before = Trader("A001");
  yesNo_ = {IdNo};
  std::size_t codesBefore = 0;
  Open("A001", [&](TfrmVantrel& f) {
    codesBefore = Codes().size();
    TypeInto(f, f.txtMoneyPass1, "123456");
    PasteAmount(f, "100");
    f.txtMemo1.SetText("备注");
    const std::string pass = f.txtMoneyPass1.Text();
    ASSERT_TRUE(ui.Click(f.btnOk1));
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(f.txtMoney1.Text(), "100");
    EXPECT_EQ(f.txtMemo1.Text(), "备注");
    EXPECT_EQ(f.txtMoneyPass1.Text(), pass);
  });
  EXPECT_TRUE(CodesSince(codesBefore).empty());
  EXPECT_EQ(Trader("A001").MarketFunds, before.MarketFunds);
}

TEST_F(VantrelTransfer, TheCommissionLineAndTheBankPasswordPanelOfATransferOut) {
  // Bank 003: "IFRATE" on, the bank password for a transfer out, commission 0.1 %, at
  // least 1.00. The funds password goes out from the session, the panel's password typed.
  struct TCase {
    std::string MoneyPass;
    bool Moves;
  };
  for (const TCase& c : {TCase{"123456", true}, TCase{"000000", false}}) {
    SCOPED_TRACE(c.MoneyPass);
    ui.ClearMessageBoxes();
    if (!sim_) StartSim();
    const auto before = Trader("A002");
    yesNo_ = {mrYes};
    std::size_t codesBefore = 0;
    LogIn("A002");
    state_.Forms.CurrentBank.MoneyPass = c.MoneyPass;
    Open(
        "A002",
        [&](TfrmVantrel& f) {
          Choose003(f);
          ui.SelectItem(f.txtIO1, 0);
          ASSERT_TRUE(f.PanBankPwdMask1.Visible());
          ASSERT_FALSE(f.txtMoneyPass1.Visible());
          codesBefore = Codes().size();
          TypeInto(f, f.txtBankPass1, "112233");
          PasteAmount(f, "100");
          ASSERT_TRUE(ui.Click(f.btnOk1));

          const auto questions = Questions();
          ASSERT_EQ(questions.size(), 1u);
          EXPECT_EQ(
              questions[0]->Text,
              "确定要划转吗?\r\n\r入金/出金 : 0.出金\r\n\r银行账号 : 6225880011223344\r\n\r"
              "签约银行 : 东方商业银行(003)\r\n\r市场账号 : A002\r\n\r划转金额 : 100.00\r\n\r手续费 : 1.00");
          const TQueryIOCommValue& commission = *f.QueryIOCommValue;
          EXPECT_EQ(commission.Memo, "10000");
          EXPECT_EQ(commission.Direction, 0);
          EXPECT_EQ(commission.BankID, "003");
          EXPECT_EQ(commission.CustMoneyPwd, c.MoneyPass);
          EXPECT_EQ(f.Vantrel->CustMoneyPwd, c.MoneyPass);
          EXPECT_EQ(f.Vantrel->CustBankPass, "112233");
          EXPECT_EQ(f.Vantrel->Direction, 0);
          // Cleared whatever the outcome.
          EXPECT_EQ(f.txtBankPass1.Text(), "");
          EXPECT_EQ(f.txtMoney1.Text(), "");
        },
        false);
    const std::vector<std::string> codes = CodesSince(codesBefore);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], "70002/10");
    EXPECT_EQ(codes[1], "90005");
    const auto after = Trader("A002");
    EXPECT_EQ(after.MarketFunds, before.MarketFunds - (c.Moves ? 10000 + 100 : 0));
    EXPECT_EQ(after.Accounts[0].BankFunds, before.Accounts[0].BankFunds + (c.Moves ? 10000 : 0));
  }
}

TEST_F(VantrelTransfer, AfterAPasswordChangeTheBankPasswordPanelSendsTheNewFundsPassword) {
  // Bank 003 asks the bank password for a transfer out: the funds password input is
  // hidden and the session's goes out, which the change on page 2 has replaced.
  if (!sim_) StartSim();
  const auto before = Trader("A002");
  yesNo_ = {mrYes};
  Open("A002", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 2);
    TypeInto(f, f.txtOldPass, "123456");
    TypeInto(f, f.txtNewPass1, "246810");
    TypeInto(f, f.txtNewPass2, "246810");
    ASSERT_TRUE(ui.Click(f.btnOk4));
    ASSERT_EQ(state_.Forms.CurrentBank.MoneyPass, "246810");

    Choose003(f);
    ui.SelectItem(f.txtIO1, 0);
    ASSERT_TRUE(f.PanBankPwdMask1.Visible());
    TypeInto(f, f.txtBankPass1, "112233");
    PasteAmount(f, "100");
    ASSERT_TRUE(ui.Click(f.btnOk1));
    EXPECT_EQ(f.Vantrel->CustMoneyPwd, "246810");
  });
  const auto after = Trader("A002");
  EXPECT_EQ(after.FundsPassword, "246810");
  // The middleware took the new password: 100.00 and the commission of 1.00 moved.
  EXPECT_EQ(after.MarketFunds, before.MarketFunds - 10000 - 100);
}

TEST_F(VantrelTransfer, TheAmountIsParsedOnceIntoWholeFenForEveryUse) {
  struct TCase {
    const char* Typed;
    const char* Fen;
    const char* Shown;
  };
  const TCase cases[] = {
      {"2.5", "250", "2.50"}, {"0.01", "1", "0.01"}, {"12345678.99", "1234567899", "12345678.99"}};
  StartSim();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    ui.ClearMessageBoxes();
    yesNo_ = {mrYes};
    Open("A002", [&](TfrmVantrel& f) {
      Choose003(f);
      ui.SelectItem(f.txtIO1, 1);
      TypeInto(f, f.txtMoneyPass1, "123456");
      TypeInto(f, f.txtMoney1, c.Typed);
      ASSERT_TRUE(ui.Click(f.btnOk1));
      const auto questions = Questions();
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_NE(questions[0]->Text.find("\r\n\r划转金额 : " + std::string(c.Shown) + "\r\n\r手续费 : "),
                std::string::npos)
          << questions[0]->Text;
      EXPECT_EQ(f.QueryIOCommValue->Memo, c.Fen);
      EXPECT_EQ(f.Vantrel->ChangeMoney, c.Fen);
    });
  }
}

TEST_F(VantrelTransfer, TheConfirmationNamesTheDirectionThatIsSentWithTheQuestionIcon) {
  struct TCase {
    int Direction;
    const char* Label;  // [IOLabel] lblIO1, none: the form's own caption
    const char* Line;
  };
  const TCase cases[] = {
      {1, nullptr, "入金/出金 : 1.入金"},
      {0, nullptr, "入金/出金 : 0.出金"},
      {0, " 划转方向 ", "划转方向 : 0.出金"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    WriteSampleIni([&](std::string t) {
      return c.Label ? Replaced(std::move(t), "[IOLabel]\r\n",
                                "[IOLabel]\r\nlblIO1=" + std::string(c.Label) + "\r\n")
                     : t;
    });
    if (sim_) sim_->Stop();
    StartSim();
    ui.ClearMessageBoxes();
    yesNo_ = {mrYes};
    const auto before = Trader("A002");
    Open("A002", [&](TfrmVantrel& f) {
      Choose003(f);
      ui.SelectItem(f.txtIO1, c.Direction);
      // Bank 003 asks the bank password for a transfer out, the funds password else.
      if (f.PanBankPwdMask1.Visible()) {
        TypeInto(f, f.txtBankPass1, "112233");
      } else {
        TypeInto(f, f.txtMoneyPass1, "123456");
      }
      TypeInto(f, f.txtMoney1, "100");
      ASSERT_TRUE(ui.Click(f.btnOk1));
      const auto questions = Questions();
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_TRUE(
          questions[0]->Text.starts_with("确定要划转吗?\r\n\r" + std::string(c.Line) + "\r\n\r银行账号 : "))
          << questions[0]->Text;
      EXPECT_EQ(questions[0]->Flags, MbYesNo | 0x20u);
    });
    // The direction confirmed is the one booked.
    const auto after = Trader("A002");
    ASSERT_EQ(after.Transfers.size(), before.Transfers.size() + 1);
    EXPECT_EQ(after.Transfers.back().TradeType, std::to_string(c.Direction));
    EXPECT_EQ(after.Transfers.back().ChangeMoney, 10000);
  }
}

TEST_F(VantrelTransfer, ACutReplyAsksAndYesShowsTheBookedTransferMovedOnce) {
  // The details are asked for by the answer alone, not by AutoQueryFlag.
  WriteSampleIni([](std::string t) { return Replaced(std::move(t), "AutoQueryFlag=1", "AutoQueryFlag=0"); });
  for (const int answer : {mrYes, IdNo}) {
    SCOPED_TRACE(answer);
    ui.ClearMessageBoxes();
    TServerOptions options;
    options.Fault = TFault::CloseMidReply;
    options.FaultTradeCode = "90004";
    options.FaultTimes = 1;
    StartSim(std::move(options));
    const auto before = Trader("A001");
    yesNo_ = {mrYes, answer};
    std::size_t codesBefore = 0;
    Open("A001", [&](TfrmVantrel& f) {
      codesBefore = Codes().size();
      TypeInto(f, f.txtMoneyPass1, "123456");
      PasteAmount(f, "100");
      ASSERT_TRUE(ui.Click(f.btnOk1));
      EXPECT_EQ(f.Vantrel->Outcome().Kind, TExecuteOutcome::Unknown);
      const auto questions = Questions();
      ASSERT_EQ(questions.size(), 2u);
      EXPECT_NE(questions[1]->Text.find("是否现在查询转账明细?"), std::string::npos) << questions[1]->Text;
      EXPECT_EQ(questions[1]->Title, "系统提示");
      EXPECT_EQ(questions[1]->Flags, MbYesNo | 0x20u);  // the question icon
      // The request told its unknown outcome before the question.
      EXPECT_GT(questions[1] - &ui.MessageBoxes()[0], questions[0] - &ui.MessageBoxes()[0] + 1);

      const bool shown = f.DBMoreGrid.DataSource() == &f.QueryTransferMore->DataSource;
      EXPECT_EQ(shown, answer == mrYes);
      if (answer == mrYes && shown) {
        const std::string booked = Trader("A001").Transfers.back().CompWaterID;
        const TRecordSet& details = *f.DBMoreGrid.DataSet();
        const int field = details.FieldIndex("CompWaterID");
        ASSERT_GE(field, 0);
        int found = 0;
        for (int row = 0; row < details.RecordCount(); ++row)
          if (Trim(details.CellText(row, field)) == booked) ++found;
        EXPECT_EQ(found, 1);
        EXPECT_EQ(details.RecordCount(), 3);
      }
      // Cleared either way.
      EXPECT_EQ(f.txtMoney1.Text(), "");
      EXPECT_EQ(f.txtMoneyPass1.Text(), "");
    });
    // Sent once, never again by itself.
    EXPECT_EQ(CodesSince(codesBefore), answer == mrYes ? (std::vector<std::string>{"90004", "90002"})
                                                       : std::vector<std::string>{"90004"});
    const auto after = Trader("A001");
    EXPECT_EQ(after.MarketFunds, before.MarketFunds + 10000);
    EXPECT_EQ(after.Transfers.size(), before.Transfers.size() + 1);
  }
}

}  // namespace
}  // namespace vantrel
