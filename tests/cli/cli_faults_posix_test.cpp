// The fault table walked through the built vantrel: a login, a transfer in that meets
// the case's fault, the same transfer again and the market funds, as one session. Each
// case ends within its time-out, says what became of the transfer, and the session
// goes on: after a fault of the middleware the next transfer is done, and the funds show
// exactly the transfers the middleware booked.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli_process_support.h"
#include "fault_matrix.h"

namespace vantrel {
namespace {

using faults::TExpect;
using faults::TFaultCase;
using faults::TProxyFault;

const std::string TransferLine =
    "request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 BankID=002 "
    "Direction=1 ChangeMoney=10000\n";

class CliFaults : public CliProcessTest, public testing::WithParamInterface<TFaultCase> {};

TEST_P(CliFaults, EndInTimeTellTheTransfersFateAndTheSessionGoesOn) {
  const TFaultCase& c = GetParam();
  if (c.NeedsDaemon()) {
    VANTREL_REQUIRE_PROGRAMS(c.Proxy == TProxyFault::Http407 ? "tinyproxy" : "danted");
  }
  StartSimulator(c.SimOptions, c.KeepConnection ? "1" : "0",
                 {{"TimeOut", std::to_string(faults::ConnectTimeOutMs)},
                  {"ReadTimeOut", std::to_string(faults::ReadTimeOutMs)}});
  ASSERT_NE(port_, 0) << simulator_->Log();
  const faults::TFaultyProxy proxy = faults::StartFaultyProxy(c.Proxy, work_.Path(), port_);

  std::vector<std::string> argv{VANTREL_CLI_EXE, "--home", home_.Path(), "--format", "json"};
  if (c.Proxy != TProxyFault::None) {
    const char* kind = proxy.Type == 0 ? "socks4" : proxy.Type == 2 ? "socks5" : "http";
    argv.insert(argv.end(), {"--proxy", kind, "127.0.0.1:" + std::to_string(proxy.Port)});
  }
  argv.push_back("session");

  const auto began = std::chrono::steady_clock::now();
  TPipedRun run(argv, work_.Path());
  ASSERT_TRUE(run.Write("login A001 123456\n"));
  if (!c.WaitForSimulator.empty()) {
    ASSERT_TRUE(WaitForSimulatorLog(c.WaitForSimulator)) << simulator_->Log();
  }
  ASSERT_TRUE(run.Write(TransferLine + TransferLine +
                        "request TQueryMarketMoney CustTradeID=A001 CustMoneyPwd=123456\n"));
  const TProcessRun done = run.Finish();
  // A proxy that never answers holds the login at most for its time-out; after the failed
  // login the others send nothing and fail at once.
  const int waits = 1;
  EXPECT_LT(std::chrono::steady_clock::now() - began,
            std::chrono::milliseconds(waits * c.BoundMs) + faults::Slack);

  const auto results = JsonLines(done.Out);
  ASSERT_EQ(results.size(), 4u) << done.Out << done.Err;
  const auto message = [&](size_t i) { return results[i]["lastMsg"].String; };
  const auto says = [&](size_t i, const std::string& text) {
    return message(i).find(text) != std::string::npos;
  };

  if (c.Proxy == TProxyFault::None) {
    EXPECT_EQ(done.ExitCode, c.Transfer == TExpect::Done ? 0 : 1) << done.Err;
    EXPECT_TRUE(results[0]["ok"].Bool) << done.Out;
  } else {
    // Every connection goes through the proxy: the login fails before a byte is sent.
    EXPECT_EQ(done.ExitCode, 1) << done.Err;
    EXPECT_FALSE(results[0]["ok"].Bool) << done.Out;
    // The configured prefix and the proxy's reason after it.
    EXPECT_TRUE(message(0).starts_with("连接资金中间件失败：")) << message(0);
    EXPECT_GT(message(0).size(), std::string("连接资金中间件失败：").size()) << message(0);
    // Without a login nothing goes out: every later command says so.
    for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(message(i), "未登录") << i;
    return;
  }

  switch (c.Transfer) {
    case TExpect::Done:
      EXPECT_TRUE(results[1]["ok"].Bool) << done.Out << done.Err;
      EXPECT_EQ(message(1), faults::TransferDoneText);
      break;
    case TExpect::NotSent:
      EXPECT_FALSE(results[1]["ok"].Bool);
      EXPECT_TRUE(says(1, faults::NotSentText)) << message(1);
      EXPECT_FALSE(says(1, faults::OutcomeUnknownText)) << message(1);
      break;
    case TExpect::OutcomeUnknown:
      EXPECT_FALSE(results[1]["ok"].Bool);
      EXPECT_TRUE(says(1, faults::OutcomeUnknownText)) << message(1);
      EXPECT_FALSE(says(1, faults::NotSentText)) << message(1);
      break;
  }
  if (!c.Logged.empty()) {
    EXPECT_NE(done.Err.find(c.Logged), std::string::npos) << done.Err;
  }

  // The fault hit once: the next transfer is done, and the funds show every transfer the
  // middleware booked (a reply that was lost still booked its transfer).
  EXPECT_TRUE(results[2]["ok"].Bool) << done.Out << done.Err;
  EXPECT_EQ(message(2), faults::TransferDoneText);
  ASSERT_TRUE(results[3]["ok"].Bool) << done.Out;
  ASSERT_EQ(results[3]["rows"].Items.size(), 1u);
  EXPECT_EQ(Cell(results[3], 0, "CurBalance"), "100200.00");
}

INSTANTIATE_TEST_SUITE_P(Table, CliFaults, testing::ValuesIn(faults::Cases()), faults::TCaseName());

}  // namespace
}  // namespace vantrel
