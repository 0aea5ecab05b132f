// The client through scripted fake proxies on loopback sockets: replies that arrive one
// byte at a time, refusals, a proxy that hangs up, tunnel bytes right behind the proxy's
// reply, and proxies that accept but never answer or answer too slowly, which the
// connect's time-out must end. Runs natively and under Wine (Winsock).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "hanging_server.h"
#include "net/net_error.h"
#include "net/proxy_handshake.h"
#include "net/proxy_tcp_client.h"
#include "net/socks_param.h"
#include "net_test_support.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using nettest::TExchange;
using nettest::TScriptedProxyServer;
using TKind = TNetError::TKind;

constexpr int kTargetPort = 12345;  // never opened: the fake proxy plays the target too
const std::string kPayload = "middleware request \x00\x08\xFF"s;

TSocksParam Through(const nettest::TLoopbackServer& proxy, std::uint8_t type) {
  TSocksParam settings;
  settings.UseSocks = true;
  settings.SocksType = type;
  settings.SocksHost = "127.0.0.1";
  settings.SocksPort = proxy.Port();
  return settings;
}

struct TClientFixture : testing::Test {
  // Connects to 127.0.0.1:kTargetPort, or to `target`, with the settings applied.
  void Connect(const TSocksParam& settings, const std::string& target = "127.0.0.1") {
    ApplySocksSettings(client, &settings);
    client.SetHost(target);
    client.SetPort(kTargetPort);
    client.SetReadTimeout(5000);
    client.OnConnected = [this] { ++connectedEvents; };
    client.Connect(5000);
  }

  TNetError ConnectFails(const TSocksParam& settings) {
    try {
      Connect(settings);
    } catch (const TNetError& e) {
      return e;
    }
    ADD_FAILURE() << "the connect succeeded";
    return TNetError(TKind::Usage, "");
  }

  void ExpectTunnelEchoes() {
    client.WriteAll(kPayload);
    EXPECT_EQ(client.ReadExact(kPayload.size()), kPayload);
  }

  TProxyTCPClient client;
  int connectedEvents = 0;
};

using ProxyFakeServer = TClientFixture;

TEST_F(ProxyFakeServer, Socks5RepliesArrivingByteByByteAreReadCompletely) {
  TScriptedProxyServer proxy(
      {
          {"\x05\x02\x00\x02"s, "\x05\x02"s},
          {"\x01\x06trader\x06secret"s, "\x01\x00"s},
          {"\x05\x01\x00\x03\x0Bmw.internal\x30\x39"s, "\x05\x00\x00\x03\x0Dproxy.example\x04\x38"s},
      },
      true);
  TSocksParam settings = Through(proxy, 2);
  settings.SocksAuth = true;
  settings.SocksUsername = " trader ";
  settings.SocksPassword = "secret";
  Connect(settings, "mw.internal");
  EXPECT_TRUE(client.Connected());
  EXPECT_EQ(connectedEvents, 1);
  ExpectTunnelEchoes();
  client.Disconnect();
  ASSERT_TRUE(proxy.WaitIdle());
  EXPECT_EQ(proxy.Received(), proxy.Expected() + kPayload);
}

TEST_F(ProxyFakeServer, Socks4AByteByByte) {
  TScriptedProxyServer proxy(
      {{"\x04\x01\x30\x39\x00\x00\x00\x01\x00mw.internal\x00"s, "\x00\x5A\x00\x00\x00\x00\x00\x00"s}}, true);
  Connect(Through(proxy, 1), "mw.internal");
  ExpectTunnelEchoes();
  client.Disconnect();
  ASSERT_TRUE(proxy.WaitIdle());
  EXPECT_EQ(proxy.Received(), proxy.Expected() + kPayload);
}

TEST_F(ProxyFakeServer, HttpTunnelBytesRightBehindTheHeaderReachTheClient) {
  TSocksInfo info;
  const std::string request = BuildHttpConnectRequest(info, "127.0.0.1", kTargetPort);
  TScriptedProxyServer proxy({{request, "HTTP/1.1 200 Connection established\nProxy-Agent: fake\n\nWELCOME"}},
                             true);
  Connect(Through(proxy, 3));
  EXPECT_EQ(client.ReadExact(7), "WELCOME");
  ExpectTunnelEchoes();
  client.Disconnect();
  ASSERT_TRUE(proxy.WaitIdle());
  EXPECT_EQ(proxy.Received(), request + kPayload);
}

TEST_F(ProxyFakeServer, RefusalsFailTheConnectAndLeaveTheClientUnconnected) {
  TSocksInfo info;
  struct TCase {
    std::uint8_t type;
    std::vector<TExchange> script;
    TKind kind;
    std::string message;
  };
  const TCase cases[] = {
      {3,
       {{BuildHttpConnectRequest(info, "127.0.0.1", kTargetPort),
         "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"}},
       TKind::Proxy,
       "HTTP proxy refused the tunnel: \"HTTP/1.1 503 Service Unavailable\""},
      {2,
       {{"\x05\x01\x00"s, "\x05\x00"s}, {"\x05\x01\x00\x01\x7F\x00\x00\x01\x30\x39"s, "\x05\x05\x00\x01"s}},
       TKind::Proxy,
       "SOCKS5: connection refused by the target host (code 5)"},
      {0,
       {{"\x04\x01\x30\x39\x7F\x00\x00\x01\x00"s, "\x00\x5B\x00\x00\x00\x00\x00\x00"s}},
       TKind::Proxy,
       "SOCKS4: request rejected or failed (code 91)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TScriptedProxyServer proxy(c.script, true);
    const TNetError e = ConnectFails(Through(proxy, c.type));
    EXPECT_EQ(e.Kind(), c.kind);
    EXPECT_EQ(std::string(e.what()), c.message);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(connectedEvents, 0);
    // The client dropped the proxy connection, so the fake's echo ended.
    EXPECT_TRUE(proxy.WaitIdle());
  }
}

TEST_F(ProxyFakeServer, AProxyHangingUpMidHandshakeIsALostConnection) {
  const std::vector<TExchange> scripts[] = {
      {{"\x05\x01\x00"s, "\x05"s}},
      {{"\x05\x01\x00"s, "\x05\x00"s},
       {"\x05\x01\x00\x01\x7F\x00\x00\x01\x30\x39"s, "\x05\x00\x00\x04\x00\x00"s}},
  };
  for (const auto& script : scripts) {
    TScriptedProxyServer proxy(script, false);
    const TNetError e = ConnectFails(Through(proxy, 2));
    EXPECT_EQ(e.Kind(), TKind::Lost);
    EXPECT_EQ(std::string(e.what()).rfind("SOCKS5: ", 0), 0u) << e.what();
    EXPECT_FALSE(client.Connected());
  }
  TSocksInfo info;
  TScriptedProxyServer http(
      {{BuildHttpConnectRequest(info, "127.0.0.1", kTargetPort), "HTTP/1.1 200 OK\r\n"}}, false);
  const TNetError e = ConnectFails(Through(http, 3));
  EXPECT_EQ(std::string(e.what()), "HTTP proxy recv error");
  EXPECT_FALSE(client.Connected());
}

// A line break in a CONNECT target or user name would add header lines of the sender's
// choosing; a NUL would end a SOCKS 4 user id or 4A name early. The fake records every
// byte that reaches it: none may.
TEST_F(ProxyFakeServer, ControlCharactersInNamesAreRefusedBeforeAnythingIsSent) {
  struct TCase {
    std::uint8_t type;
    std::string target;
    std::string user;  // empty: no authentication
  };
  const TCase cases[] = {
      {3, "mw.internal\r\nX-Injected: 1", ""},
      {3, "mw.internal\n", ""},
      {3, "mw\tinternal", ""},
      {3, "mw.internal\x7F", ""},
      {3, "mw.internal\xC2\x85", ""},  // U+0085, a C1 line break
      {3, "127.0.0.1", "trader\r\nX-Injected: 1"},
      {3, "127.0.0.1", "trader\x1B"},
      {0, "127.0.0.1", "trader\0root"s},
      {1, "mw\0evil.example"s, ""},
      {2, "127.0.0.1", "tra\r\nder"},
      {2, "mw.internal\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.target) + " " + testing::PrintToString(c.user));
    TScriptedProxyServer proxy({{"?", ""}}, false);
    TSocksParam settings = Through(proxy, c.type);
    if (!c.user.empty()) {
      settings.SocksAuth = true;
      settings.SocksUsername = c.user;
      settings.SocksPassword = "secret";
    }
    TNetError e(TKind::Usage, "");
    try {
      Connect(settings, c.target);
      ADD_FAILURE() << "the connect succeeded";
    } catch (const TNetError& raised) {
      e = raised;
    }
    EXPECT_EQ(e.Kind(), TKind::Usage) << e.what();
    EXPECT_NE(std::string(e.what()).find("control character"), std::string::npos) << e.what();
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(proxy.WaitIdle());
    EXPECT_EQ(proxy.Received(), "");
  }
}

// ---- proxies that accept and then keep the client waiting ----

struct TProxyKind {
  std::uint8_t Type;
  const char* Name;
};
constexpr TProxyKind kEveryKind[] = {{0, "SOCKS 4"}, {1, "SOCKS 4A"}, {2, "SOCKS 5"}, {3, "HTTP CONNECT"}};

// How a connect through `settings` with time-out `timeoutMs` ended, and how long it took.
struct TConnectEnd {
  TKind Kind = TKind::Usage;
  std::string Message;
  std::chrono::steady_clock::duration Took{};
};

TConnectEnd ConnectThrough(TProxyTCPClient& client, const TSocksParam& settings, int timeoutMs) {
  ApplySocksSettings(client, &settings);
  client.SetHost("127.0.0.1");
  client.SetPort(kTargetPort);
  TConnectEnd end;
  const auto began = std::chrono::steady_clock::now();
  try {
    client.Connect(timeoutMs);
    ADD_FAILURE() << "the connect succeeded";
  } catch (const TNetError& e) {
    end.Kind = e.Kind();
    end.Message = e.what();
  }
  end.Took = std::chrono::steady_clock::now() - began;
  return end;
}

TEST_F(ProxyFakeServer, ASilentProxyEndsTheConnectWithinItsTimeOut) {
  for (const auto& kind : kEveryKind) {
    SCOPED_TRACE(kind.Name);
    nettest::TSilentServer proxy;
    client.OnConnected = [this] { ++connectedEvents; };
    // No read time-out, as on the probes' clients: only the connect's own bound can end it.
    client.SetReadTimeout(0);
    const TConnectEnd end = ConnectThrough(client, Through(proxy, kind.Type), 800);
    EXPECT_EQ(end.Kind, TKind::Timeout) << end.Message;
    EXPECT_EQ(end.Message, "Connect timed out.");
    EXPECT_LT(end.Took, 800ms + 1s);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(connectedEvents, 0);
    // The proxy took the connection: it was the handshake that waited. The client let go.
    EXPECT_EQ(proxy.Accepted(), 1);
    EXPECT_TRUE(proxy.WaitIdle());
  }
}

TEST_F(ProxyFakeServer, AProxyAnsweringTooSlowlyEndsTheConnectWithinItsTimeOut) {
  // Each byte of the SOCKS 5 reply comes well within the read time-out; all of them
  // take about three seconds.
  nettest::TLoopbackServer proxy([](nettest::TTestSocket& s) {
    if (s.Recv(3).size() != 3 || !s.SendAll("\x05\x00"s) || s.Recv(10).size() != 10) return;
    for (const char c : "\x05\x00\x00\x01\x7F\x00\x00\x01\x30\x39"s) {
      if (!s.SendAll(std::string(1, c))) return;
      if (s.WaitReadable(300ms) && s.RecvSome().empty()) return;
    }
    while (!s.RecvSome().empty()) {
    }
  });
  client.SetReadTimeout(1000);
  const TConnectEnd end = ConnectThrough(client, Through(proxy, 2), 1000);
  EXPECT_EQ(end.Kind, TKind::Timeout) << end.Message;
  EXPECT_EQ(end.Message, "Connect timed out.");
  EXPECT_LT(end.Took, 1000ms + 1s);
  EXPECT_FALSE(client.Connected());
}

TEST_F(ProxyFakeServer, ConnectAbortAndAbortSocketEndAConnectWaitingForTheProxy) {
  struct TCase {
    const char* Name;
    bool Watch;
    bool Flag;      // raise the abort flag once the proxy has the connection
    bool Abort;     // call AbortSocket then
    int TimeOutMs;  // long where only the abort may end the connect before it
    TKind Expected;
  };
  const TCase cases[] = {
      {"a probe's client and the flag", true, true, false, 60000, TKind::Aborted},
      {"the shared client ignores the flag", false, true, false, 800, TKind::Timeout},
      {"AbortSocket from another thread", false, false, true, 60000, TKind::Aborted},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::atomic<bool> connectAbort{false};
    nettest::TSilentServer proxy;
    client.SetWatchConnectAbort(c.Watch ? &connectAbort : nullptr);
    std::atomic<bool> done{false};
    std::thread aborter([&] {
      while (!done && proxy.Accepted() == 0) std::this_thread::sleep_for(5ms);
      if (c.Flag) connectAbort = true;
      while (!done && c.Abort) {
        client.AbortSocket();
        std::this_thread::sleep_for(10ms);
      }
    });
    const TConnectEnd end = ConnectThrough(client, Through(proxy, 2), c.TimeOutMs);
    done = true;
    aborter.join();
    EXPECT_EQ(end.Kind, c.Expected) << end.Message;
    if (c.Expected == TKind::Aborted) {
      EXPECT_NE(end.Message, "Connect timed out.");
    }
    EXPECT_LT(end.Took, 5s);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(proxy.Accepted(), 1);
  }
}

}  // namespace
}  // namespace vantrel
