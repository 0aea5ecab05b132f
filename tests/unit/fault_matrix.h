#pragma once

// The faults a transfer meets on its way, as one table that every client's test walks:
// the simulator breaking its reply (as vantrel-middleware's command line asks for it),
// a kept connection the middleware closed, and proxies that refuse, answer with an
// HTTP error or never answer. Each case says what the trader must be told: done, not
// sent (no money moved) or outcome unknown (the request went out, the reply did not
// arrive). The Bank.ini time-outs are short, so every case ends within a few seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hanging_server.h"
#include "net_test_support.h"

namespace vantrel::faults {

// [system] TimeOut and ReadTimeOut of the cases, in milliseconds.
constexpr int ConnectTimeOutMs = 1000;
constexpr int ReadTimeOutMs = 1000;
// What one operation may take beyond its time-out before the case fails (loaded CI).
constexpr std::chrono::milliseconds Slack{4000};

// The texts that tell a transfer's fate apart.
inline const std::string NotSentText = "请求未发送，资金没有变动。";
inline const std::string OutcomeUnknownText = "本笔业务的结果未知";
inline const std::string TransferDoneText = "入金成功!";

enum class TExpect { Done, NotSent, OutcomeUnknown };

enum class TProxyFault { None, Socks4Refuses, Socks5Refuses, Http407, Http503, NeverAnswers };

struct TFaultCase {
  std::string Name;
  // vantrel-middleware options; a fault on 90004 hits the first transfer only.
  std::vector<std::string> SimOptions;
  bool KeepConnection = false;  // [system] ConnectStyle
  TProxyFault Proxy = TProxyFault::None;
  TExpect Transfer = TExpect::Done;
  // A text of the error itself that the log names (empty: none asked for).
  std::string Logged;
  // A simulator log line to wait for after the login (the kept connection's close).
  std::string WaitForSimulator;
  // The time-out that bounds the faulted transfer, 0 when it must not wait at all.
  int BoundMs = 0;

  bool NeedsDaemon() const {
    return Proxy == TProxyFault::Socks4Refuses || Proxy == TProxyFault::Socks5Refuses ||
           Proxy == TProxyFault::Http407;
  }
};

inline std::vector<std::string> OnFirstTransfer(std::vector<std::string> fault) {
  fault.insert(fault.end(), {"--fault-on", "90004", "--fault-times", "1"});
  return fault;
}

inline std::vector<TFaultCase> Cases() {
  using P = TProxyFault;
  using E = TExpect;
  const std::vector<std::string> direct;
  // Name, simulator options, kept connection, proxy, the transfer's fate, the error logged,
  // the simulator's line to wait for, the time-out that bounds it.
  return {
      {"ServerClosesMidReply", OnFirstTransfer({"--fault", "close"}), false, P::None, E::OutcomeUnknown, "",
       "", 0},
      {"GarbageLengthPrefix", OnFirstTransfer({"--fault", "garbage"}), false, P::None, E::OutcomeUnknown,
       "应答报文的长度前缀无效", "", 0},
      {"LeftAlignedLengthPrefix", OnFirstTransfer({"--fault", "left"}), false, P::None, E::OutcomeUnknown,
       "应答报文的长度前缀无效", "", 0},
      {"TrickledBytes", OnFirstTransfer({"--fault", "trickle", "--trickle-gap", "2"}), false, P::None,
       E::Done, "", "", 0},
      {"Silence", OnFirstTransfer({"--fault", "silent"}), false, P::None, E::OutcomeUnknown, "", "",
       ReadTimeOutMs},
      {"StaleKeptConnection",
       {"--fault", "hangup", "--fault-on", "90001", "--fault-times", "1"},
       true,
       P::None,
       E::Done,
       "",
       "故障：应答之后断开连接",
       0},
      {"Socks4ProxyRefuses", direct, false, P::Socks4Refuses, E::NotSent,
       "SOCKS4: request rejected or failed (code 91)", "", 0},
      {"Socks5ProxyRefuses", direct, false, P::Socks5Refuses, E::NotSent,
       "SOCKS5: connection not allowed by the proxy's rules (code 2)", "", 0},
      {"HttpProxyAnswers407", direct, false, P::Http407, E::NotSent, " 407 ", "", 0},
      {"HttpProxyAnswers503", direct, false, P::Http503, E::NotSent, " 503 ", "", 0},
      {"ProxyNeverAnswers", direct, false, P::NeverAnswers, E::NotSent, "Connect timed out.", "",
       ConnectTimeOutMs},
  };
}

// A case shows as its name in test names and failure messages.
inline void PrintTo(const TFaultCase& c, std::ostream* out) { *out << c.Name; }

// For INSTANTIATE_TEST_SUITE_P: the case's name.
struct TCaseName {
  std::string operator()(const testing::TestParamInfo<TFaultCase>& info) const { return info.param.Name; }
};

// A proxy of a case, serving while this lives; `Type` is the [SocksParam] SocksType.
struct TFaultyProxy {
  int Port = 0;
  int Type = 0;
#ifndef _WIN32
  std::optional<nettest::TStartedDaemon> Daemon;
#endif
  std::unique_ptr<nettest::TLoopbackServer> Server;
};

// Reads a CONNECT request's head and answers an HTTP error, as a proxy whose upstream is
// down does.
inline std::unique_ptr<nettest::TLoopbackServer> HttpErrorProxy(const std::string& status) {
  return std::make_unique<nettest::TLoopbackServer>([status](nettest::TTestSocket& socket) {
    socket.RecvUntil("\r\n\r\n");
    socket.SendAll("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
}

// Starts the proxy of `fault` with its files in `dir`; tinyproxy lets through only
// `targetPort`, and asks for a password the client does not give.
inline TFaultyProxy StartFaultyProxy(TProxyFault fault, [[maybe_unused]] const std::string& dir,
                                     [[maybe_unused]] int targetPort) {
  TFaultyProxy proxy;
  switch (fault) {
    case TProxyFault::None:
      break;
#ifndef _WIN32
    case TProxyFault::Socks4Refuses:
    case TProxyFault::Socks5Refuses:
      proxy.Daemon = nettest::StartDante(dir, true);
      proxy.Port = proxy.Daemon->Port;
      proxy.Type = fault == TProxyFault::Socks4Refuses ? 0 : 2;
      break;
    case TProxyFault::Http407:
      proxy.Daemon = nettest::StartTinyproxy(dir, targetPort, "trader", "Pr0xy-only");
      proxy.Port = proxy.Daemon->Port;
      proxy.Type = 3;
      break;
#endif
    case TProxyFault::Http503:
      proxy.Server = HttpErrorProxy("503 Service Unavailable");
      proxy.Port = proxy.Server->Port();
      proxy.Type = 3;
      break;
    case TProxyFault::NeverAnswers:
      proxy.Server = std::make_unique<nettest::TSilentServer>();
      proxy.Port = proxy.Server->Port();
      proxy.Type = 2;
      break;
    default:
      ADD_FAILURE() << "no such proxy here";
  }
  return proxy;
}

}  // namespace vantrel::faults
