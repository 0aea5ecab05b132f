// The login dialog driven headless against the middleware simulator: both modes, the
// server choice (by hand, automatic, host-given), the input checks, a wrong password,
// the "21030" page post, the session state a login leaves, and the dialog's own buttons.

#include "forms/login_money.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "controls/on_screen_keyboard.h"
#include "fake_middleware.h"
#include "forms/config_set.h"
#include "forms/vantrel_form.h"
#include "forms/web_post.h"
#include "net/socks_param.h"
#include "posted_pages_support.h"
#include "protocol/session.h"
#include "test_support.h"
#include "ui/headless.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"

namespace vantrel {
namespace {

using middleware::TMiddlewareServer;
using middleware::TServerOptions;

// Nothing listens there: a connect is refused at once.
constexpr int ClosedPort = 1;

// Port 0 lets the system pick a free port, so simulators can run side by side. The real port is
// known only after Start and is read through Port().
std::unique_ptr<TMiddlewareServer> StartSimulator() {
  TServerOptions options;
  options.Port = 0;
  auto sim = std::make_unique<TMiddlewareServer>(middleware::ShippedScenario(), std::move(options));
  sim->Start();
  return sim;
}

// The condition is tested before the clock, so one that already holds returns at once. After 20
// seconds the result is false, which the caller has to assert on.
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class LoginMoney : public ::testing::Test {
 protected:
  LoginMoney() {
    ui.OnModal("frmVantrel", [this](TForm& form) {
      fundsTradeNo_ = static_cast<TfrmVantrel&>(form).TradeNo();
      fundsMoneyPass_ = CurrentBank().MoneyPass;
    });
  }
  ~LoginMoney() override {
    KeepPostedPages();
    RemovePostedPages();
  }

  // The test Bank.ini with [system] aimed at `systemPort`, plus `extraSystem` lines in
  // [system] and `more` sections after it.
  void WriteBankIni(int systemPort, const std::string& more = "", const std::string& extraSystem = "") {
    std::string text = fakemw::TestIniText("ReadTimeOut=10000\n" + extraSystem);
    const std::string defaultPort = "Port=12345\n";
    // Only the first match is replaced, and `more` is added afterwards, so the ports of the server
    // sections stay as given. If the template had no such line, find would give npos and replace
    // would throw std::out_of_range.
    text.replace(text.find(defaultPort), defaultPort.size(), "Port=" + std::to_string(systemPort) + "\n");
    fakemw::WriteTestIni(home_.Path(), text + more);
  }

  // A dialog as the opening call leaves it.
  std::unique_ptr<TfrmLoginMoney> NewDialog(bool serverList, const std::string& trader = "A001") {
    auto dialog = TfrmNoneForm::Create<TfrmLoginMoney>(0, true, state_);
    dialog->TradeNo = trader;
    dialog->txtUser.SetText(trader);
    dialog->SetServerListMode(serverList);
    if (!serverList) {
      dialog->GivenHost = "127.0.0.1";
      dialog->GivenPort = sim_->Port();
    }
    return dialog;
  }

  // Shows the dialog modally with `drive` run inside; the modal result.
  TModalResult Run(TfrmLoginMoney& dialog, const std::function<void(TfrmLoginMoney&)>& drive) {
    ui.OnModal("frmLoginMoney", [&](TForm& form) { drive(static_cast<TfrmLoginMoney&>(form)); });
    return dialog.ShowModal();
  }

  // Sends real keystrokes, which go to the focused control, so the password edit is focused first.
  // Tests that do not care about typing set the text directly.
  void Type(TfrmLoginMoney& d, const std::string& password) {
    ui.Focus(d.txtPass);
    ui.TypeText(d, password);
  }

  bool AnyBoxContains(const std::string& text) const {
    for (const auto& box : ui.MessageBoxes())
      if (box.Text.find(text) != std::string::npos) return true;
    return false;
  }

  // The library's state as a fresh load has it, for this test alone.
  TLoginInfo& LoginInfo() { return state_.Session.LoginInfo; }
  TRecordSet& SessionDataSet() { return state_.Session.SessionDataSet; }
  TBankInfo& CurrentBank() { return state_.Forms.CurrentBank; }

  TempDir home_;
  TPathsScope paths_{home_.Path()};
  THeadlessBackend ui;
  TLibraryState state_;
  std::unique_ptr<TMiddlewareServer> sim_ = StartSimulator();
  std::string fundsTradeNo_;
  std::string fundsMoneyPass_;  // the session's funds password while the funds form showed
};

// Server(2, "甲", 1) gives the section [MoneyServer2] with that name, the local address and Port=1.
// The number is the section's own and need not match the place in the list shown.
std::string Server(int n, const std::string& name, int port) {
  return "[MoneyServer" + std::to_string(n) + "]\nServerName=" + name +
         "\nServerIP=127.0.0.1\nPort=" + std::to_string(port) + "\n";
}

TEST_F(LoginMoney, HostGivenModeLogsInWithTheTrimmedPasswordOnEnter) {
  // Bank.ini lists a server and names another [system] address: neither is used.
  WriteBankIni(ClosedPort, "[MoneyServer]\nCount=1\n" + Server(1, "甲", ClosedPort));
  auto dialog = NewDialog(false);
  const TModalResult result = Run(*dialog, [&](TfrmLoginMoney& d) {
    EXPECT_FALSE(d.btnSet.Visible());
    EXPECT_EQ(d.Checker, nullptr);
    EXPECT_TRUE(d.txtHost.Items().empty());
    EXPECT_EQ(d.ActiveControl(), &d.txtPass);
    Type(d, " 123456 ");
    // Enter in the edit clicks the default button "登  录": one login.
    ui.PressKey(d, vk::Return);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(ui.ModalShowings(), (std::vector<std::string>{"frmLoginMoney", "frmVantrel"}));
  EXPECT_EQ(fundsTradeNo_, "A001");
  EXPECT_EQ(LoginInfo().Port, sim_->Port());
  EXPECT_EQ(LoginInfo().CustTradeID, "A001");
  // The password went out without its blanks (the simulator accepted it) and was kept so
  // for the funds form, which cleared it as it closed.
  EXPECT_EQ(fundsMoneyPass_, "123456");
  EXPECT_EQ(CurrentBank().MoneyPass, "");
  EXPECT_EQ(SessionDataSet().RecordCount(), 1);
  // The login's log blocks are the only boxes: the success block once.
  int successes = 0;
  for (const auto& box : ui.MessageBoxes()) {
    EXPECT_EQ(box.Title, "系统提示");
    EXPECT_EQ(box.Flags, 0x40u);
    if (box.Text.find("成功!") != std::string::npos) ++successes;
  }
  EXPECT_EQ(successes, 1);
  // Closing told the trader and released the request.
  EXPECT_EQ(dialog->Label1.Caption(), "正在关闭窗口，请稍候...");
  EXPECT_EQ(dialog->Login, nullptr);
}

// The shipped Bank.ini is read from disk once for a login through the dialog, the funds
// form and a details query, as long as nobody changes it; the many look-ups of the
// dialogs and requests share that one parse.
TEST_F(LoginMoney, ALoginAndAQueryReadBankIniOnce) {
  const std::string path = home_.Path() + "Bank.ini";
  WriteFileAtomic(path, ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini").value());
  ASSERT_TRUE(WaitFor([&] { return FileStampOf(path).value().Settled; }));
  const std::uint64_t before = TIniFile::FileReads();
  int detailRows = -1;
  ui.OnModal("frmVantrel", [&](TForm& form) {
    auto& f = static_cast<TfrmVantrel&>(form);
    ui.SelectPage(f.PageControl, 1);
    ASSERT_TRUE(ui.Click(f.btnOk2));
    detailRows = f.QueryTransferMore->DataSet.RecordCount();
  });
  auto dialog = NewDialog(false);
  EXPECT_EQ(Run(*dialog,
                [&](TfrmLoginMoney& d) {
                  Type(d, "123456");
                  ASSERT_TRUE(ui.Click(d.btnOk));
                }),
            mrOk);
  EXPECT_GT(detailRows, 0);
  EXPECT_EQ(TIniFile::FileReads() - before, 1u);
}

TEST_F(LoginMoney, InputChecksStopBeforeAnythingIsSent) {
  struct TCase {
    const char* Name;
    bool ServerList;
    const char* Trader;
    const char* Password;
    const char* Message;
    const char* Focus;  // the control focused after the box, or none
  };
  // Blanks alone count as no input, both for the trader and for the password. Each row breaks a
  // single rule and leaves the other inputs valid, so the message shows which check stopped the
  // login.
  const TCase cases[] = {
      {"NoTrader", false, "  ", "123456", "请输入正确的交易商号!", "txtUser"},
      {"BlankPassword", false, "A001", "   ", "密码不正确,请核实!", "txtPass"},
      {"EmptyServerList", true, "A001", "123456", "服务器列表为空，请先配置资金中间列表!", nullptr},
  };
  // Count=0 makes the list empty although a complete [MoneyServer1] section follows. Both
  // addresses lead to the running simulator, so a login that slipped past a check would get
  // through and be noticed.
  WriteBankIni(sim_->Port(), "[MoneyServer]\nCount=0\n" + Server(1, "甲", sim_->Port()));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.ClearMessageBoxes();
    // The state is shared by all the cases. Clearing it lets the empty Host at the end prove that
    // no login was prepared in this one.
    LoginInfo() = TLoginInfo{};
    auto dialog = NewDialog(c.ServerList, c.Trader);
    const TModalResult result = Run(*dialog, [&](TfrmLoginMoney& d) {
      EXPECT_TRUE(d.txtHost.Items().empty());
      Type(d, c.Password);
      ui.Click(d.btnOk);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].Text, c.Message);
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
      if (c.Focus != nullptr) {
        EXPECT_EQ(d.ActiveControl(), d.Find<TControl>(c.Focus));
      }
      if (std::string(c.Password) == "   ") {
        EXPECT_EQ(d.txtPass.Text(), "");
      }
      EXPECT_EQ(d.ModalResult(), mrNone);
      // A failed check leaves the dialog open with mrNone, so the test closes it by the exit
      // button, which gives mrCancel.
      ui.Click(d.btnExit);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(LoginInfo().Host.empty());
  }
}

TEST_F(LoginMoney, WrongPasswordShowsTheBlockAndTheReasonAndClearsThePassword) {
  WriteBankIni(ClosedPort);
  auto dialog = NewDialog(false);
  SessionDataSet().CopyFrom(TRecordSet());
  Run(*dialog, [&](TfrmLoginMoney& d) {
    ui.SetText(d.txtPass, "999999");
    ui.Click(d.btnOk);
    // The reason is read while the dialog is open, because closing releases the request.
    const std::string reason = d.Login->LastMsg;
    ASSERT_FALSE(reason.empty());
    const auto& boxes = ui.MessageBoxes();
    // At least two boxes are required before size() - 2 is used as an index, as the unsigned
    // result would wrap below zero.
    ASSERT_GE(boxes.size(), 2u);
    // The request's failure block first, then the dialog's own box with LastMsg.
    EXPECT_EQ(boxes.back().Text, reason);
    EXPECT_NE(boxes[boxes.size() - 2].Text, reason);
    EXPECT_NE(boxes[boxes.size() - 2].Text.find("交易商号："), std::string::npos);
    EXPECT_EQ(d.txtPass.Text(), "");
    EXPECT_EQ(d.ActiveControl(), &d.txtPass);
    EXPECT_EQ(d.ModalResult(), mrNone);
  });
  EXPECT_EQ(ui.ModalShowings(), std::vector<std::string>{"frmLoginMoney"});
  EXPECT_EQ(CurrentBank().MoneyPass, "");
  EXPECT_FALSE(SessionDataSet().Active());
}

TEST_F(LoginMoney, AnErrorInTheLoginHandlerIsShownToTheTrader) {
  // The message box layer fails at the dialog's own box after the refused login; the
  // trader learns of it all the same.
  WriteBankIni(ClosedPort);
  auto dialog = NewDialog(false);
  const std::string failure = "界面无法显示提示框";
  bool failed = false;
  ui.SetMessageBoxResponder([&](const THeadlessBackend::TMessageBoxCall& call) {
    if (!failed && call.Text.find("交易商号：") == std::string::npos) {
      failed = true;
      throw std::runtime_error(failure);
    }
    return 1;
  });
  Run(*dialog, [&](TfrmLoginMoney& d) {
    Type(d, "999999");
    ASSERT_TRUE(ui.Click(d.btnOk));
    ASSERT_TRUE(failed);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().Text, failure);
    EXPECT_EQ(ui.MessageBoxes().back().Title, "系统提示");
    EXPECT_EQ(d.ModalResult(), mrNone);
  });
  EXPECT_EQ(CurrentBank().MoneyPass, "");
}

// The second item shown must lead to section 3, since the nameless entry is left out of the list.
// Taking the item's position as the section number would end at section 1 or 2, both on the closed
// port, and the login would fail.
TEST_F(LoginMoney, ManualChoiceGoesToTheChosenNamesOwnSection) {
  // Entry 1 has no name: the list shows 甲 (entry 2) and 乙 (entry 3).
  WriteBankIni(ClosedPort, "[MoneyServer]\nCount=3\n" + Server(1, " ", ClosedPort) +
                               Server(2, "甲", ClosedPort) + Server(3, "乙", sim_->Port()));
  auto dialog = NewDialog(true);
  const TModalResult result = Run(*dialog, [&](TfrmLoginMoney& d) {
    EXPECT_TRUE(d.btnSet.Visible());
    EXPECT_EQ(d.txtHost.Items(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(d.ServerSections(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(d.txtHost.Enabled());
    // Automatic choice starts ticked, so this click unticks it and frees the list.
    ui.Click(d.ChkAuto);
    EXPECT_TRUE(d.txtHost.Enabled());
    ui.SelectItem(d.txtHost, 1);
    ui.SetText(d.txtPass, "123456");
    ui.Click(d.btnOk);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(LoginInfo().Port, sim_->Port());
}

TEST_F(LoginMoney, AutomaticChoiceProbesOnlyNamedServersAndFallsBackToSystem) {
  // A second simulator gives the expected server a port of its own, so LoginInfo().Port tells it
  // from the unnamed entry, which leads to sim_.
  auto other = StartSimulator();
  struct TCase {
    const char* Name;
    int NamedPort;   // the one named entry, after an unnamed one
    int SystemPort;  // [system]
    std::uint16_t Settled;
    int Expected;
  };
  // In the first row the named server answers and is used, while [system] is closed. In the second
  // the named port is closed, its state settles as TimedOut, and the login goes to the [system]
  // port.
  const TCase cases[] = {
      {"NamedServerAnswers", other->Port(), ClosedPort, host_state::Connected, other->Port()},
      {"NoServerAnswers", ClosedPort, other->Port(), host_state::TimedOut, other->Port()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The unnamed entry answers, and would win if it were probed.
    WriteBankIni(c.SystemPort,
                 "[MoneyServer]\nCount=2\n" + Server(1, "", sim_->Port()) + Server(2, "乙", c.NamedPort));
    auto dialog = NewDialog(true);
    const TModalResult result = Run(*dialog, [&](TfrmLoginMoney& d) {
      ASSERT_NE(d.Checker, nullptr);
      EXPECT_TRUE(d.ChkAuto.Checked());
      // The checker numbers its hosts itself: its host 1 is entry 2 of Bank.ini, as the unnamed
      // entry was never added.
      ASSERT_EQ(d.Checker->HostCount(), 1);
      EXPECT_EQ(d.Checker->FindHost(1)->Port, c.NamedPort);
      // Probing goes on in the background, so the login waits until the host's state has settled;
      // otherwise the choice would depend on timing.
      ASSERT_TRUE(WaitFor([&] { return d.Checker->FindHost(1)->State == c.Settled; }));
      ui.SetText(d.txtPass, "123456");
      ui.Click(d.btnOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(LoginInfo().Port, c.Expected);
    EXPECT_EQ(dialog->Checker, nullptr);
  }
}

TEST_F(LoginMoney, SuccessfulLoginAlwaysReplacesTheSessionAccounts) {
  WriteBankIni(ClosedPort);
  const struct {
    const char* Trader;
    int Accounts;
  } logins[] = {{"A001", 1}, {"A003", 0}};
  // The order matters. A001 leaves one account in the session, and A003, which has none, must then
  // empty it. The other way round, a login that skipped an empty result would go unnoticed.
  for (const auto& login : logins) {
    SCOPED_TRACE(login.Trader);
    auto dialog = NewDialog(false, login.Trader);
    const TModalResult result = Run(*dialog, [&](TfrmLoginMoney& d) {
      ui.SetText(d.txtPass, "123456");
      ui.Click(d.btnOk);
    });
    ASSERT_EQ(result, mrOk);
    EXPECT_EQ(fundsTradeNo_, login.Trader);
    EXPECT_EQ(SessionDataSet().RecordCount(), login.Accounts);
  }
}

TEST_F(LoginMoney, Code21030PostsThePageInTheConfiguredEncoding) {
  struct TCase {
    const char* PostCode;  // [system] Post_Code line, or none
    const char* Charset;
    std::string Name;  // CustName as the page holds it
  };
  // Both rows expect the same name, once as UTF-8 bytes and once as GBK bytes. The charset the
  // page declares has to agree with the bytes it holds.
  const TCase cases[] = {
      {"", "utf-8", "赵六"},
      {"Post_Code=gbk\n", "gbk", Utf8ToGbk("赵六")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Charset);
    KeepPostedPages();
    // Pages from an earlier case or test must be gone, because exactly one page is expected below.
    RemovePostedPages();
    // The library state lives through both cases, so the encoding is put back here; the row
    // without a Post_Code line relies on it.
    state_.Forms.PostEncoding.Set("UTF8");
    ui.ClearMessageBoxes();
    WriteBankIni(ClosedPort, "", c.PostCode);
    // Opened addresses add up over the cases, so the check is for one more than before.
    const std::size_t opened = ui.OpenedUrls().size();
    auto dialog = NewDialog(false, "A004");
    Run(*dialog, [&](TfrmLoginMoney& d) {
      ui.SetText(d.txtPass, "123456");
      ui.Click(d.btnOk);
      EXPECT_EQ(d.Login->ReturnCode, "21030");
      // Only the request's own block: no box of the dialog for this code.
      for (const auto& box : ui.MessageBoxes()) EXPECT_NE(box.Text, d.Login->LastMsg);
      EXPECT_EQ(d.txtPass.Text(), "");
      EXPECT_EQ(d.ActiveControl(), &d.txtPass);
    });
    ASSERT_EQ(ui.OpenedUrls().size(), opened + 1);
    const auto pages = PostedPages();
    ASSERT_EQ(pages.size(), 1u);
    // A page that cannot be read becomes an empty text, so the checks below fail instead of the
    // test crashing.
    const std::string page = ReadWholeFile(pages[0]).value_or("");
    EXPECT_NE(page.find(std::string("charset=\"") + c.Charset + "\""), std::string::npos);
    EXPECT_NE(page.find("action=\"http://127.0.0.1:8080/ebank/002/sign.do\""), std::string::npos);
    EXPECT_NE(page.find("name=\"TradeNo\" value=\"A004\""), std::string::npos);
    EXPECT_NE(page.find("name=\"CustName\" value=\"" + c.Name + "\""), std::string::npos);
    // The last form shown is still the login dialog, so this code did not open the funds form.
    EXPECT_EQ(ui.ModalShowings().back(), "frmLoginMoney");
  }
}

TEST_F(LoginMoney, SetButtonTogglesTheHeightAndCaptionsComeFromBankIni) {
  // ChkAuto stands in the button section but is no button, so its line has no effect. btnExit has
  // no line and keeps its built-in caption.
  WriteBankIni(ClosedPort, "[IOButton]\nbtnOk=进  入\nChkAuto=不用\n[IOLabel]\nlblPassword=密    码：\n");
  auto dialog = NewDialog(true);
  EXPECT_EQ(dialog->Height(), 320);
  // The starting height of 320 is not one of the two toggled heights: the first click goes to 200,
  // and later ones switch between 300 and 200.
  for (const int expected : {200, 300, 200}) {
    ASSERT_TRUE(ui.Click(dialog->btnSet));
    EXPECT_EQ(dialog->Height(), expected);
  }
  Run(*dialog, [&](TfrmLoginMoney& d) {
    EXPECT_EQ(d.btnOk.Caption(), "进  入");
    EXPECT_EQ(d.lblPassword.Caption(), "密    码：");
    EXPECT_EQ(d.ChkAuto.Caption(), "自动选择");  // not a button
    EXPECT_EQ(d.btnExit.Caption(), "返  回");
  });
}

TEST_F(LoginMoney, ServerListDialogReloadsTheListOnlyWhenApplied) {
  const std::string before = "[MoneyServer]\nCount=1\n" + Server(1, "甲", ClosedPort);
  const std::string after =
      "[MoneyServer]\nCount=2\n" + Server(1, "丙", ClosedPort) + Server(2, "丁", sim_->Port());
  const struct {
    TModalResult Result;
    std::vector<std::string> Items;
    int Hosts;
  } cases[] = {{mrOk, {"丙", "丁"}, 2}, {mrCancel, {"甲"}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Result);
    WriteBankIni(ClosedPort, before);
    // Stands in for the user in the settings dialog. The file is rewritten for both results, so
    // after a cancel Bank.ini holds the new list while the login dialog must still show the old
    // one.
    ui.OnModal("frmConfigSet", [&](TForm& form) {
      EXPECT_EQ(static_cast<TfrmConfigSet&>(form).SectionPrefix, "MoneyServer");
      WriteBankIni(ClosedPort, after);
      form.SetModalResult(c.Result);
    });
    auto dialog = NewDialog(true);
    Run(*dialog, [&](TfrmLoginMoney& d) {
      ASSERT_EQ(d.txtHost.Items(), std::vector<std::string>{"甲"});
      ui.Click(d.btnNetworkSet);
      EXPECT_EQ(d.txtHost.Items(), c.Items);
      ASSERT_NE(d.Checker, nullptr);
      EXPECT_EQ(d.Checker->HostCount(), c.Hosts);
    });
  }
}

TEST_F(LoginMoney, KeyboardAndProxyButtons) {
  WriteBankIni(ClosedPort);
  auto dialog = NewDialog(true);
  Run(*dialog, [&](TfrmLoginMoney& d) {
    ui.SetCursorPos({600, 400});
    // The focus starts on another control, so finding it on the password edit afterwards shows
    // that the keyboard button moved it.
    ui.Focus(d.btnOk);
    ui.Click(d.btnKey);
    ASSERT_NE(SoftKeyboard(), nullptr);
    EXPECT_EQ(SoftKeyboard()->Target(), &d);
    // The keyboard opens to the left of the cursor by the width of the password edit and 10 below
    // it: 400 + 10 = 410. Its target is the whole form, not the edit.
    EXPECT_EQ(SoftKeyboard()->Left(), 600 - d.txtPass.Width());
    EXPECT_EQ(SoftKeyboard()->Top(), 410);
    EXPECT_EQ(d.ActiveControl(), &d.txtPass);
    SoftKeyboard()->Close();
    // Work posted while the keyboard closes is carried out before the next button is clicked.
    ui.ProcessPosted();
    ui.Click(d.btnProxySet);
  });
  EXPECT_EQ(ui.ModalShowings(), (std::vector<std::string>{"frmLoginMoney", "frmProxySet"}));
}

}  // namespace
}  // namespace vantrel
