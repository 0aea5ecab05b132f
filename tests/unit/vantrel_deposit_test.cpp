// The funds form's deposit registration page against the simulator: the host check, the
// checks in their order, the summary, the application as the middleware received it,
// the clearing, and an application whose reply was cut off.

#include <cstdint>
#include <string>
#include <vector>

#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

// The values a Windows message box returns for its Yes and No buttons.
constexpr int Yes = 6;
constexpr int No = 7;

// Drives page 7 of the form through the headless backend and compares what the user sees with what
// the simulator booked. Tests fill the page, set how questions are answered, click btnOk8 inside
// Open and read the simulator afterwards.
class VantrelDeposit : public VantrelForm {
 protected:
  // A complete application on page 7 of A001's form.
  void FillApplication(TfrmVantrel& f) {
    // The page must be shown first, as controls on a hidden page cannot take the focus.
    ui.SelectPage(f.PageControl, 7);
    // Emptied first, since the click does not select old text and the typing would add to it. The
    // password is then typed key by key, so the input's own key handling runs.
    f.txtMoneyPass8.SetText("");
    ASSERT_TRUE(ui.Focus(f.txtMoneyPass8));
    ui.TypeText(f, "123456");
    ui.SetText(f.txtMoney8, "2.5");
    ui.SetText(f.edtRelAccount, "6228480000000001");
    ui.SetText(f.edtRelBank, "农业银行");
    ui.SetText(f.edtRelName, "李四");
    ui.SelectItem(f.txtIO8, 1);
  }

  // What page 7 holds that a refusal must leave and the clearing empties.
  static std::vector<std::string> PageInputs(TfrmVantrel& f) {
    // The amount is at index 1, which the refusal test relies on.
    return {f.txtMoneyPass8.Text(), f.txtMoney8.Text(), f.edtRelName.Text(), f.edtRelAccount.Text(),
            f.edtRelBank.Text()};
  }

  std::vector<middleware::TSimApplication> Applications(const std::string& trader) {
    // Reads the simulator's own record, so the tests see what arrived and not what the form
    // believes it sent.
    return sim_->Market().Trader(trader).value().Applications;
  }

  // Answers the confirmation with `confirm`, every other Yes/No box with `other` and
  // every other box with OK.
  void AnswerQuestions(int confirm, int other = Yes) {
    // The answers are captured by value because the responder is called after this function has
    // returned.
    ui.SetMessageBoxResponder([confirm, other](const THeadlessBackend::TMessageBoxCall& call) {
      // The low four bits of the flags name the button set, and 4 is Yes/No, so a box with flags
      // 0x44 counts as a question. 1 is the OK result.
      if ((call.Flags & 0x0F) != 4) return 1;
      return call.Text.starts_with("确定要划转吗?") ? confirm : other;
    });
  }

  std::vector<const THeadlessBackend::TMessageBoxCall*> Questions() const {
    // The pointers lead into the backend's own list, so use them before ClearMessageBoxes.
    std::vector<const THeadlessBackend::TMessageBoxCall*> questions;
    for (const auto& box : ui.MessageBoxes())
      if ((box.Flags & 0x0F) == 4) questions.push_back(&box);
    return questions;
  }

  // The shipped scenario with a cut reply on the first application.
  void StartSimulatorCuttingTheFirstApplication() {
    TServerOptions options;
    options.Port = 0;
    options.Fault = middleware::TFault::CloseMidReply;
    // Only this trade code is cut, and only once, so the query that follows gets its full answer.
    options.FaultTradeCode = "90013";
    options.FaultTimes = 1;
    // Replaces any simulator already in sim_, together with the applications it booked.
    sim_ = std::make_unique<TMiddlewareServer>(
        middleware::ParseScenario(std::string(middleware::ShippedScenarioText()) + ExtraScenario, "test"),
        std::move(options));
    sim_->Start();
  }
};

TEST_F(VantrelDeposit, EachFailedCheckTellsMovesTheFocusAndSendsNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TfrmVantrel&)> Spoil;
    const char* Message;
    const char* Focus;
    // Entering the amount input empties it when its value is 0 or less.
    bool AmountEmptied = false;
  };
  const TCase cases[] = {
      {"no bank account", [](TfrmVantrel& f) { f.txtBankNo8.SetText(" "); }, "请选择正确的银行账号!",
       "txtBankNo8"},
      {"no market account", [](TfrmVantrel& f) { f.txtTradeNo8.SetText(""); }, "请选择正确的银行账号!",
       "txtTradeNo8"},
      {"no funds password", [](TfrmVantrel& f) { f.txtMoneyPass8.SetText(""); }, "请输入正确的客户资金密码!",
       "txtMoneyPass8"},
      {"zero amount", [](TfrmVantrel& f) { f.txtMoney8.SetText("0"); }, "划转金额不能小于或等于零!",
       "txtMoney8", true},
      {"negative amount", [](TfrmVantrel& f) { f.txtMoney8.SetText("-1"); }, "划转金额不能小于或等于零!",
       "txtMoney8", true},
      {"no amount", [](TfrmVantrel& f) { f.txtMoney8.SetText(""); }, "划转金额不能小于或等于零!",
       "txtMoney8"},
      {"three decimals below a fen", [](TfrmVantrel& f) { f.txtMoney8.SetText("0.004"); },
       "金额格式不正确，最多两位小数!", "txtMoney8"},
      {"three decimals that would round", [](TfrmVantrel& f) { f.txtMoney8.SetText("1.005"); },
       "金额格式不正确，最多两位小数!", "txtMoney8"},
      {"no remitter's account", [](TfrmVantrel& f) { f.edtRelAccount.SetText("  "); }, "汇款账号不能为空!",
       "edtRelAccount"},
      {"no remitter's bank", [](TfrmVantrel& f) { f.edtRelBank.SetText(""); }, "汇款银行不能为空!",
       "edtRelBank"},
      {"no remitter's name", [](TfrmVantrel& f) { f.edtRelName.SetText(""); }, "汇款姓名不能为空!",
       "edtRelName"},
      {"password before amount",
       [](TfrmVantrel& f) {
         f.txtMoneyPass8.SetText("");
         f.txtMoney8.SetText("0");
       },
       "请输入正确的客户资金密码!", "txtMoneyPass8"},
      {"remitter's account before bank and name",
       [](TfrmVantrel& f) {
         f.edtRelAccount.SetText("");
         f.edtRelBank.SetText("");
         f.edtRelName.SetText("");
       },
       "汇款账号不能为空!", "edtRelAccount"},
  };
  Open("A001", [&](TfrmVantrel& f) {
    const std::string bankNo = f.txtBankNo8.Text();
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      f.SetTradeNo("A001");
      f.txtBankNo8.SetText(bankNo);
      FillApplication(f);
      c.Spoil(f);
      std::vector<std::string> before = PageInputs(f);
      if (c.AmountEmptied) before[1].clear();
      const std::size_t logLines = f.RichLogs.Lines().size();
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(f.btnOk8));
      ExpectOneRefusal(f, c.Message, c.Focus);
      EXPECT_EQ(f.RichLogs.Lines().size(), logLines);  // no request logged a block
      EXPECT_EQ(PageInputs(f), before);
    }
  });
  EXPECT_TRUE(Applications("A001").empty());
}

TEST_F(VantrelDeposit, TheApplicationGoesOutAsTypedWithoutThePageZeroBankPassword) {
  // Bank 002 asks for its bank password on page 0, so one can be typed there.
  StartSimulator([](std::string t) {
    return Replaced(std::move(t), "IFRATE=1\nPASSWORD=\n50015", "IFRATE=1\nPASSWORD=50005,50006\n50015");
  });
  std::vector<THostWnd> asked;
  state_.Forms.HostVerify.SetHostVerify(0x99, "主机拒绝");
  state_.Forms.HostVerify.SetChannel({[&](THostWnd host, THostWnd) -> std::intptr_t {
                                        asked.push_back(host);
                                        return 0;
                                      },
                                      [](THostWnd, const std::string&) {}});
  Open("A001", [&](TfrmVantrel& f) {
    ASSERT_TRUE(f.PanBankPwdMask1.Visible());
    ASSERT_TRUE(ui.Focus(f.txtBankPass1));
    ui.TypeText(f, "654321");
    const std::string page0BankPass = f.txtBankPass1.Text();

    FillApplication(f);
    // Whatever the picker shows, the date goes out as yyyymmdd.
    f.edtRelDate.SetFormat("dd/MM/yyyy");
    f.edtRelDate.SetDateTime(LocalDateTime{2026, 3, 5, 14, 30, 0, 0});
    AnswerQuestions(Yes);
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk8));

    const auto questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->Text,
              "确定要划转吗?\r\n\r"
              "银行账号 : 6222020012345678\r\n\r"
              "签约银行 : 华信银行\r\n\r"
              "市场账号 : A001\r\n\r"
              "申请金额 : 2.50\r\n\r"  // the caption [IOLabel] gives lblMoney8
              "汇款账号 : 6228480000000001\r\n\r"
              "汇款银行 : 农业银行\r\n\r"
              "汇款姓名 : 李四\r\n\r");
    EXPECT_EQ(questions[0]->Title, "系统提示");
    EXPECT_EQ(questions[0]->Flags, 0x24u);  // Yes and No, the question icon
    // Then only the request's own message; the form adds none.
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);

    // Page 7 is cleared, the method and the date stay; page 0 is not touched.
    EXPECT_EQ(PageInputs(f), (std::vector<std::string>{"", "", "", "", ""}));
    EXPECT_EQ(f.txtIO8.ItemIndex(), 1);
    EXPECT_EQ(FormatYmd(f.edtRelDate.DateTime()), "20260305");
    EXPECT_EQ(f.txtBankPass1.Text(), page0BankPass);
    // AutoQueryFlag is on in the sample: the applications are listed at once.
    EXPECT_EQ(f.DBInMoreGrid.DataSource(), &f.InMoneyApplyQuery->DataSource);
    EXPECT_EQ(f.InMoneyApplyQuery->DataSet.RecordCount(), 1);
  });
  EXPECT_EQ(asked, (std::vector<THostWnd>{0x99}));
  const auto applications = Applications("A001");
  ASSERT_EQ(applications.size(), 1u);
  const middleware::TSimApplication& a = applications[0];
  EXPECT_EQ(a.CustBankAcctNo, "6222020012345678");
  EXPECT_EQ(a.InOutStart, "2");
  EXPECT_EQ(a.RelDate, "20260305");
  EXPECT_EQ(a.RelName, "李四");
  EXPECT_EQ(a.RelAccount, "6228480000000001");
  EXPECT_EQ(a.RelBankName, "农业银行");
  EXPECT_EQ(a.ChangeMoney, 250);
  EXPECT_EQ(a.MoneySty, "0");
  EXPECT_EQ(a.MoneyType, "0");
  EXPECT_EQ(a.BusinType, "0");
  EXPECT_FALSE(a.WithBankPass);
}

TEST_F(VantrelDeposit, ExactAmountsInFen) {
  // Not 1234567890 fen: that is a password of the tests, and the journal holds amounts.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"0.01", 1}, {"2.5", 250}, {"12345678.95", 1234567895}};
  Open("A001", [&](TfrmVantrel& f) {
    AnswerQuestions(Yes);
    for (const auto& [text, fen] : cases) {
      SCOPED_TRACE(text);
      FillApplication(f);
      f.txtMoney8.SetText(text);
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(f.btnOk8));
      ASSERT_FALSE(Questions().empty());
      EXPECT_NE(Questions()[0]->Text.find(" : " + FenToYuan(fen) + "\r\n\r"), std::string::npos);
      EXPECT_EQ(f.InMoneyApply->ChangeMoney, std::to_string(fen));
    }
  });
  const auto applications = Applications("A001");
  ASSERT_EQ(applications.size(), std::size(cases));
  for (std::size_t i = 0; i < applications.size(); ++i)
    EXPECT_EQ(applications[i].ChangeMoney, cases[i].second);
}

TEST_F(VantrelDeposit, AHostRefusalOrANoSendsNothingAndLeavesTheInputs) {
  // Captured by reference, so the same open form meets a refusal first and, once it is 0, a
  // consent.
  int answer = 1;
  std::vector<std::string> refusals;
  state_.Forms.HostVerify.SetHostVerify(0x99, "主机拒绝");
  state_.Forms.HostVerify.SetChannel({[&](THostWnd, THostWnd) -> std::intptr_t { return answer; },
                                      [&](THostWnd, const std::string& text) { refusals.push_back(text); }});
  Open("A001", [&](TfrmVantrel& f) {
    FillApplication(f);
    const std::vector<std::string> before = PageInputs(f);
    const std::size_t logLines = f.RichLogs.Lines().size();
    AnswerQuestions(No);
    ui.ClearMessageBoxes();
    // The host refuses: its text, no question, nothing sent.
    ASSERT_TRUE(ui.Click(f.btnOk8));
    EXPECT_EQ(refusals, (std::vector<std::string>{"主机拒绝"}));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(PageInputs(f), before);
    // The host allows, the trader answers No.
    answer = 0;
    // The first click left no box, so the one question counted below belongs to this click.
    ASSERT_TRUE(ui.Click(f.btnOk8));
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(PageInputs(f), before);
    EXPECT_EQ(f.RichLogs.Lines().size(), logLines);
  });
  EXPECT_TRUE(Applications("A001").empty());
}

TEST_F(VantrelDeposit, WithoutAutoQueryTheGridIsNotRefreshed) {
  // Written before Open, so the form starts with the setting off.
  WriteSampleIni([](std::string t) { return Replaced(std::move(t), "AutoQueryFlag=1", "AutoQueryFlag=0"); });
  Open("A001", [&](TfrmVantrel& f) {
    FillApplication(f);
    AnswerQuestions(Yes);
    ASSERT_TRUE(ui.Click(f.btnOk8));
    // Only the refresh is left out; the application is sent and the page cleared as usual.
    EXPECT_NE(f.DBInMoreGrid.DataSource(), &f.InMoneyApplyQuery->DataSource);
    EXPECT_EQ(f.txtMoney8.Text(), "");
  });
  EXPECT_EQ(Applications("A001").size(), 1u);
}

TEST_F(VantrelDeposit, ACutReplyOffersTheApplicationQueryAndSendsNothingAgain) {
  for (const int answer : {Yes, No}) {
    SCOPED_TRACE(answer);
    StartSimulatorCuttingTheFirstApplication();
    Open("A001", [&](TfrmVantrel& f) {
      FillApplication(f);
      AnswerQuestions(Yes, answer);
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Click(f.btnOk8));
      EXPECT_EQ(f.InMoneyApply->Outcome().Kind, TExecuteOutcome::Unknown) << f.InMoneyApply->LastMsg;
      // The confirmation, then the offer of the query.
      const auto questions = Questions();
      ASSERT_EQ(questions.size(), 2u);
      EXPECT_NE(questions[1]->Text.find("是否现在查询入金登记申请"), std::string::npos);
      EXPECT_EQ(questions[1]->Title, "系统提示");
      if (answer == Yes) {
        // The query shows the application that was booked before the reply was cut.
        EXPECT_EQ(f.DBInMoreGrid.DataSource(), &f.InMoneyApplyQuery->DataSource);
        ASSERT_EQ(f.InMoneyApplyQuery->DataSet.RecordCount(), 1);
        EXPECT_EQ(Trim(f.InMoneyApplyQuery->DataSet.FieldByName("RelName").AsString()), "李四");
      } else {
        EXPECT_NE(f.DBInMoreGrid.DataSource(), &f.InMoneyApplyQuery->DataSource);
      }
      // Cleared either way.
      EXPECT_EQ(PageInputs(f), (std::vector<std::string>{"", "", "", "", ""}));
    });
    EXPECT_EQ(Applications("A001").size(), 1u);  // booked once, never sent again
  }
}

}  // namespace
}  // namespace vantrel
