#pragma once

// The funds form's test fixture: a home with the sample Bank.ini, the shipped simulator
// scenario (plus traders of our own) in-process, and the library state a login leaves.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/bank_list.h"
#include "forms/login_money.h"
#include "forms/vantrel_form.h"
#include "forms/vantrel_layout.h"
#include "protocol/requests_session.h"
#include "test_support.h"
#include "ui/headless.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"

namespace vantrel {
namespace {

using middleware::TMiddlewareServer;
using middleware::TServerOptions;

const std::string SamplePath = std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini";

[[maybe_unused]] std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The buttons and answers of message boxes as the forms use them.
constexpr unsigned MbYesNo = 4;
constexpr int IdOk = 1;
constexpr int IdNo = 7;

// The buttons of a box (the form adds its icon to the flags).
[[maybe_unused]] bool IsQuestion(const THeadlessBackend::TMessageBoxCall& call) {
  return (call.Flags & 0x0F) == MbYesNo;
}

// Yes/No boxes take `answers` in order (a box nobody expected fails the test and is
// answered No); every other box is acknowledged. `answers` outlives the responder.
[[maybe_unused]] void AnswerQuestionsInOrder(THeadlessBackend& ui, std::deque<int>& answers) {
  ui.SetMessageBoxResponder([&answers](const THeadlessBackend::TMessageBoxCall& call) {
    if (!IsQuestion(call)) return IdOk;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << call.Text;
      return IdNo;
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  });
}

// Traders of our own beside the shipped ones: one account each.
const std::string ExtraScenario = R"(
[bank 007]
Name=西江银行
[params 007]
50005=0
50006=1
PASSWORD=
[trader B005]
FundsPassword=123456
MarketFunds=100.00
[account]
Trader=B005
BankID=005
CustBankAcctNo=6216610000000005
MoneyType=0
BankType=0
[trader B003]
FundsPassword=123456
MarketFunds=100.00
[account]
Trader=B003
BankID=002
CustBankAcctNo=6222020000000003
MoneyType=0
BankType=3
Url=http://127.0.0.1:8080/ebank/002/transfer.do
[trader B002]
FundsPassword=123456
MarketFunds=100.00
[account]
Trader=B002
BankID=002
CustBankAcctNo=6222020000000002
MoneyType=0
BankType=2
Url=http://127.0.0.1:8080/ebank/002/transfer.do
[trader B007]
FundsPassword=123456
MarketFunds=100.00
[account]
Trader=B007
BankID=007
CustBankAcctNo=6200000000000007
MoneyType=0
BankType=0
)";

class VantrelForm : public ::testing::Test {
 protected:
  VantrelForm() { WriteSampleIni(); }
  ~VantrelForm() override {
    if (sim_) sim_->Stop();  // its threads may log into this object
  }

  // The sample Bank.ini, edited as UTF-8 by `edit` and written back in GBK.
  void WriteSampleIni(const std::function<std::string(std::string)>& edit = nullptr) {
    std::string text = GbkToUtf8(ReadWholeFile(SamplePath).value());
    if (edit) text = edit(std::move(text));
    WriteFileAtomic(home_.Path() + "Bank.ini", Utf8ToGbk(text));
  }

  void StartSimulator(const std::function<std::string(std::string)>& edit = nullptr,
                      TServerOptions options = {}) {
    std::string text(middleware::ShippedScenarioText());
    if (edit) text = edit(std::move(text));
    options.Port = 0;
    sim_ = std::make_unique<TMiddlewareServer>(middleware::ParseScenario(text + ExtraScenario, "test"),
                                               std::move(options));
    sim_->Start();
  }

  // The simulator with `options`, every request it answers recorded by its trade code.
  void StartSim(TServerOptions options = {}) {
    if (sim_) sim_->Stop();
    options.Log = [this](const std::string& line) {
      // "hh:mm:ss #3 90004 A001 -> 00000 ...": the word after the connection's number is
      // the trade code of a request (other lines tell connection events and faults).
      const std::size_t tag = line.find(" #");
      if (tag == std::string::npos) return;
      const std::size_t from = line.find(' ', tag + 1);
      if (from == std::string::npos || from + 1 >= line.size()) return;
      const std::size_t to = line.find(' ', from + 1);
      std::string code = line.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
      if (code.empty() || code[0] < '0' || code[0] > '9') return;
      {
        std::lock_guard lock(codesMutex_);
        codes_.push_back(std::move(code));
      }
      codesArrived_.notify_all();
    };
    StartSimulator(nullptr, std::move(options));
  }
  // The trade codes the simulator has answered so far.
  std::vector<std::string> Codes() {
    std::lock_guard lock(codesMutex_);
    return codes_;
  }
  // Until the simulator has taken `count` requests (at most a generous while).
  bool AwaitCodes(std::size_t count) {
    std::unique_lock lock(codesMutex_);
    return codesArrived_.wait_for(lock, std::chrono::seconds(30), [&] { return codes_.size() >= count; });
  }

  // The login dialog as the opening call leaves it for A001, aimed at the simulator.
  std::unique_ptr<TfrmLoginMoney> NewLoginDialog(TLibraryState& state) {
    auto dialog = TfrmNoneForm::Create<TfrmLoginMoney>(0, true, state);
    dialog->TradeNo = "A001";
    dialog->txtUser.SetText("A001");
    dialog->SetServerListMode(false);
    dialog->GivenHost = "127.0.0.1";
    dialog->GivenPort = sim_->Port();
    return dialog;
  }

  // What a successful login leaves in the library state.
  void LogIn(const std::string& trader) {
    if (!sim_) StartSimulator();
    TBankLogin login(state_.Session);
    login.Paras.Host = "127.0.0.1";
    login.Paras.Port = sim_->Port();
    login.Paras.CustTradeID = trader;
    login.Paras.CustMoneyPwd = "123456";
    ASSERT_TRUE(login.Execute()) << login.LastMsg;
    state_.Session.SessionDataSet.CopyFrom(login.DataSet);
    state_.Forms.CurrentBank.MoneyPass = "123456";
  }

  // Logs in and opens the form as the login does, with `drive` run inside the showing.
  std::unique_ptr<TfrmVantrel> Open(const std::string& trader, const std::function<void(TfrmVantrel&)>& drive,
                                    bool logIn = true) {
    if (logIn) LogIn(trader);
    auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state_);
    form->SetTradeNo(trader);
    bool shown = false;
    ui.OnModal("frmVantrel", [&](TForm& f) {
      shown = true;
      drive(static_cast<TfrmVantrel&>(f));
    });
    form->ShowModal();
    EXPECT_TRUE(shown);
    return form;
  }

  // A failed input check as the trader sees it: one box with `message`, captioned
  // "系统提示" with the information icon, and the focus on the input named `focus`.
  void ExpectOneRefusal(TfrmVantrel& f, const std::string& message, const std::string& focus) {
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Text, message);
    EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
    EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x40u);
    ASSERT_NE(f.ActiveControl(), nullptr);
    EXPECT_EQ(f.ActiveControl()->Name(), focus);
  }

  // The account in row `row` of the picker that the edit button of `bankNo` opens, chosen
  // as the trader does: a click on its row, then a double click. `row` is asked while the
  // picker shows (its list is the session's accounts as the picker filters them).
  void PickAccount(TEdit& bankNo, const std::function<int()>& row) {
    ui.OnModal("frmBankList", [&](TForm& form) {
      auto& picker = static_cast<TfrmBankList&>(form);
      const auto cell = picker.DBGrid.CellRect(1, row());
      ASSERT_TRUE(cell.has_value());
      ui.MouseDown(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
      ui.MouseUp(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
      ASSERT_TRUE(ui.DoubleClick(picker.DBGrid));
    });
    ASSERT_TRUE(ui.ClickEditButton(bankNo));
  }
  void PickAccount(TEdit& bankNo, int row) {
    PickAccount(bankNo, [row] { return row; });
  }

  bool AnyBoxContains(const std::string& text) const {
    for (const auto& box : ui.MessageBoxes())
      if (box.Text.find(text) != std::string::npos) return true;
    return false;
  }

  static std::vector<bool> TabsShown(TfrmVantrel& f) {
    std::vector<bool> shown;
    for (TTabSheet* page : f.PageControl.Pages()) shown.push_back(page->TabVisible());
    return shown;
  }

  TempDir home_;
  TPathsScope paths_{home_.Path()};
  THeadlessBackend ui;
  TLibraryState state_;
  std::mutex codesMutex_;
  std::condition_variable codesArrived_;
  std::vector<std::string> codes_;  // see StartSim
  std::unique_ptr<TMiddlewareServer> sim_;
};

}  // namespace
}  // namespace vantrel
