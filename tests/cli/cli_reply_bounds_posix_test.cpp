// The built vantrel against peers whose replies break their bounds or break off: a peer
// of the test's own that keeps sending packets flagged "Y" (the command ends within the
// request's deadline, with a clear message and bounded memory), and the simulator cutting
// a transfer's or a details query's reply after its first packet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_process_support.h"
#include "fake_middleware.h"
#include "fault_matrix.h"
#include "protocol/wire.h"

namespace vantrel {
namespace {

// A run of the built vantrel with the peak resident memory of its process.
struct TMeasuredRun {
  TProcessRun Run;
  long PeakKilobytes = 0;
  std::chrono::steady_clock::duration Took{};
};

// The environment of the measured program. Under AddressSanitizer its quarantine of freed
// blocks (256 MB by default) is the sanitizer's memory, not the program's: kept small.
std::vector<std::string> MeasuredEnvironment() {
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=quarantine_size_mb=8";
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
      asan = entry + ":quarantine_size_mb=8";
    else
      env.push_back(entry);
  }
  env.push_back(asan);
  return env;
}

TMeasuredRun SessionMeasured(const std::string& home, const std::string& script, const std::string& dir) {
  const std::string inPath = dir + "stdin.txt", outPath = dir + "stdout.txt", errPath = dir + "stderr.txt";
  WriteFileAtomic(inPath, script);
  std::vector<std::string> argv{VANTREL_CLI_EXE, "--home", home, "--format", "json", "session"};
  const std::vector<std::string> env = MeasuredEnvironment();
  // Everything exec needs is made before the fork: the test's threads may hold the heap's lock.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const auto began = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  for (const int fd : {in, out, err})
    if (fd >= 0) ::close(fd);
  TMeasuredRun measured;
  int status = 0;
  rusage usage{};
  while (pid > 0 && ::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  measured.Took = std::chrono::steady_clock::now() - began;
  measured.PeakKilobytes = usage.ru_maxrss;
  measured.Run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  measured.Run.Out = ReadWholeFile(outPath).value_or("");
  measured.Run.Err = ReadWholeFile(errPath).value_or("");
  return measured;
}

// Reads one request as the middleware does.
void ReadRequest(nettest::TTestSocket& socket) {
  const std::string prefix = socket.Recv(PrefixSize);
  if (prefix.size() == PrefixSize) socket.Recv(static_cast<std::size_t>(std::stoi(prefix.substr(0, 4))));
}

// One packet of a successful reply that announces another.
std::string MorePacket(const std::vector<std::string>& names,
                       const std::vector<std::vector<std::string>>& rows) {
  const std::string data =
      names.empty() ? fakemw::ReplyHeader("00000", true, 1) : fakemw::SuccessData(names, rows, true);
  return BuildReplyPrefix(data.size()) + data;
}

using CliReplyBounds = CliProcessTest;

TEST_F(CliReplyBounds, APeerThatKeepsSendingPacketsFlaggedYEndsTheCommandWithinTheDeadline) {
  // Packets as full as a packet gets, of login rows.
  std::vector<std::vector<std::string>> rows;
  for (std::string packet; packet.size() < MaxPacketData - HeaderSize - 200;) {
    rows.push_back({"002", "华信银行", "6222020012345678", "0", "1", "0", "http://127.0.0.1/"});
    packet = fakemw::ReplyBody(
        {"BankID", "BankName", "CustBankAcctNo", "MoneyType", "CompId", "BankType", "Url"}, rows);
  }
  const std::string full =
      MorePacket({"BankID", "BankName", "CustBankAcctNo", "MoneyType", "CompId", "BankType", "Url"}, rows);
  const std::string empty = MorePacket({}, {});
  struct TCase {
    std::string Name;
    std::string Packet;
    std::chrono::milliseconds Gap;  // between packets
    int RequestTimeOutMs;
    std::string Reason;
  };
  const TCase cases[] = {
      {"full packets of rows", full, std::chrono::milliseconds(0), 60000, "上限"},
      {"packets without rows", empty, std::chrono::milliseconds(0), 60000, "应答超过 100000 个数据包的上限"},
      {"a packet now and then", empty, std::chrono::milliseconds(50), 2000, "请求在 2 秒内没有完成"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    StartSimulator({}, "0", {{"RequestTimeOut", std::to_string(c.RequestTimeOutMs)}});
    nettest::TLoopbackServer peer([&c](nettest::TTestSocket& socket) {
      ReadRequest(socket);
      while (socket.SendAll(c.Packet))
        if (c.Gap.count() > 0) std::this_thread::sleep_for(c.Gap);
    });
    const TMeasuredRun measured = SessionMeasured(
        home_.Path(), "login A001 123456 127.0.0.1 " + std::to_string(peer.Port()) + "\n", work_.Path());
    EXPECT_EQ(measured.Run.ExitCode, 1) << measured.Run.Err;
    EXPECT_LT(measured.Took, std::chrono::milliseconds(c.RequestTimeOutMs) + faults::Slack);
    EXPECT_LT(measured.PeakKilobytes, 200 * 1024) << "peak resident memory of vantrel";
    const auto results = JsonLines(measured.Run.Out);
    ASSERT_EQ(results.size(), 1u) << measured.Run.Out;
    EXPECT_FALSE(results[0]["ok"].Bool);
    const std::string message = results[0]["lastMsg"].String;
    EXPECT_NE(message.find("应答不完整"), std::string::npos) << message;
    EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    EXPECT_TRUE(results[0]["rows"].Items.empty());
  }
}

const std::string TransferLine =
    "request TVantrel CustTradeID=A001 CustMoneyPwd=123456 CustBankAcctNo=6222020012345678 BankID=002 "
    "Direction=1 ChangeMoney=10000\n";
const std::string DetailsLine = "request TQueryTransferMore CustTradeID=A001 CustMoneyPwd=123456\n";

// The error packet's "bank busy, try later" would invite a second transfer of money that has moved.
TEST_F(CliReplyBounds, ATransferWhoseReplyFailsAfterItsFirstPacketIsToldDoneWithTheIncompleteReplyText) {
  StartSimulator({"--fault", "fail-after-first", "--fault-on", "90004", "--fault-times", "1"});
  ASSERT_NE(port_, 0) << simulator_->Log();
  const auto run = Session("login A001 123456\n" + TransferLine +
                           "request TQueryMarketMoney CustTradeID=A001 CustMoneyPwd=123456\n");
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 3u) << run.Out << run.Err;
  const TJson& transfer = results[1];
  EXPECT_TRUE(transfer["ok"].Bool) << run.Out;
  const std::string message = transfer["lastMsg"].String;
  EXPECT_NE(message.find("已办理成功，但应答数据无法完整显示"), std::string::npos) << message;
  EXPECT_NE(message.find("请勿重复提交"), std::string::npos) << message;
  EXPECT_EQ(message.find("请稍后再试"), std::string::npos) << message;
  EXPECT_EQ(transfer["returnCode"].String, "");
  EXPECT_TRUE(transfer["rows"].Items.empty());
  // It was booked once.
  ASSERT_TRUE(results[2]["ok"].Bool) << run.Out;
  EXPECT_EQ(Cell(results[2], 0, "CurBalance"), "100100.00");
}

TEST_F(CliReplyBounds, ADetailsQueryCutAfterItsFirstPacketFailsWithItsReasonAndShowsNoPartAsTheWhole) {
  StartSimulator({"--packet-size", "700", "--fault", "close", "--fault-on", "90002", "--fault-times", "1"});
  ASSERT_NE(port_, 0) << simulator_->Log();
  std::string script = "login A001 123456\n";
  for (int i = 0; i < 6; ++i) script += TransferLine;
  script += DetailsLine + DetailsLine;
  const auto run = Session(script);
  const auto results = JsonLines(run.Out);
  ASSERT_EQ(results.size(), 9u) << run.Out << run.Err;
  std::vector<std::string> serials;
  for (int i = 1; i <= 6; ++i) {
    ASSERT_TRUE(results[i]["ok"].Bool) << run.Out;
    serials.push_back(Cell(results[i], 0, "CompWaterID"));
  }
  const TJson& cut = results[7];
  EXPECT_FALSE(cut["ok"].Bool) << run.Out;
  EXPECT_NE(cut["lastMsg"].String.find("应答不完整"), std::string::npos) << cut["lastMsg"].String;
  EXPECT_NE(cut["lastMsg"].String.find("网络连接已被对方关闭"), std::string::npos) << cut["lastMsg"].String;
  EXPECT_TRUE(cut["rows"].Items.empty()) << run.Out;
  // Whole, the reply lists every transfer, the newest last.
  const TJson& whole = results[8];
  ASSERT_TRUE(whole["ok"].Bool) << run.Out;
  std::vector<std::string> listed;
  for (size_t row = 0; row < whole["rows"].Items.size(); ++row)
    listed.push_back(Cell(whole, row, "CompWaterID"));
  ASSERT_GE(listed.size(), serials.size());
  EXPECT_EQ(std::vector<std::string>(listed.end() - 6, listed.end()), serials);
}

}  // namespace
}  // namespace vantrel
