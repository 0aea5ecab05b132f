// The fault table walked through the funds form headless: A001 logs in directly, then a
// transfer in of 100.00 on page 0 meets the case's fault (the simulator's, or the proxy
// the trader switched to). Each case ends within its time-out, its box tells the
// transfer's fate, and the form stays usable: back on a direct connection the next
// transfer is done, and the middleware booked exactly the transfers it should have.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fault_matrix.h"
#include "forms/vantrel_form.h"
#include "net/socks_param.h"
#include "vantrel-middleware/sim_options.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

using faults::TExpect;
using faults::TFaultCase;
using faults::TProxyFault;


class VantrelFaults : public VantrelForm, public testing::WithParamInterface<TFaultCase> {
 protected:
  VantrelFaults() {
    // The confirmation is answered Yes; the offer to look at the details after a lost
    // reply No, so only the transfers reach the middleware.
    ui.SetMessageBoxResponder([](const THeadlessBackend::TMessageBoxCall& call) {
      if ((call.Flags & 0x0F) != 4) return 1;
      return call.Text.starts_with("确定要划转吗") ? mrYes : IdNo;
    });
  }
  ~VantrelFaults() override {
    // Its threads log into this object.
    if (sim_) sim_->Stop();
  }

  void StartSim(const std::vector<std::string>& args) {
    TServerOptions options = middleware::ParseCommandLine(args).Server;
    options.Port = 0;
    options.TrickleGapMs = std::max(options.TrickleGapMs, 1);
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      simLog_ += line + "\n";
    };
    sim_ = std::make_unique<TMiddlewareServer>(
        middleware::ParseScenario(std::string(middleware::ShippedScenarioText()) + ExtraScenario, "test"),
        std::move(options));
    sim_->Start();
  }

  bool WaitForSimLog(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (simLog_.find(text) != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Types the funds password and 100.00 and presses the button; the time it took.
  std::chrono::steady_clock::duration Transfer(TfrmVantrel& f) {
    ui.ClearMessageBoxes();
    EXPECT_TRUE(ui.Focus(f.txtMoneyPass1));
    ui.TypeText(f, "123456");
    f.txtMoney1.SetText("100");
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(ui.Click(f.btnOk1));
    return std::chrono::steady_clock::now() - began;
  }

  std::string Boxes() const {
    std::string all;
    for (const auto& box : ui.MessageBoxes()) all += box.Text + "\n";
    return all;
  }

  std::string TraderLogs() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(home_.Path() + "logs"))
      all += GbkToUtf8(ReadWholeFile(entry.path().string()).value_or(""));
    return all;
  }

  std::mutex mutex_;
  std::string simLog_;
  TempDir proxyDir_;
};

TEST_P(VantrelFaults, EndInTimeTellTheTransfersFateAndTheFormGoesOn) {
  const TFaultCase& c = GetParam();
  if (c.NeedsDaemon()) {
#ifdef _WIN32
    GTEST_SKIP() << "the proxy daemons run natively";
#else
    VANTREL_REQUIRE_PROGRAMS(c.Proxy == TProxyFault::Http407 ? "tinyproxy" : "danted");
#endif
  }
  WriteSampleIni([&](std::string t) {
    t = Replaced(std::move(t), "\r\nTimeOut=5000", "\r\nTimeOut=" + std::to_string(faults::ConnectTimeOutMs));
    t = Replaced(std::move(t), "ReadTimeOut=30000", "ReadTimeOut=" + std::to_string(faults::ReadTimeOutMs));
    return Replaced(std::move(t), "ConnectStyle=0", c.KeepConnection ? "ConnectStyle=1" : "ConnectStyle=0");
  });
  StartSim(c.SimOptions);
  LogIn("A001");
  if (!c.WaitForSimulator.empty()) {
    ASSERT_TRUE(WaitForSimLog(c.WaitForSimulator)) << simLog_;
  }
  const faults::TFaultyProxy proxy = faults::StartFaultyProxy(c.Proxy, proxyDir_.Path(), sim_->Port());
  const auto before = sim_->Market().Trader("A001").value();

  Open("A001", [&](TfrmVantrel& f) {
    if (c.Proxy != TProxyFault::None) {
      TSocksParam settings;
      settings.UseSocks = true;
      settings.SocksType = static_cast<std::uint8_t>(proxy.Type);
      settings.SocksHost = "127.0.0.1";
      settings.SocksPort = proxy.Port;
      state_.Net.SetSocksSettings(settings);
    }
    EXPECT_LT(Transfer(f), std::chrono::milliseconds(c.BoundMs) + faults::Slack);
    const std::string boxes = Boxes();
    const bool done = boxes.find(faults::TransferDoneText) != std::string::npos;
    const bool notSent = boxes.find(faults::NotSentText) != std::string::npos;
    const bool unknown = boxes.find(faults::OutcomeUnknownText) != std::string::npos;
    EXPECT_EQ(done, c.Transfer == TExpect::Done) << boxes;
    EXPECT_EQ(notSent, c.Transfer == TExpect::NotSent) << boxes;
    EXPECT_EQ(unknown, c.Transfer == TExpect::OutcomeUnknown) << boxes;
    EXPECT_EQ((f.Vantrel->Outcome().Kind == TExecuteOutcome::Unknown), c.Transfer == TExpect::OutcomeUnknown);
    if (!c.Logged.empty()) {
      EXPECT_NE(TraderLogs().find(c.Logged), std::string::npos) << TraderLogs();
    }

    // Back on a direct connection the next transfer is done.
    state_.Net.SetSocksSettings(TSocksParam());
    Transfer(f);
    EXPECT_NE(Boxes().find(faults::TransferDoneText), std::string::npos) << Boxes();
    EXPECT_NE(f.Vantrel->Outcome().Kind, TExecuteOutcome::Unknown);
  });
  // A lost reply still booked its transfer; a request not sent booked nothing.
  const int booked = c.Transfer == TExpect::NotSent ? 1 : 2;
  EXPECT_EQ(sim_->Market().Trader("A001").value().MarketFunds, before.MarketFunds + booked * 10000);
}

INSTANTIATE_TEST_SUITE_P(Table, VantrelFaults, testing::ValuesIn(faults::Cases()), faults::TCaseName());

}  // namespace
}  // namespace vantrel
