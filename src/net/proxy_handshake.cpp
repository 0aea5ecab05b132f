#include "net/proxy_handshake.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/errors.h"
#include "common/text.h"
#include "common/utf8.h"
#include "net/base64.h"
#include "net/net_error.h"
#include "net/resolve.h"

namespace vantrel {
namespace {

using TKind = TNetError::TKind;

// Length fields of SOCKS 5 and RFC 1929 are one byte; SOCKS 4 gets the same bound.
constexpr std::size_t kMaxSocksField = 255;

// Only the start of an overlong status line is kept for the error text.
constexpr std::size_t kMaxQuotedStatus = 512;

// The plain name for None lets SocksHandshake still build its error prefix when no version is set.
std::string_view VersionName(TSocksVersion version) {
  switch (version) {
    case TSocksVersion::Socks4:
      return "SOCKS4";
    case TSocksVersion::Socks4A:
      return "SOCKS4A";
    case TSocksVersion::Socks5:
      return "SOCKS5";
    case TSocksVersion::None:
      break;
  }
  return "SOCKS";
}

[[noreturn]] void Fail(TKind kind, std::string_view who, const std::string& what) {
  throw TNetError(kind, std::string(who) + ": " + what);
}

// "a.b.c.d" with four decimal parts of at most 255; nothing else counts as a literal.
std::optional<std::array<std::uint8_t, 4>> ParseIPv4Literal(std::string_view text) {
  std::array<std::uint8_t, 4> address{};
  std::size_t pos = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    const std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
    if (pos == start || value > 255) return std::nullopt;
    address[part] = static_cast<std::uint8_t>(value);
  }
  if (pos != text.size()) return std::nullopt;
  return address;
}

// Text fields go to the proxy in GBK, as everything on the wire.
std::string WireText(std::string_view who, std::string_view field, std::string_view utf8) {
  try {
    return Utf8ToGbk(utf8);
  } catch (const TextError& e) {
    Fail(TKind::Usage, who, "the " + std::string(field) + " cannot be sent (" + e.what() + ")");
  }
}

// A control character (C0, DEL or C1) in a name would let it end its field early: CR LF
// starts a new header line in a CONNECT request, NUL ends a SOCKS 4 user id or 4A name.
// No host or user name holds one, so such a name is refused before anything is sent.
void CheckNoControlCharacter(std::string_view who, std::string_view field, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const utf8::TCodePoint c = utf8::Next(utf8, at);
    if (c.Valid && (c.Value < 0x20 || (c.Value >= 0x7F && c.Value <= 0x9F))) {
      Fail(TKind::Usage, who,
           "the " + std::string(field) + " contains a control character (CR, LF or another)");
    }
    at += c.Length;
  }
}

// A name field: no control character, and in GBK.
std::string NameText(std::string_view who, std::string_view field, const std::string& utf8) {
  CheckNoControlCharacter(who, field, utf8);
  return WireText(who, field, utf8);
}

std::string SocksField(std::string_view who, std::string_view field, std::string_view utf8) {
  std::string bytes = WireText(who, field, utf8);
  if (bytes.size() > kMaxSocksField) {
    Fail(TKind::Usage, who,
         "the " + std::string(field) + " is longer than 255 bytes (" + std::to_string(bytes.size()) + ")");
  }
  return bytes;
}

std::string SocksName(std::string_view who, std::string_view field, const std::string& utf8) {
  CheckNoControlCharacter(who, field, utf8);
  return SocksField(who, field, utf8);
}

// Must run before AppendPort, which keeps just 16 bits: 65616 would otherwise go out as port 80.
void CheckPort(std::string_view who, int port) {
  if (port < 1 || port > 65535) Fail(TKind::Usage, who, "invalid target port " + std::to_string(port));
}

void AppendPort(std::string& out, int port) {
  // Network order, high byte first: port 443 is 0x01BB and goes out as 01 BB.
  out += static_cast<char>((port >> 8) & 0xFF);
  out += static_cast<char>(port & 0xFF);
}

// The cast matters where char is signed: 0xFF would otherwise become a huge unsigned number and
// match no reply code.
unsigned Byte(const std::string& bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The connect's own time-out or abandonment, met while waiting for the proxy: no fault
// of the proxy, so it keeps the connect's words ("Connect timed out.").
bool EndsTheConnect(const TNetError& e) { return e.Kind() == TKind::Timeout || e.Kind() == TKind::Aborted; }

// Stream operations of a handshake, with errors that say which handshake broke.
class THandshakeIo {
 public:
  // Keeps a reference to the stream and a view of the name, so both must outlive this object.
  THandshakeIo(IByteStream& stream, std::string_view who) : stream_(stream), who_(who) {}

  void Send(std::string_view bytes) {
    try {
      stream_.WriteAll(bytes);
    } catch (const TNetError& e) {
      if (EndsTheConnect(e)) throw;
      Fail(e.Kind(), who_, std::string("sending to the proxy failed: ") + e.what());
    }
  }

  std::string Receive(std::size_t n) {
    std::string bytes;
    try {
      bytes = stream_.ReadExact(n);
    } catch (const TNetError& e) {
      if (EndsTheConnect(e)) throw;
      Fail(e.Kind(), who_, std::string("the proxy connection failed during the handshake: ") + e.what());
    }
    // Callers index into the reply without checking its size, so a short one must not get past
    // here.
    if (bytes.size() != n) Fail(TKind::Lost, who_, "the proxy closed the connection during the handshake");
    return bytes;
  }

  std::string_view Who() const { return who_; }

 private:
  IByteStream& stream_;
  std::string_view who_;
};

std::string Socks4Refusal(unsigned code) {
  switch (code) {
    case 91:
      return "request rejected or failed";
    case 92:
      return "request rejected because the proxy cannot reach the identd service of the client";
    case 93:
      return "request rejected because the client and its identd service report different user ids";
    default:
      return "request rejected with an unknown reply code";
  }
}

std::string Socks5Refusal(unsigned code) {
  switch (code) {
    case 1:
      return "general SOCKS server failure";
    case 2:
      return "connection not allowed by the proxy's rules";
    case 3:
      return "network unreachable";
    case 4:
      return "host unreachable";
    case 5:
      return "connection refused by the target host";
    case 6:
      return "TTL expired";
    case 7:
      return "command not supported";
    case 8:
      return "address type not supported";
    default:
      return "request rejected with an unknown reply code";
  }
}

std::string CodeSuffix(unsigned code) { return " (code " + std::to_string(code) + ")"; }

void Socks4Handshake(THandshakeIo& io, const TSocksInfo& info, const std::string& targetHost, int targetPort,
                     bool sendName) {
  const std::string userId = info.Authentication ? SocksName(io.Who(), "user name", info.Username) : "";
  const std::string host = SocksName(io.Who(), "target host name", targetHost);
  CheckPort(io.Who(), targetPort);

  // 4A asks the proxy to resolve names; a literal address is sent as SOCKS 4 would.
  std::array<std::uint8_t, 4> address{0, 0, 0, 1};
  std::string name;
  if (const auto literal = ParseIPv4Literal(targetHost)) {
    address = *literal;
  } else if (sendName) {
    if (host.empty()) Fail(TKind::Usage, io.Who(), "empty target host name");
    name = host;
  } else {
    address = ResolveIPv4(targetHost);
  }

  std::string request;
  request += '\x04';
  request += '\x01';  // CONNECT
  AppendPort(request, targetPort);
  for (const std::uint8_t b : address) request += static_cast<char>(b);
  request += userId;
  request += '\0';
  if (!name.empty()) {
    request += name;
    request += '\0';
  }
  io.Send(request);

  const std::string reply = io.Receive(8);
  if (Byte(reply, 0) != 0) {
    Fail(TKind::Proxy, io.Who(),
         "unexpected reply version " + std::to_string(Byte(reply, 0)) + " from the proxy (expected 0)");
  }
  const unsigned code = Byte(reply, 1);
  if (code != 90) Fail(TKind::Proxy, io.Who(), Socks4Refusal(code) + CodeSuffix(code));
}

void Socks5Authenticate(THandshakeIo& io, const std::string& user, const TSecret& password) {
  // One buffer, reserved ahead so that no copy of the password is left in a freed one.
  std::string bytes;
  bytes.reserve(3 + user.size() + password.size());
  bytes += '\x01';
  bytes += static_cast<char>(user.size());
  bytes += user;
  bytes += static_cast<char>(password.size());
  bytes += password.View();
  const TSecret request(std::move(bytes));  // zeroes `bytes`
  io.Send(request);

  const std::string reply = io.Receive(2);
  if (Byte(reply, 0) != 1) {
    Fail(TKind::Proxy, io.Who(),
         "unexpected authentication reply version " + std::to_string(Byte(reply, 0)) +
             " from the proxy (expected 1)");
  }
  if (Byte(reply, 1) != 0) {
    Fail(TKind::Proxy, io.Who(),
         "the proxy rejected the user name or password (status " + std::to_string(Byte(reply, 1)) + ")");
  }
}

void Socks5Handshake(THandshakeIo& io, const TSocksInfo& info, const std::string& targetHost,
                     int targetPort) {
  std::string user;
  TSecret password;
  if (info.Authentication) {
    user = SocksName(io.Who(), "user name", info.Username);
    password = SocksField(io.Who(), "password", info.Password);
  }
  const std::string host = SocksName(io.Who(), "target host name", targetHost);
  const auto literal = ParseIPv4Literal(targetHost);
  if (!literal && host.empty()) Fail(TKind::Usage, io.Who(), "empty target host name");
  CheckPort(io.Who(), targetPort);

  constexpr unsigned kNoAuth = 0x00;
  constexpr unsigned kUserPassword = 0x02;
  constexpr unsigned kNoAcceptable = 0xFF;
  io.Send(info.Authentication ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3));

  const std::string choice = io.Receive(2);
  if (Byte(choice, 0) != 5) {
    Fail(TKind::Proxy, io.Who(),
         "unexpected reply version " + std::to_string(Byte(choice, 0)) + " from the proxy (expected 5)");
  }
  const unsigned method = Byte(choice, 1);
  if (method == kNoAcceptable) {
    Fail(TKind::Proxy, io.Who(),
         std::string("the proxy accepted none of the offered authentication methods") +
             (info.Authentication ? "" : "; it may need a user name and password") + CodeSuffix(method));
  }
  if (method == kUserPassword && info.Authentication) {
    Socks5Authenticate(io, user, password);
  } else if (method != kNoAuth) {
    Fail(TKind::Proxy, io.Who(),
         "the proxy chose an authentication method that was not offered" + CodeSuffix(method));
  }

  std::string request("\x05\x01\x00", 3);  // CONNECT
  if (literal) {
    request += '\x01';
    for (const std::uint8_t b : *literal) request += static_cast<char>(b);
  } else {
    request += '\x03';
    request += static_cast<char>(host.size());
    request += host;
  }
  AppendPort(request, targetPort);
  io.Send(request);

  // The whole reply, bound address included, is read before the tunnel carries data.
  const std::string head = io.Receive(4);
  if (Byte(head, 0) != 5) {
    Fail(TKind::Proxy, io.Who(),
         "unexpected reply version " + std::to_string(Byte(head, 0)) + " from the proxy (expected 5)");
  }
  const unsigned code = Byte(head, 1);
  if (code != 0) Fail(TKind::Proxy, io.Who(), Socks5Refusal(code) + CodeSuffix(code));
  std::size_t addressLength = 0;
  switch (Byte(head, 3)) {
    case 0x01:
      addressLength = 4;
      break;
    case 0x03:
      addressLength = Byte(io.Receive(1), 0);
      break;
    case 0x04:
      addressLength = 16;
      break;
    default:
      Fail(TKind::Proxy, io.Who(),
           "unknown address type " + std::to_string(Byte(head, 3)) + " in the proxy's reply");
  }
  io.Receive(addressLength + 2);
}

// "HTTP/x.y 2xx ..." is a tunnel; anything else, including a line that is no status
// line at all, is not.
bool IsSuccessStatus(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return false;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  std::size_t pos = space;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  // pos is at most line.size(), where substr gives an empty view, so "HTTP/1.1 " fails the length
  // check instead of throwing.
  const std::string_view code = line.substr(pos, 3);
  if (code.size() != 3) return false;
  for (const char c : code) {
    if (c < '0' || c > '9') return false;
  }
  // The reason phrase may be absent, but a fourth character must be a space: "HTTP/1.1 200"
  // passes, "HTTP/1.1 2000 OK" does not.
  if (pos + 3 < line.size() && line[pos + 3] != ' ') return false;
  return code[0] == '2';
}

}  // namespace

void SocksHandshake(IByteStream& proxy, const TSocksInfo& info, const std::string& targetHost,
                    int targetPort) {
  THandshakeIo io(proxy, VersionName(info.Version));
  switch (info.Version) {
    case TSocksVersion::Socks4:
      Socks4Handshake(io, info, targetHost, targetPort, false);
      return;
    case TSocksVersion::Socks4A:
      Socks4Handshake(io, info, targetHost, targetPort, true);
      return;
    case TSocksVersion::Socks5:
      Socks5Handshake(io, info, targetHost, targetPort);
      return;
    case TSocksVersion::None:
      break;
  }
  // Reached for None, and for a value outside the enumeration.
  Fail(TKind::Usage, io.Who(), "no SOCKS version set");
}

std::string BuildHttpConnectRequest(const TSocksInfo& info, const std::string& targetHost, int targetPort) {
  constexpr std::string_view who = "HTTP proxy";
  CheckPort(who, targetPort);
  const std::string target = NameText(who, "target host name", targetHost) + ":" + std::to_string(targetPort);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (info.Authentication) {
    const TSecret credentials =
        NameText(who, "user name", info.Username) + ":" + WireText(who, "password", info.Password);
    request += "Proxy-Authorization: Basic " + Base64Encode(credentials) + "\r\n";
  }
  request += "\r\n";
  return request;
}

void HttpConnectHandshake(IByteStream& proxy, const TSocksInfo& info, const std::string& targetHost,
                          int targetPort) {
  // It carries the credentials: a TSecret, zeroed when it goes.
  const TSecret request = BuildHttpConnectRequest(info, targetHost, targetPort);
  try {
    proxy.WriteAll(request);
  } catch (const TNetError& e) {
    if (EndsTheConnect(e)) throw;
    throw TNetError(e.Kind(), "HTTP proxy send error");
  }

  // One byte at a time, so that nothing after the header's blank line is consumed.
  // s counts the line ends seen: 1 after CR, 2 after a line end, 3 after CR at the
  // start of a line, 4 at the blank line.
  std::string statusLine;
  bool statusLineDone = false;
  int s = 0;
  while (s != 4) {
    std::string byte;
    try {
      byte = proxy.ReadExact(1);
    } catch (const TNetError& e) {
      if (EndsTheConnect(e)) throw;
      throw TNetError(e.Kind(), "HTTP proxy recv error");
    }
    if (byte.size() != 1) throw TNetError(TKind::Lost, "HTTP proxy recv error");
    const char c = byte[0];
    if (c == '\r' || c == '\n') {
      statusLineDone = true;
    } else if (!statusLineDone && statusLine.size() < kMaxQuotedStatus) {
      statusLine += c;
    }
    switch (s) {
      case 0:
        s = c == '\r' ? 1 : c == '\n' ? 2 : 0;
        break;
      case 1:
        s = c == '\n' ? 2 : 0;
        break;
      case 2:
        s = c == '\r' ? 3 : c == '\n' ? 4 : 0;
        break;
      case 3:
        s = c == '\n' ? 4 : 0;
        break;
    }
  }

  if (!IsSuccessStatus(statusLine)) {
    throw TNetError(TKind::Proxy, "HTTP proxy refused the tunnel: \"" + GbkToUtf8(statusLine) + "\"");
  }
}

}  // namespace vantrel
