// The funds form's password page against the simulator: the checks, the change at the
// middleware and the session funds password that the later requests send.

#include <mutex>
#include <string>
#include <vector>

#include "vantrel-middleware/sim_options.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

class VantrelPassword : public VantrelForm {
 protected:
  ~VantrelPassword() override {
    // Its threads log into this object.
    if (sim_) sim_->Stop();
  }

  // A fresh simulator with vantrel-middleware's options `args` and `LockAfterFailures`,
  // its request lines kept.
  void StartSim(const std::vector<std::string>& args, int lockAfter) {
    if (sim_) sim_->Stop();
    TServerOptions options = middleware::ParseCommandLine(args).Server;
    options.Port = 0;
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      simLog_ += line + "\n";
    };
    const std::string text = Replaced(std::string(middleware::ShippedScenarioText()), "LockAfterFailures=0",
                                      "LockAfterFailures=" + std::to_string(lockAfter));
    sim_ = std::make_unique<TMiddlewareServer>(middleware::ParseScenario(text + ExtraScenario, "test"),
                                               std::move(options));
    sim_->Start();
  }

  // How many requests with `code` from trader A001 the simulator read.
  int Requests(const std::string& code) {
    std::lock_guard lock(mutex_);
    int count = 0;
    const std::string line = " " + code + " A001 -> ";
    for (std::size_t at = simLog_.find(line); at != std::string::npos; at = simLog_.find(line, at + 1))
      ++count;
    return count;
  }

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

  std::mutex mutex_;
  std::string simLog_;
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

TEST_F(VantrelPassword, AChangeWhoseReplyIsLostIsToldUnknownAndFoundOutWithOneQuery) {
  WriteSampleIni(
      [](std::string t) { return Replaced(std::move(t), "ReadTimeOut=30000", "ReadTimeOut=1000"); });
  const auto onChange = [](std::vector<std::string> fault) {
    fault.insert(fault.end(), {"--fault-on", "90003", "--fault-times", "1"});
    return fault;
  };
  struct TCase {
    const char* Name;
    std::vector<std::string> Fault;  // vantrel-middleware options
    int LockAfter;                   // LockAfterFailures of the market
    const char* Old;                 // the old password typed
    const char* Session;             // the session funds password afterwards
    const char* Middleware;          // the trader's funds password at the middleware afterwards
    const char* Told;                // what the form found out
    bool Closed;                     // the form closed for a new login
  };
  const TCase cases[] = {
      {"cut after the change", onChange({"--fault", "close"}), 0, "123456", "135790", "135790",
       "经核实，新的资金密码已经生效。", false},
      {"no answer after the change", onChange({"--fault", "silent"}), 0, "123456", "135790", "135790",
       "经核实，新的资金密码已经生效。", false},
      // The middleware refused the old password, and the reply to that was cut.
      {"cut after a refusal", onChange({"--fault", "close"}), 0, "111111", "123456", "123456",
       "经核实，资金密码没有修改，原密码仍然有效。", false},
      {"the check cut too",
       {"--fault", "close", "--fault-on", "90003,90011", "--fault-times", "2"},
       0,
       "123456",
       "123456",
       "135790",
       "无法核实资金密码是否已经修改，请重新登录",
       true},
      // A locked account is no wrong password: neither is known to hold.
      {"the check locks the account", onChange({"--fault", "close"}), 2, "111111", "123456", "123456",
       "无法核实资金密码是否已经修改，请重新登录", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    StartSim(c.Fault, c.LockAfter);
    Open("A001", [&](TfrmVantrel& f) {
      TypePasswords(f, c.Old, "135790", "135790");
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(f.btnOk4));
      ASSERT_GE(ui.MessageBoxes().size(), 2u);
      // The request tells the change's outcome as unknown, then the form what it found.
      EXPECT_NE(ui.MessageBoxes()[0].Text.find("修改资金密码的结果未知"), std::string::npos)
          << ui.MessageBoxes()[0].Text;
      EXPECT_NE(ui.MessageBoxes().back().Text.find(c.Told), std::string::npos)
          << ui.MessageBoxes().back().Text;
      EXPECT_EQ(f.ModalResult() != mrNone, c.Closed);
      // Read while the form is open: closing it clears the session password.
      EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, c.Session);
    });
    EXPECT_EQ(SimPassword("A001"), c.Middleware);
    // One change and one check, never a second attempt.
    EXPECT_EQ(Requests("90003"), 1);
    EXPECT_EQ(Requests("90011"), 1);
    std::lock_guard lock(mutex_);
    simLog_.clear();
  }
}

}  // namespace
}  // namespace vantrel
