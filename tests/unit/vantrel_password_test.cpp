// The funds form's password page against the simulator: the checks, the change at the
// middleware and the session funds password that the later requests send.

#include <string>
#include <vector>

#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

class VantrelPassword : public VantrelForm {
 protected:
  // The three inputs as typed through their key filters, on the password page.
  void TypePasswords(TfrmVantrel& f, const std::string& oldPass, const std::string& new1,
                     const std::string& new2) {
    ui.SelectPage(f.PageControl, 2);
    const std::pair<TEdit*, const std::string*> inputs[] = {
        {&f.txtOldPass, &oldPass}, {&f.txtNewPass1, &new1}, {&f.txtNewPass2, &new2}};
    for (const auto& [edit, text] : inputs) {
      edit->SetText("");
      ASSERT_TRUE(ui.Focus(*edit));
      ui.TypeText(f, *text);
    }
  }

  std::string SimPassword(const std::string& trader) {
    return sim_->Market().Trader(trader).value().FundsPassword;
  }

  // Whether the middleware takes `password` as the trader's funds password now.
  bool LogsIn(const std::string& trader, const std::string& password) {
    TBankLogin login(state_.Session);
    login.Paras.Host = "127.0.0.1";
    login.Paras.Port = sim_->Port();
    login.Paras.CustTradeID = trader;
    login.Paras.CustMoneyPwd = password;
    return login.Execute();
  }
};

TEST_F(VantrelPassword, EachFailedCheckTellsMovesTheFocusAndSendsNothing) {
  struct TCase {
    bool NoTradeNo;
    const char* Old;
    const char* New1;
    const char* New2;
    const char* Message;
    const char* Focus;
  };
  const TCase cases[] = {
      {true, "123456", "654321", "654321", "请选择正确的银行账号!", "txtTradeNo4"},
      {false, "", "654321", "654321", "旧密码不正确,请核实!", "txtOldPass"},
      {false, "123456", "65432", "65432", "为了您资金的安全,新密码不能小于6位!", "txtNewPass1"},
      {false, "123456", "", "654321", "为了您资金的安全,新密码不能小于6位!", "txtNewPass1"},
      {false, "123456", "654321", "654312", "输入的两次新密码不匹配,请重试!", "txtNewPass2"},
      {false, "123456", "654321", "", "输入的两次新密码不匹配,请重试!", "txtNewPass2"},
      // The order: the old password before the length of the new one.
      {false, "", "1", "2", "旧密码不正确,请核实!", "txtOldPass"},
  };
  Open("A001", [&](TfrmVantrel& f) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Message + std::string(" ") + c.New1);
      f.SetTradeNo("A001");
      TypePasswords(f, c.Old, c.New1, c.New2);
      if (c.NoTradeNo) f.txtTradeNo4.SetText("  ");
      const std::vector<std::string> typed = {f.txtOldPass.Text(), f.txtNewPass1.Text(),
                                              f.txtNewPass2.Text()};
      const std::size_t logLines = f.RichLogs.Lines().size();
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(f.btnOk4));
      ExpectOneRefusal(f, c.Message, c.Focus);
      EXPECT_EQ(f.RichLogs.Lines().size(), logLines);  // no request logged a block
      EXPECT_EQ((std::vector<std::string>{f.txtOldPass.Text(), f.txtNewPass1.Text(), f.txtNewPass2.Text()}),
                typed);
    }
    EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "123456");
  });
  EXPECT_EQ(SimPassword("A001"), "123456");
}

TEST_F(VantrelPassword, ASuccessfulChangeReplacesTheSessionPasswordWithoutAskingTheHost) {
  // A host that would refuse everything: the change must not ask it.
  int asked = 0;
  state_.Forms.HostVerify.SetHostVerify(0x99, "主机拒绝");
  state_.Forms.HostVerify.SetChannel({[&](THostWnd, THostWnd) -> std::intptr_t {
                                        ++asked;
                                        return 1;
                                      },
                                      [](THostWnd, const std::string&) {}});
  std::string sessionPassword;
  Open("A001", [&](TfrmVantrel& f) {
    TypePasswords(f, "123456", "135790", "135790");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk4));
    // No confirmation: the one box is the middleware's message.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x40u);
    EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "135790");
    EXPECT_EQ(f.ModifyMoneyPassWord->CustMoneyPwd, "123456");
    EXPECT_EQ(f.ModifyMoneyPassWord->CustTradeID, "A001");
    EXPECT_EQ(f.ModifyMoneyPassWord->BankID, "002");
    // The page is cleared and the focus is on the market account.
    EXPECT_EQ(f.txtOldPass.Text(), "");
    EXPECT_EQ(f.txtNewPass1.Text(), "");
    EXPECT_EQ(f.txtNewPass2.Text(), "");
    EXPECT_EQ(f.ActiveControl(), &f.txtTradeNo4);
    sessionPassword = state_.Forms.CurrentBank.MoneyPass;
  });
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(SimPassword("A001"), "135790");
  // What the session sent as funds password, until the form closed, is what the middleware takes.
  EXPECT_TRUE(LogsIn("A001", sessionPassword));
  EXPECT_FALSE(LogsIn("A001", "123456"));
}

TEST_F(VantrelPassword, ARefusedChangeLeavesTheSessionPasswordAndTheInputs) {
  Open("A001", [&](TfrmVantrel& f) {
    TypePasswords(f, "111111", "135790", "135790");
    const std::string typedOld = f.txtOldPass.Text();
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk4));
    // The request tells the middleware's refusal itself.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].Text, "");
    EXPECT_EQ(f.txtOldPass.Text(), typedOld);
    EXPECT_EQ(TfrmVantrel::UnmaskPassword(f.txtNewPass2.Text()), "135790");
    EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "123456");
  });
  EXPECT_EQ(SimPassword("A001"), "123456");
}

TEST_F(VantrelPassword, ANewPasswordOverEightBringsTheLengthWarningAtTheNextActivation) {
  WriteSampleIni(
      [](std::string t) { return Replaced(std::move(t), "MoneyPassMaxLen=6", "MoneyPassMaxLen=10"); });
  Open("A001", [&](TfrmVantrel& f) {
    TypePasswords(f, "123456", "1234567890", "1234567890");
    ASSERT_TRUE(ui.Click(f.btnOk4));
    EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "1234567890");
    ui.ClearMessageBoxes();
    ui.Deactivate(f);
    ui.Activate(f);
    EXPECT_TRUE(AnyBoxContains("您的密码长度大于8位,请先修改您的资金密码!"));
  });
}

TEST_F(VantrelPassword, TheChangeWorksWithoutASignedAccount) {
  // A003 has no account: the password page is the active one.
  Open("A003", [&](TfrmVantrel& f) {
    EXPECT_EQ(f.PageControl.ActivePageIndex(), 2);
    TypePasswords(f, "123456", "246800", "246800");
    ASSERT_TRUE(ui.Click(f.btnOk4));
    EXPECT_EQ(f.ModifyMoneyPassWord->BankID, state_.Forms.CurrentBank.BankID);
    EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "246800");
  });
  EXPECT_EQ(SimPassword("A003"), "246800");
}

}  // namespace
}  // namespace vantrel
