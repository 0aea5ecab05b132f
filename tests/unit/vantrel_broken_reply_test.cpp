// Replies that break off after their first packet, met through the funds form as a trader
// meets them: a transfer whose reply turns into an error packet is told done with the
// incomplete-reply text (never "bank busy, try later", which would have it sent twice), and
// a details query cut after its first packet fails with its reason, its grid showing no
// part as the whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_middleware.h"
#include "forms/vantrel_form.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

class VantrelBrokenReply : public VantrelForm {
 protected:
  VantrelBrokenReply() {
    ui.SetMessageBoxResponder([](const THeadlessBackend::TMessageBoxCall& call) {
      if ((call.Flags & 0x0F) != 4) return 1;
      return call.Text.starts_with("确定要划转吗") ? mrYes : mrNo;
    });
    // The details only when the trader asks for them.
    WriteSampleIni(
        [](std::string t) { return Replaced(std::move(t), "AutoQueryFlag=1", "AutoQueryFlag=0"); });
  }
  ~VantrelBrokenReply() override {
    if (sim_) sim_->Stop();
  }

  void StartSim(TServerOptions options) {
    options.Port = 0;
    sim_ = std::make_unique<TMiddlewareServer>(
        middleware::ParseScenario(std::string(middleware::ShippedScenarioText()) + ExtraScenario, "test"),
        std::move(options));
    sim_->Start();
  }

  // The funds password and 100.00 typed on page 0, 划 转 pressed, the confirmation answered Yes.
  void Transfer(TfrmVantrel& f) {
    ui.SelectPage(f.PageControl, 0);
    ASSERT_TRUE(ui.Focus(f.txtMoneyPass1));
    ui.TypeText(f, "123456");
    ASSERT_TRUE(ui.Focus(f.txtMoney1));
    ui.TypeText(f, "100");
    ASSERT_TRUE(ui.Click(f.btnOk1));
  }

  std::string Boxes() const {
    std::string all;
    for (const auto& box : ui.MessageBoxes()) all += box.Text + "\n";
    return all;
  }

  std::vector<std::string> Serials(TfrmVantrel& f) {
    std::vector<std::string> serials;
    TRecordSet* set = f.DBMoreGrid.DataSet();
    if (set == nullptr || !set->Active()) return serials;
    const int field = set->FieldIndex("CompWaterID");
    for (int row = 0; row < set->RecordCount(); ++row) serials.emplace_back(set->CellText(row, field));
    return serials;
  }
};

TEST_F(VantrelBrokenReply, ATransferWhoseReplyTurnsIntoAnErrorIsToldDoneNeverBusy) {
  TServerOptions options;
  options.Fault = middleware::TFault::FailAfterFirst;
  options.FaultTradeCode = "90004";
  options.FaultTimes = 1;
  StartSim(std::move(options));
  LogIn("A001");
  const auto before = sim_->Market().Trader("A001").value().MarketFunds;
  Open(
      "A001",
      [&](TfrmVantrel& f) {
        ui.ClearMessageBoxes();
        Transfer(f);
        const std::string boxes = Boxes();
        EXPECT_NE(boxes.find("已办理成功，但应答数据无法完整显示"), std::string::npos) << boxes;
        EXPECT_NE(boxes.find("请勿重复提交"), std::string::npos) << boxes;
        EXPECT_EQ(boxes.find("请稍后再试"), std::string::npos) << boxes;
        EXPECT_EQ(boxes.find("结果未知"), std::string::npos) << boxes;
        EXPECT_EQ(f.Vantrel->Outcome().Kind, TExecuteOutcome::DoneReplyIncomplete);
      },
      false);
  // Booked once.
  EXPECT_EQ(sim_->Market().Trader("A001").value().MarketFunds, before + 10000);
}

TEST_F(VantrelBrokenReply, ADetailsQueryCutAfterItsFirstPacketFailsAndTheGridShowsNoPartOfIt) {
  TServerOptions options;
  options.PacketSize = 700;
  options.Fault = middleware::TFault::CloseMidReply;
  options.FaultTradeCode = "90002";
  options.FaultTimes = 1;
  StartSim(std::move(options));
  Open("A001", [&](TfrmVantrel& f) {
    for (int i = 0; i < 6; ++i) Transfer(f);
    ui.SelectPage(f.PageControl, 1);
    f.txtBankNo2.SetText("");
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk2));
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("应答不完整"), std::string::npos) << boxes;
    EXPECT_TRUE(Serials(f).empty()) << "a part of the reply is shown as the whole";

    // Whole, the newest transfers come last.
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.Click(f.btnOk2));
    const std::vector<std::string> serials = Serials(f);
    EXPECT_EQ(serials.size(), 8u);  // the scenario's two and the six made here
  });
}

// The middleware answering a state look-up with "00000" and no record: the simulator always
// has a record or refuses, so a peer of the test's own answers.
TEST_F(VantrelBrokenReply, AStateLookUpAnsweredWithoutARecordNeverShowsAnotherSerialsState) {
  LogIn("A001");
  fakemw::TFakeMiddleware fake;
  state_.Session.LoginInfo.Port = fake.Port();
  using fakemw::SuccessData;
  using fakemw::TStep;
  fake.Push({TStep::Packet(SuccessData({"OrderCode", "Param", "ProRet"}, {{"002", "90015", "0"}}))});
  fake.Push({TStep::Packet(SuccessData({"CompWaterID", "CustBankAcctNo", "TradeType"},
                                       {{"W1", "6222020012345678", "1"}, {"W2", "6222020012345678", "0"}}))});
  fake.Push({TStep::Packet(SuccessData({"CompWaterID", "BankWaterID", "WaterState"}, {{"W1", "B1", "0"}}))});
  fake.Push({TStep::Packet(fakemw::ReplyHeader("00000", false, 3))});
  Open(
      "A001",
      [&](TfrmVantrel& f) {
        ASSERT_TRUE(f.State.Forms.Permissions.StateQuery);
        ui.SelectPage(f.PageControl, 1);
        f.txtBankNo2.SetText("");
        ASSERT_TRUE(ui.Click(f.btnOk2));
        ui.ClearMessageBoxes();
        ASSERT_TRUE(ui.DoubleClick(f.DBMoreGrid));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].Text.find("B1"), std::string::npos) << ui.MessageBoxes()[0].Text;

        f.DBMoreGrid.DataSet()->SetRecNo(2);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(ui.DoubleClick(f.DBMoreGrid));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].Text, "没有查到流水号 W2 的状态记录。");
        EXPECT_TRUE(f.QueryVantrelState->DataSet.IsEmpty());
      },
      false);
}

}  // namespace
}  // namespace vantrel
