// vantrel probe in process: the server list of Bank.ini checked against loopback ports
// that accept or refuse, and through a proxy that never answers.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "hanging_server.h"
#include "json_reader.h"
#include "net_test_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using clitest::ParseJson;
using clitest::TJson;

// Gives each test an empty home directory of its own and makes it the process-wide application
// path. A test first writes Bank.ini there with WriteIni, then calls Probe, which runs the command
// on string streams and hands back the exit code and the text printed. Ports are chosen at run
// time, so the ini text is put together inside the tests.
class CliProbeTest : public ::testing::Test {
 protected:
  // The old path is read in the initializer, before the body replaces it. The destructor body puts
  // it back before the members are destroyed, so the application path does not point at a home
  // that is gone.
  CliProbeTest() : oldAppPath_(AppPath()) { SetAppPath(home_.Path()); }
  ~CliProbeTest() override { SetAppPath(oldAppPath_); }

  // The literals here are UTF-8, while Bank.ini is stored in GBK, so the text is converted on the
  // way out.
  void WriteIni(const std::string& utf8) { WriteFileAtomic(home_.Path() + "Bank.ini", Utf8ToGbk(utf8)); }

  int Probe(cli::TOutputFormat format, std::string& out, const cli::TProxyOverride& proxy = {}) {
    // What goes to the error stream is dropped; callers see the standard output and the exit code.
    // The network state is new for each call, so nothing of it passes from one probe to the next.
    std::ostringstream o, e;
    TNetState net;
    cli::TCliContext context{AppPath(), format, o, e, net, proxy};
    const int code = cli::RunProbeCommand(context, {});
    out = o.str();
    return code;
  }

  TempDir home_;
  std::string oldAppPath_;
};

TEST_F(CliProbeTest, ChecksTheShownServersAndPicksOneThatConnected) {
  nettest::TRefusingPort refusing;
  nettest::TEchoServer accepting;
  // The nameless section sits in the middle on purpose: hiding it makes section number and id
  // differ from there on, so MoneyServer3 has to come out as id 2.
  WriteIni(
      "[MoneyServer]\nCount=4\n"
      "[MoneyServer1]\nServerName=甲\nServerIP=127.0.0.1\nPort=" +
      std::to_string(refusing.Port()) +
      "\n"
      "[MoneyServer2]\nServerName=  \nServerIP=127.0.0.1\nPort=" +
      std::to_string(accepting.Port()) +
      "\n"
      "[MoneyServer3]\nServerName=乙\nServerIP=127.0.0.1\nPort=" +
      std::to_string(accepting.Port()) +
      "\n"
      "[MoneyServer4]\nServerName=丙\nServerIP=127.0.0.1\n");

  std::string out;
  EXPECT_EQ(Probe(cli::TOutputFormat::Json, out), cli::ExitOk);
  const TJson result = ParseJson(out);
  EXPECT_EQ(result.Keys(), (std::vector<std::string>{"servers", "chosen"}));
  const auto& servers = result["servers"].Items;
  ASSERT_EQ(servers.size(), 3u) << out;  // the blank name is hidden
  for (size_t i = 0; i < servers.size(); ++i) {
    EXPECT_EQ(servers[i].Keys(), (std::vector<std::string>{"id", "name", "host", "port", "state", "stateText",
                                                           "tries", "elapsedMs"}));
    EXPECT_EQ(servers[i]["id"].Number, static_cast<double>(i + 1));
  }
  EXPECT_EQ(servers[0]["name"].String, "甲");
  EXPECT_EQ(servers[0]["port"].Number, refusing.Port());
  // A refused connection is not a state of its own here: after three tries it ends in the same
  // state and text as a timeout.
  EXPECT_EQ(servers[0]["state"].Number, 5);
  EXPECT_EQ(servers[0]["stateText"].String, "连接超时");
  EXPECT_EQ(servers[0]["tries"].Number, 3);

  EXPECT_EQ(servers[1]["name"].String, "乙");
  EXPECT_EQ(servers[1]["port"].Number, accepting.Port());
  EXPECT_EQ(servers[1]["state"].Number, 3);
  EXPECT_EQ(servers[1]["stateText"].String, "连接成功");
  EXPECT_EQ(servers[1]["tries"].Number, 1);

  EXPECT_EQ(servers[2]["name"].String, "丙");
  // Its state is left unchecked, since whether something listens on that port depends on the
  // machine running the test.
  EXPECT_EQ(servers[2]["port"].Number, 11111);  // the check's default port

  // The choice is given as an id, counted from 1 over the shown servers: 2 is 乙, which is index 1
  // here and section 3 in the ini.
  EXPECT_EQ(result["chosen"].Number, 2);
}

TEST_F(CliProbeTest, TheTableShowsEveryChangeAsItComesThenTheChoice) {
  nettest::TRefusingPort refusing;
  nettest::TEchoServer accepting;
  WriteIni("[MoneyServer]\nCount=2\n[MoneyServer1]\nServerName=甲\nServerIP=127.0.0.1\nPort=" +
           std::to_string(refusing.Port()) + "\n[MoneyServer2]\nServerName=乙\nServerIP=127.0.0.1\nPort=" +
           std::to_string(accepting.Port()) + "\n");
  std::string out;
  EXPECT_EQ(Probe(cli::TOutputFormat::Table, out), cli::ExitOk);
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("开始检测")) << out;
  // Each of the three attempts on the refusing server, and the end states.
  for (const char* expected : {"[1] 甲  127.0.0.1:", "第 1 次  正在检测", "第 2 次  正在检测",
                               "第 3 次  连接超时", "[2] 乙", "第 1 次  连接成功"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  // The choice has to be the very last line, so a state change printed after it would fail here.
  EXPECT_TRUE(lines.back().starts_with("选用：[2] 乙  127.0.0.1:" + std::to_string(accepting.Port()))) << out;
}

TEST_F(CliProbeTest, ThroughAProxyThatNeverAnswersEveryServerTimesOutWithinTenSeconds) {
  nettest::TSilentServer proxy;
  nettest::TEchoServer accepting;  // reachable directly, never through this proxy
  WriteIni("[MoneyServer]\nCount=1\n[MoneyServer1]\nServerName=甲\nServerIP=127.0.0.1\nPort=" +
           std::to_string(accepting.Port()) + "\n");
  // Both kinds go through the same silent proxy, so its count of connections adds up over the two
  // rounds.
  for (const char* kind : {"socks5", "http"}) {
    SCOPED_TRACE(kind);
    cli::TProxyOverride option;
    cli::ParseProxyKind(kind, option);
    cli::ParseProxyAddress("127.0.0.1:" + std::to_string(proxy.Port()), option);
    std::string out;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(Probe(cli::TOutputFormat::Json, out, option), cli::ExitFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    const TJson result = ParseJson(out);
    ASSERT_EQ(result["servers"].Items.size(), 1u) << out;
    EXPECT_EQ(result["servers"].Items[0]["state"].Number, 5) << out;
    EXPECT_EQ(result["servers"].Items[0]["tries"].Number, 3);
    EXPECT_TRUE(result["chosen"].IsNull());
  }
  // Two kinds with three tries each make six attempts; the bound of 3 leaves room for some that
  // the proxy did not count.
  EXPECT_GE(proxy.Accepted(), 3);
  // A direct connection would have succeeded and been counted here, so zero shows that no try went
  // round the proxy.
  EXPECT_EQ(accepting.Accepted(), 0);
}

TEST_F(CliProbeTest, NoServerToConnectToEndsWithoutAChoice) {
  // Two ways to end up with no server: an empty file, and a counted section whose blank name hides
  // it.
  for (const std::string& ini :
       {std::string(), std::string("[MoneyServer]\nCount=1\n[MoneyServer1]\nServerName=\n")}) {
    WriteIni(ini);
    std::string out;
    EXPECT_EQ(Probe(cli::TOutputFormat::Json, out), cli::ExitFailed);
    const TJson result = ParseJson(out);
    EXPECT_TRUE(result["servers"].Items.empty());
    EXPECT_TRUE(result["chosen"].IsNull());
  }
}

}  // namespace
}  // namespace vantrel
