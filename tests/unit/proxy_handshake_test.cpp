// The proxy handshakes against a scripted proxy: exact request bytes, every kind of
// refusal, broken replies, and that nothing after the proxy's reply is consumed.

#include "net/proxy_handshake.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/net_error.h"

namespace vantrel {
namespace {

using TKind = TNetError::TKind;
using namespace std::string_literals;

// A proxy that answers each request only once the handshake has written all of it.
// Reading before then is a fault of the handshake (it would wait for ever on a real
// proxy); reading past the last reply is the proxy closing the connection.
class TScriptedProxy : public IByteStream {
 public:
  // Appends one request and the reply it earns. Returning the proxy itself lets a script be
  // chained, and the order of the calls is the order in which the handshake must send its
  // requests.
  TScriptedProxy& Exchange(std::string request, std::string reply) {
    exchanges_.push_back({std::move(request), std::move(reply)});
    return *this;
  }
  TScriptedProxy& FailWrites() {
    failWrites_ = true;
    return *this;
  }

  // Records the bytes without comparing them; a test does that afterwards with Written() and
  // Requests(). A failing write throws before anything is recorded.
  void WriteAll(std::string_view bytes) override {
    if (failWrites_) throw TNetError(TKind::Lost, "connection reset");
    written_ += bytes;
  }

  // Works out from the number of bytes written so far which replies are available. With requests
  // of 3 and 10 bytes, the first reply opens at 3 written bytes and the second at 13. Only lengths
  // count here, so a wrong request of the right length still gets its reply and shows up later in
  // the comparison with Requests().
  std::string ReadExact(std::size_t n) override {
    std::string readable;
    std::size_t requested = 0;
    // Tells the two ways of running dry apart: the script is used up (the proxy closed), or a
    // request is still incomplete (the handshake read too early).
    bool allAnswered = true;
    for (const auto& [request, reply] : exchanges_) {
      requested += request.size();
      if (written_.size() < requested) {
        allAnswered = false;
        break;
      }
      readable += reply;
    }
    // A read is served whole or not at all. Asking for 8 bytes of a 3-byte reply throws and leaves
    // readPos_ where it was.
    if (readPos_ + n > readable.size()) {
      if (allAnswered) throw TNetError(TKind::Lost, "connection closed by the peer");
      // The recorded failure makes the test fail even if it expects a Lost error; the throw then
      // only gets out of the handshake.
      ADD_FAILURE() << "read of " << n << " bytes before the request it answers was written";
      throw TNetError(TKind::Lost, "read ahead of the script");
    }
    std::string bytes = readable.substr(readPos_, n);
    readPos_ += n;
    return bytes;
  }

  const std::string& Written() const { return written_; }
  // The requests joined in script order. Written() being equal to this shows that nothing was left
  // out, changed or sent in addition.
  std::string Requests() const {
    std::string all;
    for (const auto& exchange : exchanges_) all += exchange.first;
    return all;
  }
  // Counts the replies of the entire script, including those not yet opened by a request, less
  // what has been read.
  std::size_t Unread() const {
    std::size_t total = 0;
    for (const auto& exchange : exchanges_) total += exchange.second.size();
    return total - readPos_;
  }

 private:
  std::vector<std::pair<std::string, std::string>> exchanges_;
  std::string written_;
  // Offset into the joined replies. It stays valid between reads because further replies are only
  // added behind those already open.
  std::size_t readPos_ = 0;
  bool failWrites_ = false;
};

// Host and Port are those of the proxy itself. The expected requests carry the target given to the
// handshake instead, which is why port 1080 does not appear in them.
TSocksInfo Info(TSocksVersion version) {
  TSocksInfo info;
  info.Host = "127.0.0.1";
  info.Port = 1080;
  info.Version = version;
  return info;
}

// Works on its own copy of the settings. Authentication is switched on even for an empty user
// name, which the case of empty Basic credentials relies on.
TSocksInfo WithAuth(TSocksInfo info, std::string user, std::string password) {
  info.Authentication = true;
  info.Username = std::move(user);
  info.Password = std::move(password);
  return info;
}

// Runs the call and returns the TNetError it must raise.
TNetError Raised(const std::function<void()>& call) {
  // Only a TNetError is caught. An exception of another type passes through and fails the test in
  // gtest.
  try {
    call();
  } catch (const TNetError& e) {
    return e;
  }
  ADD_FAILURE() << "no TNetError raised";
  // The failure is already recorded; this placeholder merely gives the caller an object to go on
  // with.
  return TNetError(TKind::Usage, "");
}

// Put behind the last reply of a script. If Unread() equals its size afterwards, the handshake
// stopped exactly at the end of the reply.
const std::string kTunnelBytes = "first bytes of the tunnel";
// Version 0, code 0x5A (90, granted) and six more bytes. The s suffix is needed for the zeros:
// built from a plain literal, the string would end at the first one and be empty here.
const std::string kSocks4Granted = "\x00\x5A\x00\x00\x00\x00\x00\x00"s;
// The port goes high byte first: 0x30 * 256 + 0x39 = 12288 + 57 = 12345.
const std::string kSocks5Connect127 = "\x05\x01\x00\x01\x7F\x00\x00\x01\x30\x39"s;  // 127.0.0.1:12345
const std::string kSocks5Bound = "\x05\x00\x00\x01\x0A\x00\x00\x02\x04\x38"s;       // 10.0.0.2:1080

// ---- SOCKS 4 and 4A ----

TEST(Socks4Handshake, SendsTheResolvedAddressAndLeavesTheTunnelUnread) {
  // Plain SOCKS 4 can carry only an IPv4 address, so both hosts must give the same request. The
  // second round needs a machine that resolves localhost to 127.0.0.1.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    TScriptedProxy proxy;
    // Version 4, command 1, then the port before the address, the reverse of SOCKS 5. The last
    // zero ends an empty user id.
    proxy.Exchange("\x04\x01\x30\x39\x7F\x00\x00\x01\x00"s, kSocks4Granted + kTunnelBytes);
    SocksHandshake(proxy, Info(TSocksVersion::Socks4), host, 12345);
    EXPECT_EQ(proxy.Written(), proxy.Requests());
    EXPECT_EQ(proxy.Unread(), kTunnelBytes.size());
  }
}

TEST(Socks4Handshake, SendsTheUserNameAsUserIdWhenAuthenticating) {
  TScriptedProxy proxy;
  // SOCKS 4 has no field for a password, so "secret" is absent from the expected bytes. The port
  // is 0x0050 = 80.
  proxy.Exchange("\x04\x01\x00\x50\x7F\x00\x00\x01trader\x00"s, kSocks4Granted);
  SocksHandshake(proxy, WithAuth(Info(TSocksVersion::Socks4), "trader", "secret"), "127.0.0.1", 80);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(Socks4Handshake, FourASendsTheNameBehindTheMarkerAddress) {
  TScriptedProxy proxy;
  proxy.Exchange("\x04\x01\x1F\x90\x00\x00\x00\x01\x00middleware.internal\x00"s,
                 kSocks4Granted + kTunnelBytes);
  SocksHandshake(proxy, Info(TSocksVersion::Socks4A), "middleware.internal", 8080);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
  EXPECT_EQ(proxy.Unread(), kTunnelBytes.size());
}

TEST(Socks4Handshake, FourASendsAnAddressLiteralAsAnAddress) {
  TScriptedProxy proxy;
  // C0 A8 01 FE is 192.168.1.254. With a real address in place, the request ends after the user id
  // and no name is added.
  proxy.Exchange("\x04\x01\x30\x39\xC0\xA8\x01\xFE\x00"s, kSocks4Granted);
  SocksHandshake(proxy, Info(TSocksVersion::Socks4A), "192.168.1.254", 12345);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(Socks4Handshake, EveryRefusalNamesItsCode) {
  struct TCase {
    TSocksVersion version;
    char code;
    std::string message;
  };
  // Codes 91 to 93 have a meaning of their own; 94 lies just past them and pins the fallback text.
  // The 4A case shows that the prefix follows the configured version.
  const TCase cases[] = {
      {TSocksVersion::Socks4, 91, "SOCKS4: request rejected or failed (code 91)"},
      {TSocksVersion::Socks4, 92,
       "SOCKS4: request rejected because the proxy cannot reach the identd service of the client (code 92)"},
      {TSocksVersion::Socks4, 93,
       "SOCKS4: request rejected because the client and its identd service report different user ids (code "
       "93)"},
      {TSocksVersion::Socks4, 94, "SOCKS4: request rejected with an unknown reply code (code 94)"},
      {TSocksVersion::Socks4A, 91, "SOCKS4A: request rejected or failed (code 91)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TScriptedProxy proxy;
    // Version 0, the code and six zeros make a full 8-byte reply, so the error can come only from
    // the code and not from a short read.
    proxy.Exchange("\x04\x01\x30\x39\x7F\x00\x00\x01\x00"s, "\x00"s + c.code + "\x00\x00\x00\x00\x00\x00"s);
    const TNetError e = Raised([&] { SocksHandshake(proxy, Info(c.version), "127.0.0.1", 12345); });
    EXPECT_EQ(e.Kind(), TKind::Proxy);
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

TEST(Socks4Handshake, RejectsAReplyOfAnotherVersion) {
  TScriptedProxy proxy;
  // The code is 0x5A, granted, so the wrong version byte alone has to cause the failure.
  proxy.Exchange("\x04\x01\x30\x39\x7F\x00\x00\x01\x00"s, "\x04\x5A\x00\x00\x00\x00\x00\x00"s);
  const TNetError e = Raised([&] { SocksHandshake(proxy, Info(TSocksVersion::Socks4), "127.0.0.1", 12345); });
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS4: unexpected reply version 4 from the proxy (expected 0)");
}

TEST(Socks4Handshake, ProxyClosingInsideTheReplyIsALostConnection) {
  TScriptedProxy proxy;
  // Three of the eight reply bytes, cut off after a code that says granted: that code must not be
  // enough for success.
  proxy.Exchange("\x04\x01\x30\x39\x7F\x00\x00\x01\x00"s, "\x00\x5A\x00"s);
  const TNetError e = Raised([&] { SocksHandshake(proxy, Info(TSocksVersion::Socks4), "127.0.0.1", 12345); });
  EXPECT_EQ(e.Kind(), TKind::Lost);
  // rfind with position 0 can match only at the start, so this tests for a prefix. The stream's
  // own message has none; the handshake has to add it and keep the kind Lost.
  EXPECT_EQ(std::string(e.what()).rfind("SOCKS4: ", 0), 0u) << e.what();
}

// ---- SOCKS 5 ----

TEST(Socks5Handshake, SendsANameAsADomainAndReadsTheWholeReply) {
  TScriptedProxy proxy;
  // The first request offers one method, 0 (no authentication). In the second, address type 3 is a
  // name with its length in front: 0x13 = 19 bytes for "middleware.internal".
  proxy.Exchange("\x05\x01\x00"s, "\x05\x00"s)
      .Exchange("\x05\x01\x00\x03\x13middleware.internal\x1F\x90"s, kSocks5Bound + kTunnelBytes);
  SocksHandshake(proxy, Info(TSocksVersion::Socks5), "middleware.internal", 8080);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
  EXPECT_EQ(proxy.Unread(), kTunnelBytes.size());
}

TEST(Socks5Handshake, SendsAnAddressLiteralAsAnIPv4Address) {
  TScriptedProxy proxy;
  proxy.Exchange("\x05\x01\x00"s, "\x05\x00"s).Exchange(kSocks5Connect127, kSocks5Bound);
  SocksHandshake(proxy, Info(TSocksVersion::Socks5), "127.0.0.1", 12345);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(Socks5Handshake, NearLiteralsAreSentAsNames) {
  // Each of these just misses being a dotted address: a part above 255, only three parts, a dot at
  // the end, a letter at the end, and a first part of four digits.
  for (const std::string host : {"127.0.0.256", "127.0.0", "127.0.0.1.", "1.2.3.4x", "0127.0.0.1"}) {
    SCOPED_TRACE(host);
    TScriptedProxy proxy;
    // The length byte is computed because the hosts have 7 to 11 characters. The port behind the
    // name is 0x0050 = 80.
    proxy.Exchange("\x05\x01\x00"s, "\x05\x00"s)
        .Exchange("\x05\x01\x00\x03"s + static_cast<char>(host.size()) + host + "\x00\x50"s, kSocks5Bound);
    SocksHandshake(proxy, Info(TSocksVersion::Socks5), host, 80);
    EXPECT_EQ(proxy.Written(), proxy.Requests());
  }
}

TEST(Socks5Handshake, AuthenticatesWithUserNameAndPasswordInGbk) {
  TScriptedProxy proxy;
  // Methods 0 and 2 are offered and the proxy picks 2. The length in front of the user name counts
  // GBK bytes: the two characters take 4 there, but 6 in UTF-8.
  proxy.Exchange("\x05\x02\x00\x02"s, "\x05\x02"s)
      .Exchange("\x01\x04\xD3\xC3\xBB\xA7\x06secret"s, "\x01\x00"s)
      .Exchange(kSocks5Connect127, kSocks5Bound + kTunnelBytes);
  SocksHandshake(proxy, WithAuth(Info(TSocksVersion::Socks5), "用户", "secret"), "127.0.0.1", 12345);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
  EXPECT_EQ(proxy.Unread(), kTunnelBytes.size());
}

TEST(Socks5Handshake, SkipsAuthenticationWhenTheProxyNeedsNone) {
  TScriptedProxy proxy;
  // Both methods are offered, but the proxy picks 0, so the CONNECT request must come next. A
  // credentials message in between would make Written() differ from the script.
  proxy.Exchange("\x05\x02\x00\x02"s, "\x05\x00"s).Exchange(kSocks5Connect127, kSocks5Bound);
  SocksHandshake(proxy, WithAuth(Info(TSocksVersion::Socks5), "user", "pass"), "127.0.0.1", 12345);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(Socks5Handshake, ReadsEveryKindOfBoundAddressCompletely) {
  // The length of the reply depends on its address type: 10 bytes for IPv4, 16 with the 9-byte
  // name, 7 with an empty name and 22 for IPv6. The port is 0xC350 = 50000 in each.
  const std::string replies[] = {
      "\x05\x00\x00\x01\x7F\x00\x00\x01\xC3\x50"s,
      "\x05\x00\x00\x03\x09proxy.lan\xC3\x50"s,
      "\x05\x00\x00\x03\x00\xC3\x50"s,
      "\x05\x00\x00\x04\x20\x01\x0D\xB8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\xC3\x50"s,
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(testing::PrintToString(reply));
    TScriptedProxy proxy;
    proxy.Exchange("\x05\x01\x00"s, "\x05\x00"s).Exchange(kSocks5Connect127, reply + kTunnelBytes);
    SocksHandshake(proxy, Info(TSocksVersion::Socks5), "127.0.0.1", 12345);
    // A miscounted address would either leave part of the reply unread or eat into the tunnel
    // bytes; both change this number.
    EXPECT_EQ(proxy.Unread(), kTunnelBytes.size());
  }
}

TEST(Socks5Handshake, EveryRefusalNamesItsCode) {
  // Codes 1 to 8 have their own texts; 9 is the first one past them and gets the fallback.
  const std::pair<char, std::string> cases[] = {
      {1, "SOCKS5: general SOCKS server failure (code 1)"},
      {2, "SOCKS5: connection not allowed by the proxy's rules (code 2)"},
      {3, "SOCKS5: network unreachable (code 3)"},
      {4, "SOCKS5: host unreachable (code 4)"},
      {5, "SOCKS5: connection refused by the target host (code 5)"},
      {6, "SOCKS5: TTL expired (code 6)"},
      {7, "SOCKS5: command not supported (code 7)"},
      {8, "SOCKS5: address type not supported (code 8)"},
      {9, "SOCKS5: request rejected with an unknown reply code (code 9)"},
  };
  for (const auto& [code, message] : cases) {
    SCOPED_TRACE(message);
    TScriptedProxy proxy;
    // The reply is complete, with a zero IPv4 address and port behind the code, so the code is the
    // only reason to fail.
    proxy.Exchange("\x05\x01\x00"s, "\x05\x00"s)
        .Exchange(kSocks5Connect127, "\x05"s + code + "\x00\x01\x00\x00\x00\x00\x00\x00"s);
    const TNetError e =
        Raised([&] { SocksHandshake(proxy, Info(TSocksVersion::Socks5), "127.0.0.1", 12345); });
    EXPECT_EQ(e.Kind(), TKind::Proxy);
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(Socks5Handshake, RejectedCredentialsFailBeforeTheConnectRequest) {
  TScriptedProxy proxy;
  // The script ends with the rejected credentials. If a CONNECT request were sent all the same,
  // Written() would be longer than Requests().
  proxy.Exchange("\x05\x02\x00\x02"s, "\x05\x02"s).Exchange("\x01\x04user\x05wrong"s, "\x01\x01"s);
  const TNetError e = Raised([&] {
    SocksHandshake(proxy, WithAuth(Info(TSocksVersion::Socks5), "user", "wrong"), "127.0.0.1", 12345);
  });
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(std::string(e.what()), "SOCKS5: the proxy rejected the user name or password (status 1)");
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(Socks5Handshake, NoAcceptableMethodSaysSo) {
  TScriptedProxy proxy;
  // 0xFF = 255 is the proxy's answer that no offered method suits it. Only method 0 was offered,
  // hence the hint about a user name and password in the message.
  proxy.Exchange("\x05\x01\x00"s, "\x05\xFF"s);
  const TNetError e = Raised([&] { SocksHandshake(proxy, Info(TSocksVersion::Socks5), "127.0.0.1", 12345); });
  EXPECT_EQ(e.Kind(), TKind::Proxy);
  EXPECT_EQ(
      std::string(e.what()),
      "SOCKS5: the proxy accepted none of the offered authentication methods; it may need a user name and "
      "password (code 255)");
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(Socks5Handshake, BrokenRepliesFailWithAClearMessage) {
  // The last reply of each script is the broken one; the exchanges before it succeed and bring the
  // handshake to that step.
  struct TCase {
    bool auth;
    std::vector<std::pair<std::string, std::string>> script;
    std::string message;
  };
  // Method 2 is an error only while no credentials are set, since it is offered otherwise; method
  // 1 is not offered even with them. The credentials reply has its own version number, 1, so a 5
  // is wrong there although it is right in the other replies.
  const TCase cases[] = {
      {false,
       {{"\x05\x01\x00"s, "\x04\x00"s}},
       "SOCKS5: unexpected reply version 4 from the proxy (expected 5)"},
      {false,
       {{"\x05\x01\x00"s, "\x05\x02"s}},
       "SOCKS5: the proxy chose an authentication method that was not offered (code 2)"},
      {true,
       {{"\x05\x02\x00\x02"s, "\x05\x01"s}},
       "SOCKS5: the proxy chose an authentication method that was not offered (code 1)"},
      {true,
       {{"\x05\x02\x00\x02"s, "\x05\x02"s}, {"\x01\x01u\x01p"s, "\x05\x00"s}},
       "SOCKS5: unexpected authentication reply version 5 from the proxy (expected 1)"},
      {false,
       {{"\x05\x01\x00"s, "\x05\x00"s}, {kSocks5Connect127, "\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00"s}},
       "SOCKS5: unexpected reply version 0 from the proxy (expected 5)"},
      {false,
       {{"\x05\x01\x00"s, "\x05\x00"s}, {kSocks5Connect127, "\x05\x00\x00\x02\x00\x00\x00\x00\x00\x00"s}},
       "SOCKS5: unknown address type 2 in the proxy's reply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TScriptedProxy proxy;
    for (const auto& [request, reply] : c.script) proxy.Exchange(request, reply);
    const TSocksInfo info =
        c.auth ? WithAuth(Info(TSocksVersion::Socks5), "u", "p") : Info(TSocksVersion::Socks5);
    const TNetError e = Raised([&] { SocksHandshake(proxy, info, "127.0.0.1", 12345); });
    EXPECT_EQ(e.Kind(), TKind::Proxy);
    EXPECT_EQ(std::string(e.what()), c.message);
    // Nothing may be sent after the broken reply.
    EXPECT_EQ(proxy.Written(), proxy.Requests());
  }
}

TEST(Socks5Handshake, ProxyClosingAtAnyPointIsALostConnection) {
  // The cuts move forward through the handshake: no reply, half the method choice, credentials
  // reply without its status, CONNECT reply without its address type, 5 bytes of a 9-byte name,
  // and a port lacking its second byte.
  const std::vector<std::pair<std::string, std::string>> scripts[] = {
      {{"\x05\x02\x00\x02"s, ""}},
      {{"\x05\x02\x00\x02"s, "\x05"s}},
      {{"\x05\x02\x00\x02"s, "\x05\x02"s}, {"\x01\x01u\x01p"s, "\x01"s}},
      {{"\x05\x02\x00\x02"s, "\x05\x00"s}, {kSocks5Connect127, "\x05\x00\x00"s}},
      {{"\x05\x02\x00\x02"s, "\x05\x00"s}, {kSocks5Connect127, "\x05\x00\x00\x03\x09proxy"s}},
      {{"\x05\x02\x00\x02"s, "\x05\x00"s}, {kSocks5Connect127, "\x05\x00\x00\x01\x7F\x00\x00\x01\xC3"s}},
  };
  for (const auto& script : scripts) {
    TScriptedProxy proxy;
    for (const auto& [request, reply] : script) proxy.Exchange(request, reply);
    // Stands after the loop because the label is made from the filled script. Scripts that differ
    // only in their replies share the same label.
    SCOPED_TRACE(testing::PrintToString(proxy.Requests()));
    const TNetError e = Raised(
        [&] { SocksHandshake(proxy, WithAuth(Info(TSocksVersion::Socks5), "u", "p"), "127.0.0.1", 12345); });
    EXPECT_EQ(e.Kind(), TKind::Lost);
    EXPECT_EQ(std::string(e.what()).rfind("SOCKS5: ", 0), 0u) << e.what();
  }
}

// ---- limits checked before anything is sent ----

TEST(SocksHandshakeLimits, FieldsOver255BytesAreRejectedBeforeWriting) {
  // A length byte holds at most 255, so 256 is the first length that does not fit; cut to one byte
  // it would become 0.
  const std::string longText(256, 'a');
  struct TCase {
    TSocksVersion version;
    std::string host, user, password;
  };
  // The 4A name and the SOCKS 4 user id end with a zero instead of having a length byte, but the
  // same limit applies to them.
  const TCase cases[] = {
      {TSocksVersion::Socks5, longText, "", ""},
      {TSocksVersion::Socks5, "127.0.0.1", longText, "p"},
      {TSocksVersion::Socks5, "127.0.0.1", "u", longText},
      {TSocksVersion::Socks5, "127.0.0.1", "用" + std::string(254, 'u'), "p"},  // 256 bytes in GBK
      {TSocksVersion::Socks4A, longText, "", ""},
      {TSocksVersion::Socks4, "127.0.0.1", longText, ""},
  };
  for (const auto& c : cases) {
    TScriptedProxy proxy;
    TSocksInfo info = Info(c.version);
    // An empty user stands for no authentication, so the cases with a long host fail on the host
    // alone.
    if (!c.user.empty()) info = WithAuth(info, c.user, c.password);
    const TNetError e = Raised([&] { SocksHandshake(proxy, info, c.host, 12345); });
    // The proxy has no script, so any read would raise Lost. Usage therefore shows that the check
    // came before the exchange.
    EXPECT_EQ(e.Kind(), TKind::Usage) << e.what();
    EXPECT_TRUE(proxy.Written().empty());
  }
}

TEST(SocksHandshakeLimits, FieldsOf255BytesOnTheWireAreSent) {
  const std::string name(255, 'n');
  std::string user;  // 381 bytes in UTF-8, 254 in GBK
  std::string userGbk;
  // 127 two-byte characters give 254 bytes, the most that fits, as one more would make 256. The
  // limit must be applied after conversion, or the 381 bytes of UTF-8 would be refused.
  for (int i = 0; i < 127; ++i) {
    user += "用";
    userGbk += "\xD3\xC3";
  }
  TScriptedProxy proxy;
  // The length bytes are 0xFE = 254 for the GBK user name and 0xFF = 255 for the password and for
  // the host.
  proxy.Exchange("\x05\x02\x00\x02"s, "\x05\x02"s)
      .Exchange("\x01\xFE"s + userGbk + "\xFF"s + name, "\x01\x00"s)
      .Exchange("\x05\x01\x00\x03\xFF"s + name + "\x00\x50"s, kSocks5Bound);
  SocksHandshake(proxy, WithAuth(Info(TSocksVersion::Socks5), user, name), name, 80);
  EXPECT_EQ(proxy.Written(), proxy.Requests());
}

TEST(SocksHandshakeLimits, InvalidPortsAndMissingVersionAreUsageErrors) {
  // 0 and 65536 lie just outside the valid range of 1 to 65535. Cut to 16 bits, 65536 would turn
  // into 0 and -1 into 65535, so the check has to see the full int.
  for (const int port : {0, -1, 65536}) {
    TScriptedProxy proxy;
    EXPECT_EQ(Raised([&] { SocksHandshake(proxy, Info(TSocksVersion::Socks5), "127.0.0.1", port); }).Kind(),
              TKind::Usage);
    EXPECT_TRUE(proxy.Written().empty());
  }
  // The port is valid here, which leaves the missing version as the cause.
  TScriptedProxy proxy;
  EXPECT_EQ(Raised([&] { SocksHandshake(proxy, Info(TSocksVersion::None), "127.0.0.1", 80); }).Kind(),
            TKind::Usage);
  EXPECT_TRUE(proxy.Written().empty());
}

// ---- HTTP CONNECT ----

TEST(HttpConnectRequest, IsExactlyTheConnectAndHostLines) {
  EXPECT_EQ(BuildHttpConnectRequest(Info(TSocksVersion::None), "127.0.0.1", 12345),
            "CONNECT 127.0.0.1:12345 HTTP/1.1\r\nHost: 127.0.0.1:12345\r\n\r\n");
}

TEST(HttpConnectRequest, CarriesBasicCredentialsAfterTheHostLine) {
  // The lengths cover each form of Base64 ending: "a:b" is 3 bytes and needs no padding, "ab:c" is
  // 4 and gets two signs, "abc:d" is 5 and gets one. Empty credentials still encode the colon.
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{"Aladdin", "open sesame"}, "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {{"a", "b"}, "YTpi"},
      {{"ab", "c"}, "YWI6Yw=="},
      {{"abc", "d"}, "YWJjOmQ="},
      {{"", ""}, "Og=="},
      {{"用户", "密"}, "08O7pzrD3A=="},  // GBK bytes D3 C3 BB A7 3A C3 DC
  };
  for (const auto& [credentials, encoded] : cases) {
    EXPECT_EQ(
        BuildHttpConnectRequest(WithAuth(Info(TSocksVersion::None), credentials.first, credentials.second),
                                "mw.internal", 7001),
        "CONNECT mw.internal:7001 HTTP/1.1\r\nHost: mw.internal:7001\r\nProxy-Authorization: Basic " +
            encoded + "\r\n\r\n");
  }
}

TEST(HttpConnectHandshake, EndsRightAfterTheBlankLine) {
  // Lines may end in CRLF or a bare LF, even mixed within one reply. The lone CR in "a\rb" does
  // not end a line, and a status without a reason phrase is accepted.
  const std::string replies[] = {
      "HTTP/1.1 200 Connection established\r\n\r\n",
      "HTTP/1.0 200 OK\r\nProxy-Agent: test\r\nVia: 1.1 gw\r\n\r\n",
      "HTTP/1.0 200 OK\nProxy-Agent: test\n\n",
      "HTTP/1.1 200 OK\r\nX: a\rb\r\n\n",
      "HTTP/1.1 200 OK\nX: a\n\r\n",
      "HTTP/1.1 204\r\n\r\n",
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(testing::PrintToString(reply));
    TScriptedProxy proxy;
    // The extra CRLF already belongs to the tunnel. A handshake that swallowed one more empty line
    // would be caught by the 2 in the Unread() check.
    proxy.Exchange("CONNECT 127.0.0.1:12345 HTTP/1.1\r\nHost: 127.0.0.1:12345\r\n\r\n",
                   reply + "\r\n" + kTunnelBytes);
    HttpConnectHandshake(proxy, Info(TSocksVersion::None), "127.0.0.1", 12345);
    EXPECT_EQ(proxy.Written(), proxy.Requests());
    EXPECT_EQ(proxy.Unread(), 2 + kTunnelBytes.size());
  }
}

TEST(HttpConnectHandshake, AnythingButA2xxStatusFailsQuotingTheStatusLine) {
  // "2000" begins like 200 but is no three-digit status. In the last case the empty first line
  // counts as the status line, so the header ends only at the second CRLF.
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n",
       "HTTP proxy refused the tunnel: \"HTTP/1.1 407 Proxy Authentication Required\""},
      {"HTTP/1.0 503 Service Unavailable\n\n",
       "HTTP proxy refused the tunnel: \"HTTP/1.0 503 Service Unavailable\""},
      {"HTTP/1.1 302 Found\r\n\r\n", "HTTP proxy refused the tunnel: \"HTTP/1.1 302 Found\""},
      {"HTTP/1.1 2000 OK\r\n\r\n", "HTTP proxy refused the tunnel: \"HTTP/1.1 2000 OK\""},
      {"SSH-2.0-OpenSSH_9.2\r\n\r\n", "HTTP proxy refused the tunnel: \"SSH-2.0-OpenSSH_9.2\""},
      {"\r\n\r\n", "HTTP proxy refused the tunnel: \"\""},
  };
  for (const auto& [reply, message] : cases) {
    TScriptedProxy proxy;
    // The request is built by the function under test here; its exact text is pinned by the
    // HttpConnectRequest tests.
    proxy.Exchange(BuildHttpConnectRequest(Info(TSocksVersion::None), "127.0.0.1", 12345),
                   reply + kTunnelBytes);
    const TNetError e =
        Raised([&] { HttpConnectHandshake(proxy, Info(TSocksVersion::None), "127.0.0.1", 12345); });
    EXPECT_EQ(e.Kind(), TKind::Proxy);
    EXPECT_EQ(std::string(e.what()), message);
    // A refusal too is read up to its blank line, and what follows stays unread.
    EXPECT_EQ(proxy.Unread(), kTunnelBytes.size());
  }
}

TEST(HttpConnectHandshake, ClosingBeforeTheBlankLineIsARecvError) {
  // The reply ends before the status line, inside it, after it, and one LF short of the blank
  // line. A status of 200 is not enough without the complete header.
  for (const std::string reply :
       {"", "HTTP/1.1 200 OK", "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nVia: x\r\n\r"}) {
    TScriptedProxy proxy;
    proxy.Exchange(BuildHttpConnectRequest(Info(TSocksVersion::None), "127.0.0.1", 12345), reply);
    const TNetError e =
        Raised([&] { HttpConnectHandshake(proxy, Info(TSocksVersion::None), "127.0.0.1", 12345); });
    EXPECT_EQ(e.Kind(), TKind::Lost);
    // The whole text is fixed, so the stream's "connection closed by the peer" must be replaced,
    // not just prefixed as with SOCKS.
    EXPECT_EQ(std::string(e.what()), "HTTP proxy recv error");
  }
}

TEST(HttpConnectHandshake, AFailedSendIsASendError) {
  TScriptedProxy proxy;
  // No exchange is needed, because the first write already throws. Its "connection reset" must not
  // reach the caller as the message.
  proxy.FailWrites();
  const TNetError e =
      Raised([&] { HttpConnectHandshake(proxy, Info(TSocksVersion::None), "127.0.0.1", 12345); });
  EXPECT_EQ(std::string(e.what()), "HTTP proxy send error");
}

}  // namespace
}  // namespace vantrel
