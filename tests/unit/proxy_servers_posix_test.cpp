// The client through real proxy servers that each test starts on loopback (free ports,
// its own temp folder) and stops again, carrying bytes to an echo server of the test.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

constexpr int kSocks4 = 0, kSocks4A = 1, kSocks5 = 2, kHttp = 3;

// Every byte value, long enough to take several reads on the way back.
std::string Payload() {
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

class ProxyServers : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Path() + name; }

  void WriteText(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  static TSocksParam Settings(int type, int port, const std::string& user = "",
                              const std::string& password = "") {
    TSocksParam settings;
    settings.UseSocks = true;
    settings.SocksType = static_cast<std::uint8_t>(type);
    settings.SocksHost = "127.0.0.1";
    settings.SocksPort = port;
    settings.SocksAuth = !user.empty();
    settings.SocksUsername = user;
    settings.SocksPassword = password;
    return settings;
  }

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
    ASSERT_TRUE(client.Connected());
    const std::string payload = Payload();
    client.WriteAll(payload);
    EXPECT_TRUE(client.ReadExact(payload.size()) == payload) << "the tunnel changed the bytes";
    client.Disconnect();
  }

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

  TStartedDaemon StartDante() {
    return StartDaemonOnFreePort(
        [this](int port) {
          WriteText("danted.conf",
                    "logoutput: stderr\n"
                    "internal: 127.0.0.1 port = " +
                        std::to_string(port) +
                        "\n"
                        "external: 127.0.0.1\n"
                        "clientmethod: none\n"
                        "socksmethod: none\n"
                        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                        "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 protocol: tcp }\n");
          return std::vector<std::string>{"danted", "-f", Path("danted.conf"), "-p", Path("danted.pid")};
        },
        Path("danted.log"));
  }

  TStartedDaemon StartMicrosocks(const std::string& user = "", const std::string& password = "") {
    return StartDaemonOnFreePort(
        [&](int port) {
          std::vector<std::string> argv{"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
          if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
          return argv;
        },
        Path("microsocks.log"));
  }

  TStartedDaemon StartTinyproxy(const std::string& user = "", const std::string& password = "") {
    return StartDaemonOnFreePort(
        [&](int port) {
          // Without ConnectPort lines tinyproxy's packaged defaults allow only 443 and 563.
          std::string conf = "Port " + std::to_string(port) +
                             "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nLogLevel Info\n"
                             "ConnectPort " +
                             std::to_string(echo_.Port()) + "\n";
          if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
          WriteText("tinyproxy.conf", conf);
          return std::vector<std::string>{"tinyproxy", "-d", "-c", Path("tinyproxy.conf")};
        },
        Path("tinyproxy.log"));
  }

  // A local sshd and `ssh -D` logged in to it: the SOCKS 4, 4A and 5 server of the test.
  struct TSshSocks {
    TStartedDaemon Sshd;
    TStartedDaemon Client;  // declared last, so stopped first
  };

  TSshSocks StartSshSocks() {
    std::error_code ignored;
    std::filesystem::create_directories("/run/sshd", ignored);  // sshd's privilege separation folder
    for (const std::string key : {"host_key", "client_key"}) {
      const int rc = RunProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", Path(key)},
                                Path("ssh-keygen.log"));
      if (rc != 0) throw std::runtime_error("ssh-keygen failed:\n" + ReadFile("ssh-keygen.log"));
    }
    std::filesystem::copy_file(Path("client_key.pub"), Path("authorized_keys"));
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr) throw std::runtime_error("no user name for this uid");
    const std::string login = std::string(user->pw_name) + "@127.0.0.1";

    TSshSocks socks;
    socks.Sshd = StartDaemonOnFreePort(
        [&](int port) {
          // sshd re-executes itself and so wants an absolute path.
          return std::vector<std::string>{FindProgram("sshd"),
                                          "-D",
                                          "-e",
                                          "-f",
                                          "/dev/null",
                                          "-p",
                                          std::to_string(port),
                                          "-h",
                                          Path("host_key"),
                                          "-o",
                                          "ListenAddress=127.0.0.1",
                                          "-o",
                                          "AuthorizedKeysFile=" + Path("authorized_keys"),
                                          "-o",
                                          "StrictModes=no",
                                          "-o",
                                          "PidFile=none"};
        },
        Path("sshd.log"));
    const int sshdPort = socks.Sshd.Port;
    socks.Client = StartDaemonOnFreePort(
        [&](int port) {
          return std::vector<std::string>{"ssh", "-N",
                                          "-F",  "/dev/null",
                                          "-D",  "127.0.0.1:" + std::to_string(port),
                                          "-p",  std::to_string(sshdPort),
                                          "-i",  Path("client_key"),
                                          "-o",  "IdentitiesOnly=yes",
                                          "-o",  "BatchMode=yes",
                                          "-o",  "ExitOnForwardFailure=yes",
                                          "-o",  "StrictHostKeyChecking=no",
                                          "-o",  "UserKnownHostsFile=/dev/null",
                                          "-o",  "LogLevel=ERROR",
                                          login};
        },
        Path("ssh.log"));
    return socks;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir dir_;
  TEchoServer echo_;
};

// ---- dante: SOCKS 4 and 5 without authentication ----

TEST_F(ProxyServers, DanteCarriesSocks4AndSocks5) {
  VANTREL_REQUIRE_PROGRAMS("danted");
  const TStartedDaemon dante = StartDante();
  for (const int type : {kSocks4, kSocks5}) {
    SCOPED_TRACE(type);
    ExpectEchoThrough(Settings(type, dante.Port));
  }
  ExpectEchoThrough(Settings(kSocks4, dante.Port), "localhost");  // resolved here
  EXPECT_EQ(echo_.Accepted(), 3);
}

TEST_F(ProxyServers, DanteRefusalsNameTheReplyCode) {
  VANTREL_REQUIRE_PROGRAMS("danted");
  const TStartedDaemon dante = StartDante();
  const TRefusingPort closed;
  TNetError e = ConnectError(Settings(kSocks5, dante.Port), closed.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS5: connection refused by the target host (code 5)");

  e = ConnectError(Settings(kSocks4, dante.Port), closed.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS4: request rejected or failed (code 91)");

  // dante does not do 4A: a name behind the marker address is refused.
  e = ConnectError(Settings(kSocks4A, dante.Port), echo_.Port(), "localhost");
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
  EXPECT_EQ(std::string(e.what()).rfind("SOCKS5: the proxy rejected the user name or password (status ", 0),
            0u)
      << e.what();

  e = ConnectError(Settings(kSocks5, microsocks.Port), echo_.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(
      std::string(e.what()),
      "SOCKS5: the proxy accepted none of the offered authentication methods; it may need a user name and "
      "password (code 255)");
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
  EXPECT_EQ(echo_.Accepted(), 6);
}

TEST_F(ProxyServers, SshDropsTheConnectionWhenTheTargetRefuses) {
  VANTREL_REQUIRE_PROGRAMS("sshd", "ssh", "ssh-keygen");
  const TSshSocks ssh = StartSshSocks();
  // ssh sends no refusal reply: it closes the connection to the client instead.
  const TRefusingPort closed;
  const TNetError e = ConnectError(Settings(kSocks4A, ssh.Client.Port), closed.Port(), "localhost");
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
  const TNetError e = ConnectError(Settings(kHttp, tinyproxy.Port), other.Port());
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "HTTP proxy refused the tunnel: \"HTTP/1.1 403 Access violation\"");
}

TEST_F(ProxyServers, TinyproxyWithBasicAuthentication) {
  VANTREL_REQUIRE_PROGRAMS("tinyproxy");
  const TStartedDaemon tinyproxy = StartTinyproxy("trader", "s3cret");
  ExpectEchoThrough(Settings(kHttp, tinyproxy.Port, "trader", "s3cret"));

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
  EXPECT_EQ(echo_.Accepted(), 1);
}

}  // namespace
}  // namespace vantrel
