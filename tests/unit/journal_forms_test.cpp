// The journal as the trader meets it, headless against the simulator in-process: a
// transfer in through the funds form whose connection the middleware closes after booking
// it or before, No to the details question, the form closed; then, in a fresh library
// state as after a restart of the host, a login through the login dialog (or the funds
// form opened) tells in one "系统提示" box what became of it, once, and the money moved at
// most once.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "forms/login_money.h"
#include "forms/vantrel_form.h"
#include "protocol/journal.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

using middleware::TFault;

struct TSettleCase {
  std::string Name;
  TFault Fault;
  bool ThroughLoginDialog;  // else the funds form opened after a login of its own
  std::string Told;
  std::int64_t Moved;  // fen at the simulator
};

void PrintTo(const TSettleCase& c, std::ostream* os) { *os << c.Name; }

class JournalForms : public VantrelForm, public testing::WithParamInterface<TSettleCase> {
 protected:
  JournalForms() { AnswerQuestionsInOrder(ui, answers_); }
  ~JournalForms() override {
    if (sim_) sim_->Stop();
  }

  std::vector<std::string> SettlementBoxes() const {
    std::vector<std::string> found;
    for (const auto& box : ui.MessageBoxes())
      if (box.Text.find("上次结果未知的划转") != std::string::npos)
        found.push_back(box.Title + "|" + box.Text);
    return found;
  }

  std::deque<int> answers_;
};

TEST_P(JournalForms, TheNextLoginTellsWhatBecameOfACutTransferOnce) {
  const TSettleCase& c = GetParam();
  TServerOptions options;
  options.Fault = c.Fault;
  options.FaultTradeCode = "90004";
  options.FaultTimes = 1;
  StartSimulator(nullptr, std::move(options));
  const std::int64_t fundsBefore = sim_->Market().Trader("A001").value().MarketFunds;

  answers_ = {mrYes, IdNo};  // the confirmation, then no details now
  Open("A001", [&](TfrmVantrel& f) {
    ASSERT_TRUE(ui.Focus(f.txtMoneyPass1));
    ui.TypeText(f, "123456");
    ASSERT_TRUE(ui.Focus(f.txtMoney1));
    ui.TypeText(f, "100");
    ASSERT_TRUE(ui.Click(f.btnOk1));
    EXPECT_EQ(f.Vantrel->Outcome().Kind, TExecuteOutcome::Unknown) << f.Vantrel->LastMsg;
  });
  EXPECT_TRUE(answers_.empty());
  const std::string journal = LogPath() + "A001.journal";
  ASSERT_EQ(ReadJournal(journal).size(), 1u);
  EXPECT_EQ(ReadJournal(journal)[0].State, TJournalState::Unknown);
  EXPECT_TRUE(SettlementBoxes().empty());

  // The host restarted: nothing but the files is left of the session before.
  TLibraryState next;
  ui.ClearMessageBoxes();
  std::vector<std::string> boxesWhenFundsOpened;
  if (c.ThroughLoginDialog) {
    auto dialog = NewLoginDialog(next);
    ui.OnModal("frmVantrel", [&](TForm&) { boxesWhenFundsOpened = SettlementBoxes(); });
    ui.OnModal("frmLoginMoney", [&](TForm& form) {
      auto& d = static_cast<TfrmLoginMoney&>(form);
      ASSERT_TRUE(ui.Focus(d.txtPass));
      ui.TypeText(d, "123456");
      ASSERT_TRUE(ui.Click(d.btnOk));
    });
    dialog->ShowModal();
  } else {
    TBankLogin login(next.Session);
    login.Paras.Host = "127.0.0.1";
    login.Paras.Port = sim_->Port();
    login.Paras.CustTradeID = "A001";
    login.Paras.CustMoneyPwd = "123456";
    ASSERT_TRUE(login.Execute()) << login.LastMsg;
    next.Session.SessionDataSet.CopyFrom(login.DataSet);
    auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, next);
    form->SetTradeNo("A001");
    ui.OnModal("frmVantrel", [&](TForm&) { boxesWhenFundsOpened = SettlementBoxes(); });
    form->ShowModal();
  }
  const std::vector<std::string> expected{"系统提示|上次结果未知的划转已核实：" +
                                          DescribeJournalEntry(ReadJournal(journal)[0]) + " " + c.Told};
  EXPECT_EQ(boxesWhenFundsOpened, expected);
  EXPECT_EQ(SettlementBoxes(), expected);  // the funds form after the login tells nothing again
  EXPECT_EQ(sim_->Market().Trader("A001").value().MarketFunds, fundsBefore + c.Moved);
  ASSERT_EQ(ReadJournal(journal).size(), 1u);
  EXPECT_TRUE(ReadJournal(journal)[0].CheckedInDetails);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalForms,
    testing::Values(TSettleCase{"BookedLoginDialog", TFault::CloseMidReply, true, "已成功", 10000},
                    TSettleCase{"NotBookedLoginDialog", TFault::Drop, true, "未办理，资金没有变动", 0},
                    TSettleCase{"BookedFundsForm", TFault::CloseMidReply, false, "已成功", 10000},
                    TSettleCase{"NotBookedFundsForm", TFault::Drop, false, "未办理，资金没有变动", 0}),
    [](const testing::TestParamInfo<TSettleCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace vantrel
