// The client through real proxy servers that each test starts on loopback (free ports,
// its own temp folder) and stops again, carrying bytes to an echo server of the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net_test_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using namespace nettest;
using TKind = TNetError::TKind;

// These numbers go unchanged into SocksType, so they have to agree with what ApplySocksSettings
// expects.
constexpr int kSocks4 = 0, kSocks4A = 1, kSocks5 = 2, kHttp = 3;

// Every byte value, long enough to take several reads on the way back.
std::string Payload() {
  std::string bytes;
  // As 7 is odd, i * 7 passes through all 256 values in each run of 256 bytes. i / 256 shifts
  // every run by one: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1. Lost or swapped runs
  // therefore do not go unnoticed.
  for (int i = 0; i < 50000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// gtest builds a new fixture for each test, so the folder and the echo server are fresh and
// Accepted() counts the connections of that test alone.
class ProxyServers : public testing::Test {
 protected:
  static TSocksParam Settings(int type, int port, const std::string& user = "",
                              const std::string& password = "") {
    TSocksParam settings;
    settings.UseSocks = true;
    settings.SocksType = static_cast<std::uint8_t>(type);
    settings.SocksHost = "127.0.0.1";
    settings.SocksPort = port;
    // Authentication depends on the user name alone; a password without one would be stored but
    // not switched on.
    settings.SocksAuth = !user.empty();
    settings.SocksUsername = user;
    settings.SocksPassword = password;
    return settings;
  }

  // The proxy's address comes from the settings, while host and port set on the client are those
  // of the target behind it. All of this has to be in place before client.Connect.
  void Connect(TProxyTCPClient& client, const TSocksParam& settings, const std::string& target, int port) {
    ApplySocksSettings(client, &settings);
    client.SetHost(target);
    client.SetPort(port);
    client.SetReadTimeout(5000);
    client.Connect(5000);
  }

  // Connects through the proxy to the echo server and sees the payload come back whole.
  void ExpectEchoThrough(const TSocksParam& settings, const std::string& target = "127.0.0.1") {
    TProxyTCPClient client;
    Connect(client, settings, target, echo_.Port());
    // ASSERT_TRUE leaves only this helper, not the calling test, and works only in a function
    // returning void.
    ASSERT_TRUE(client.Connected());
    const std::string payload = Payload();
    client.WriteAll(payload);
    // Comparing inside EXPECT_TRUE keeps 50000 bytes of binary data out of the failure output.
    EXPECT_TRUE(client.ReadExact(payload.size()) == payload) << "the tunnel changed the bytes";
    client.Disconnect();
  }

  // Returns the error for the caller to examine, and checks on the way that a failed connect does
  // not leave the client connected.
  TNetError ConnectError(const TSocksParam& settings, int port, const std::string& target = "127.0.0.1") {
    TProxyTCPClient client;
    try {
      Connect(client, settings, target, port);
    } catch (const TNetError& e) {
      EXPECT_FALSE(client.Connected());
      return e;
    }
    ADD_FAILURE() << "the connect succeeded";
    return TNetError(TKind::Usage, "");
  }

  TStartedDaemon StartDante() { return nettest::StartDante(dir_.Path()); }
  TStartedDaemon StartMicrosocks(const std::string& user = "", const std::string& password = "") {
    return nettest::StartMicrosocks(dir_.Path(), user, password);
  }
  TStartedDaemon StartTinyproxy(const std::string& user = "", const std::string& password = "") {
    // The echo server's port is passed on because tinyproxy tunnels only to listed ports; another
    // port gets a 403.
    return nettest::StartTinyproxy(dir_.Path(), echo_.Port(), user, password);
  }
  TSshSocks StartSshSocks() { return nettest::StartSshSocks(dir_.Path()); }

  // The started servers are locals of the test bodies, so they are destroyed before this folder,
  // which they were given to work in.
  TempDir dir_;
  TEchoServer echo_;
};

// ---- dante: SOCKS 4 and 5 without authentication ----

TEST_F(ProxyServers, DanteCarriesSocks4AndSocks5) {
  // Has to come before the server is started, as the rest of the test depends on that program.
  VANTREL_REQUIRE_PROGRAMS("danted");
  const TStartedDaemon dante = StartDante();
  for (const int type : {kSocks4, kSocks5}) {
    SCOPED_TRACE(type);
    ExpectEchoThrough(Settings(type, dante.Port));
  }
  ExpectEchoThrough(Settings(kSocks4, dante.Port), "localhost");  // resolved here
  // Two connections from the loop and one for localhost.
  EXPECT_EQ(echo_.Accepted(), 3);
}

TEST_F(ProxyServers, DanteRefusalsNameTheReplyCode) {
  VANTREL_REQUIRE_PROGRAMS("danted");
  const TStartedDaemon dante = StartDante();
  const TRefusingPort closed;
  // The target is the same closed port for both versions. SOCKS 5 has a code for a refused
  // connection, whereas SOCKS 4 reports it with the general code 91.
  TNetError e = ConnectError(Settings(kSocks5, dante.Port), closed.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS5: connection refused by the target host (code 5)");

  e = ConnectError(Settings(kSocks4, dante.Port), closed.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS4: request rejected or failed (code 91)");

  // dante does not do 4A: a name behind the marker address is refused.
  e = ConnectError(Settings(kSocks4A, dante.Port), echo_.Port(), "localhost");
  // The echo server is listening on the requested port, so the refusal comes from the 4A form of
  // the request and not from the target.
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS4A: request rejected or failed (code 91)");
}

// ---- microsocks: SOCKS 5, with and without user name and password ----

TEST_F(ProxyServers, MicrosocksWithoutAuthentication) {
  VANTREL_REQUIRE_PROGRAMS("microsocks");
  const TStartedDaemon microsocks = StartMicrosocks();
  ExpectEchoThrough(Settings(kSocks5, microsocks.Port));
  ExpectEchoThrough(Settings(kSocks5, microsocks.Port), "localhost");  // sent as a name
}

TEST_F(ProxyServers, MicrosocksWithUserNameAndPassword) {
  VANTREL_REQUIRE_PROGRAMS("microsocks");
  const TStartedDaemon microsocks = StartMicrosocks("trader", "s3cret");
  ExpectEchoThrough(Settings(kSocks5, microsocks.Port, "trader", "s3cret"));

  TNetError e = ConnectError(Settings(kSocks5, microsocks.Port, "trader", "wrong"), echo_.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  // Only the start is compared, because the status number behind it is the server's choice; the
  // handshake treats any status other than 0 as a rejection.
  EXPECT_EQ(std::string(e.what()).rfind("SOCKS5: the proxy rejected the user name or password (status ", 0),
            0u)
      << e.what();

  // Without credentials the client offers only method 0, which a server started with a user name
  // turns down.
  e = ConnectError(Settings(kSocks5, microsocks.Port), echo_.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(
      std::string(e.what()),
      "SOCKS5: the proxy accepted none of the offered authentication methods; it may need a user name and "
      "password (code 255)");
  // Only the first connect reached the echo server; the two rejected ones ended at the proxy.
  EXPECT_EQ(echo_.Accepted(), 1);
}

// ---- ssh -D: SOCKS 4, 4A and 5 ----

TEST_F(ProxyServers, SshDynamicForwardCarriesEveryVersion) {
  VANTREL_REQUIRE_PROGRAMS("sshd", "ssh", "ssh-keygen");
  const TSshSocks ssh = StartSshSocks();
  for (const int type : {kSocks4, kSocks4A, kSocks5}) {
    for (const std::string target : {"127.0.0.1", "localhost"}) {
      SCOPED_TRACE(std::to_string(type) + " " + target);
      ExpectEchoThrough(Settings(type, ssh.Client.Port), target);
    }
  }
  // Three versions times two targets.
  EXPECT_EQ(echo_.Accepted(), 6);
}

TEST_F(ProxyServers, SshDropsTheConnectionWhenTheTargetRefuses) {
  VANTREL_REQUIRE_PROGRAMS("sshd", "ssh", "ssh-keygen");
  const TSshSocks ssh = StartSshSocks();
  // ssh sends no refusal reply: it closes the connection to the client instead.
  const TRefusingPort closed;
  const TNetError e = ConnectError(Settings(kSocks4A, ssh.Client.Port), closed.Port(), "localhost");
  // Unlike dante's refusal of a closed port, which is a Proxy error, this is Lost: the handshake
  // meets the end of the connection where the reply should be.
  EXPECT_EQ(e.Kind(), TKind::Lost);
  EXPECT_EQ(std::string(e.what()).rfind("SOCKS4A: ", 0), 0u) << e.what();
}

// ---- tinyproxy: HTTP CONNECT, with and without Basic authentication ----

TEST_F(ProxyServers, TinyproxyWithoutAuthentication) {
  VANTREL_REQUIRE_PROGRAMS("tinyproxy");
  const TStartedDaemon tinyproxy = StartTinyproxy();
  ExpectEchoThrough(Settings(kHttp, tinyproxy.Port));

  // A port outside its ConnectPort list.
  const TRefusingPort other;
  // Nothing accepts connections on this port either, but the 403 shows that the proxy's own port
  // list decided.
  const TNetError e = ConnectError(Settings(kHttp, tinyproxy.Port), other.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "HTTP proxy refused the tunnel: \"HTTP/1.1 403 Access violation\"");
}

TEST_F(ProxyServers, TinyproxyWithBasicAuthentication) {
  VANTREL_REQUIRE_PROGRAMS("tinyproxy");
  const TStartedDaemon tinyproxy = StartTinyproxy("trader", "s3cret");
  ExpectEchoThrough(Settings(kHttp, tinyproxy.Port, "trader", "s3cret"));

  // No credentials are set, so the request carries no Proxy-Authorization line.
  TNetError e = ConnectError(Settings(kHttp, tinyproxy.Port), echo_.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()),
            "HTTP proxy refused the tunnel: \"HTTP/1.0 407 Proxy Authentication Required\"");

  // tinyproxy 1.11 answers wrong credentials with 401 rather than 407.
  e = ConnectError(Settings(kHttp, tinyproxy.Port, "trader", "wrong"), echo_.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  const std::string message = e.what();
  EXPECT_TRUE(message == "HTTP proxy refused the tunnel: \"HTTP/1.0 401 Unauthorized\"" ||
              message == "HTTP proxy refused the tunnel: \"HTTP/1.0 407 Proxy Authentication Required\"")
      << message;
  // Only the connect with the right password got through to the echo server.
  EXPECT_EQ(echo_.Accepted(), 1);
}

}  // namespace
}  // namespace vantrel
