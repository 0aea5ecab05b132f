// A request's network part on a worker while the funds form or the login dialog waits:
// the form disabled with its wait strip counting the seconds, 取消 for a query and for a
// transfer (not sent while connecting, an unknown outcome once the middleware has it),
// input during the wait starting nothing, and the form's own work (log blocks, boxes,
// grids) unchanged. Headless against the simulator in-process, which holds its replies
// back (--delay) or leaves one trade code's unanswered (--fault silent).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fault_matrix.h"
#include "forms/login_money.h"
#include "forms/vantrel_form.h"
#include "hanging_server.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

// Long enough that a reply never arrives while a test waits for its cancel.
constexpr int LongDelayMs = 60000;

// The simulator answers every request but those of `tradeCode`, which it reads and books
// without answering.
TServerOptions Unanswered(const std::string& tradeCode) {
  TServerOptions options;
  options.Fault = middleware::TFault::NoAnswer;
  options.FaultTradeCode = tradeCode;
  return options;
}

class RequestWait : public VantrelForm {
 protected:
  RequestWait() { AnswerQuestionsInOrder(ui, yesNo_); }

  void TypePassword(TfrmVantrel& f, TEdit& input, const std::string& text) {
    input.SetText("");
    ASSERT_TRUE(ui.Focus(input));
    ui.TypeText(f, text);
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui.MessageBoxes()) texts.push_back(box.Text);
    return texts;
  }

  bool Connected() const { return state_.Session.SharedClient.Connected(); }

  std::deque<int> yesNo_;
};

TEST_F(RequestWait, AQueryWaitsWithTheFormDisabledAndItsStripCountingAndCancelEndsItAsCancelled) {
  StartSim(Unanswered("90011"));  // the market funds
  std::size_t before = 0;
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 6);
    TypePassword(f, f.txtMoneyPass7, "123456");
    before = Codes().size();
    bool acted = false;
    ui.OnWait([&](TForm&) {
      // The connect and the write pass; the reply is held back.
      if (acted || !Connected()) return;
      if (!AwaitCodes(before + 1)) return;
      acted = true;
      EXPECT_FALSE(f.BitBtn1.EnabledChain());
      EXPECT_FALSE(f.txtMoneyPass7.EnabledChain());
      EXPECT_FALSE(f.PageControl.EnabledChain());
      EXPECT_EQ(f.Cursor(), TCursor::Wait);
      // Nothing shows in the first second.
      EXPECT_FALSE(f.pnlWait.Visible());
      ASSERT_TRUE(ui.FireTimer(f.tmrWait));
      EXPECT_TRUE(f.pnlWait.VisibleChain());
      EXPECT_EQ(f.lblWait.Caption(), "正在" + f.QueryMarketMoney->Caption + "，已等待 1 秒…");
      ASSERT_TRUE(ui.FireTimer(f.tmrWait));
      ASSERT_TRUE(ui.FireTimer(f.tmrWait));
      EXPECT_EQ(f.lblWait.Caption(), "正在" + f.QueryMarketMoney->Caption + "，已等待 3 秒…");
      // Input during the wait starts nothing: the button is disabled, and a key that
      // reaches the form finds an operation under way.
      EXPECT_FALSE(ui.Click(f.BitBtn1));
      ui.PressKey(f, vk::Return);
      EXPECT_TRUE(f.btnWaitCancel.EnabledChain());
      EXPECT_TRUE(ui.Click(f.btnWaitCancel));
    });
    ASSERT_TRUE(ui.Click(f.BitBtn1));
    ui.OnWait(nullptr);
    EXPECT_TRUE(acted);
    // Cancelled, and nothing else told.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"已取消"}));
    EXPECT_EQ(f.QueryMarketMoney->LastMsg, "已取消");
    EXPECT_NE(f.DBMarketGrid.DataSource(), &f.QueryMarketMoney->DataSource);
    // The form is as it was, the strip gone.
    EXPECT_TRUE(f.BitBtn1.EnabledChain());
    EXPECT_TRUE(f.txtMoneyPass7.EnabledChain());
    EXPECT_FALSE(f.pnlWait.Visible());
    EXPECT_FALSE(f.tmrWait.Enabled());
    EXPECT_NE(f.Cursor(), TCursor::Wait);
    EXPECT_FALSE(Connected());
  });
  // The one query, nothing started by the input during the wait.
  EXPECT_EQ(Codes().size(), before + 1);
}

TEST_F(RequestWait, CancelOfATransferTellsWhetherTheMoneyCouldHaveMoved) {
  struct TCase {
    const char* Name;
    bool WhileConnecting;  // else once the middleware has the request
    TExecuteOutcome::TKind Kind;
    std::string Told;
    std::int64_t Moved;
  };
  const TCase cases[] = {
      {"while connecting", true, TExecuteOutcome::NotSent, faults::NotSentText, 0},
      {"after the middleware has it", false, TExecuteOutcome::Unknown, faults::OutcomeUnknownText, 10000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.ClearMessageBoxes();
    if (sim_) sim_->Stop();
    StartSim(Unanswered("90004"));  // the transfer in
    nettest::THangingServer hanging;
    if (c.WhileConnecting && !hanging.Full()) GTEST_SKIP() << "the system accepts every connect";
    const std::int64_t funds = sim_->Market().Trader("A001").value().MarketFunds;
    // The confirmation, then (an unknown outcome) the question about the details: No.
    yesNo_ = c.WhileConnecting ? std::deque<int>{mrYes} : std::deque<int>{mrYes, IdNo};
    std::size_t before = 0;
    Open("A001", [&](TfrmVantrel& f) {
      if (c.WhileConnecting) state_.Session.LoginInfo.Port = hanging.Port();
      TypePassword(f, f.txtMoneyPass1, "123456");
      f.txtMoney1.SetText("100");
      before = Codes().size();
      bool acted = false;
      ui.OnWait([&](TForm&) {
        if (acted) return;
        if (!c.WhileConnecting && (!Connected() || !AwaitCodes(before + 1))) return;
        acted = true;
        EXPECT_FALSE(f.btnOk1.EnabledChain());
        // 取消 shows with the strip, after the first second.
        EXPECT_FALSE(ui.Click(f.btnWaitCancel));
        ASSERT_TRUE(ui.FireTimer(f.tmrWait));
        EXPECT_TRUE(ui.Click(f.btnWaitCancel));
      });
      ASSERT_TRUE(ui.Click(f.btnOk1));
      ui.OnWait(nullptr);
      EXPECT_TRUE(acted);
      EXPECT_EQ(f.Vantrel->Outcome().Kind, c.Kind);
      EXPECT_NE(f.Vantrel->LastMsg.find(c.Told), std::string::npos) << f.Vantrel->LastMsg;
      // Told once by the request, never as cancelled alone.
      int told = 0;
      for (const std::string& text : BoxTexts()) {
        if (text.find(c.Told) != std::string::npos) ++told;
        EXPECT_NE(text, "已取消");
      }
      EXPECT_EQ(told, 1) << testing::PrintToString(BoxTexts());
      EXPECT_TRUE(yesNo_.empty());
      EXPECT_TRUE(f.btnOk1.EnabledChain());
      EXPECT_FALSE(f.pnlWait.Visible());
    });
    EXPECT_EQ(Codes().size(), before + (c.WhileConnecting ? 0 : 1));
    EXPECT_EQ(sim_->Market().Trader("A001").value().MarketFunds, funds + c.Moved);
  }
}

TEST_F(RequestWait, ClosingTheFormDuringARequestCancelsItAndTheFormCloses) {
  StartSim(Unanswered("90011"));
  bool acted = false;
  auto form = Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 6);
    TypePassword(f, f.txtMoneyPass7, "123456");
    const std::size_t before = Codes().size();
    ui.OnWait([&](TForm&) {
      if (acted || !Connected() || !AwaitCodes(before + 1)) return;
      acted = true;
      // The close button (or the host closing the window) while the reply is awaited.
      ui.CloseByUser(f);
    });
    ASSERT_TRUE(ui.Click(f.BitBtn1));
    ui.OnWait(nullptr);
    EXPECT_EQ(f.QueryMarketMoney->LastMsg, "已取消");
    EXPECT_FALSE(Connected());
  });
  EXPECT_TRUE(acted);
  // The showing ended by the close, once the request had.
  EXPECT_TRUE(ui.ModalsLeftOpen().empty());
  EXPECT_EQ(form->ModalResult(), mrCancel);
}

TEST_F(RequestWait, TheLoginDialogWaitsTheSameWayAndCancelLeavesItOpenForAnotherTry) {
  TServerOptions options;
  options.DelayMs = LongDelayMs;
  StartSim(std::move(options));
  auto dialog = NewLoginDialog(state_);
  bool acted = false;
  ui.OnModal("frmLoginMoney", [&](TForm& form) {
    auto& d = static_cast<TfrmLoginMoney&>(form);
    ASSERT_TRUE(ui.Focus(d.txtPass));
    ui.TypeText(d, "123456");
    ui.OnWait([&](TForm& waiting) {
      if (acted || !Connected() || !AwaitCodes(1)) return;
      acted = true;
      EXPECT_EQ(&waiting, &d);
      EXPECT_FALSE(d.txtPass.EnabledChain());
      EXPECT_FALSE(d.btnOk.EnabledChain());
      EXPECT_FALSE(d.btnExit.EnabledChain());
      ASSERT_TRUE(ui.FireTimer(d.tmrWait));
      EXPECT_TRUE(d.pnlWait.VisibleChain());
      EXPECT_EQ(d.lblWait.Caption(), "正在" + d.Login->Caption + "，已等待 1 秒…");
      // The strip fits the narrow dialog: 取消 inside it, the line before it.
      EXPECT_LE(d.btnWaitCancel.Left() + d.btnWaitCancel.Width(), d.pnlWait.Width());
      EXPECT_LE(d.lblWait.Left() + d.lblWait.Width(), d.btnWaitCancel.Left());
      EXPECT_TRUE(ui.Click(d.btnWaitCancel));
    });
    ASSERT_TRUE(ui.Click(d.btnOk));
    ui.OnWait(nullptr);
    EXPECT_TRUE(acted);
    // The dialog tells the cancel and stays for another try.
    EXPECT_FALSE(ui.MessageBoxes().empty());
    EXPECT_NE(ui.MessageBoxes().back().Text.find("已取消"), std::string::npos)
        << ui.MessageBoxes().back().Text;
    EXPECT_TRUE(d.btnOk.EnabledChain());
    EXPECT_TRUE(d.txtPass.EnabledChain());
    EXPECT_FALSE(d.pnlWait.Visible());
    EXPECT_FALSE(Connected());
    ui.CloseByUser(d);
  });
  dialog->ShowModal();
  EXPECT_EQ(ui.ModalShowings(), (std::vector<std::string>{"frmLoginMoney"}));
  EXPECT_EQ(Codes().size(), 1u);
}

TEST_F(RequestWait, TheBlocksOfALoginComeOnTheWindowThreadInTheirOrder) {
  TServerOptions options;
  options.DelayMs = 200;
  StartSim(std::move(options));
  auto dialog = NewLoginDialog(state_);
  const std::thread::id windowThread = std::this_thread::get_id();
  std::vector<std::string> shown;
  ui.SetMessageBoxResponder([&](const THeadlessBackend::TMessageBoxCall& call) {
    EXPECT_EQ(std::this_thread::get_id(), windowThread) << call.Text;
    shown.push_back(call.Text);
    return IdOk;
  });
  ui.OnModal("frmVantrel", [](TForm&) {});
  ui.OnModal("frmLoginMoney", [&](TForm& form) {
    auto& d = static_cast<TfrmLoginMoney&>(form);
    ASSERT_TRUE(ui.Focus(d.txtPass));
    ui.TypeText(d, "123456");
    ASSERT_TRUE(ui.Click(d.btnOk));
  });
  const std::size_t waits = ui.WaitCount();
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_GT(ui.WaitCount(), waits);
  // The connection made (its event, logged by the login), then the login's answer.
  ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
  EXPECT_NE(shown[0].find("127.0.0.1:" + std::to_string(sim_->Port())), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("登录成功!"), std::string::npos) << shown[1];
}

TEST_F(RequestWait, AWholeReplyAfterADelayIsShownAsWithoutTheWorker) {
  TServerOptions options;
  options.DelayMs = 200;
  StartSim(std::move(options));
  Open("A001", [&](TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 6);
    TypePassword(f, f.txtMoneyPass7, "123456");
    const std::string logBefore = f.RichLogs.PlainText();
    const std::size_t waits = ui.WaitCount();
    ASSERT_TRUE(ui.Click(f.BitBtn1));
    // The connect, the write and the reads each waited on the worker.
    EXPECT_GE(ui.WaitCount(), waits + 3);
    EXPECT_TRUE(ui.MessageBoxes().empty()) << testing::PrintToString(BoxTexts());
    ASSERT_EQ(f.DBMarketGrid.DataSource(), &f.QueryMarketMoney->DataSource);
    EXPECT_EQ(f.DBMarketGrid.DataSet()->RecordCount(), 1);
    EXPECT_EQ(f.RichLogs.PlainText(), logBefore);  // a quiet query logs nothing
    EXPECT_TRUE(f.BitBtn1.EnabledChain());
    EXPECT_FALSE(f.pnlWait.Visible());
  });
}

}  // namespace
}  // namespace vantrel
