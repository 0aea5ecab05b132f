#include "net/proxy_tcp_client.h"

#include "common/text.h"
#include "net/net_error.h"
#include "net/proxy_handshake.h"
#include "net/socket_connection.h"
#include "net/tls_client.h"

namespace vantrel {
namespace {

// The handshakes talk to the proxy through this view, so a failing handshake never
// fires the client's events: the connection was not up yet. Its waits stay within the
// bound of the connect that opened the connection.
class TRawStream : public IByteStream {
 public:
  TRawStream(TSocketConnection& connection, int readTimeoutMs, const TConnectBound& bound)
      : connection_(connection), readTimeoutMs_(readTimeoutMs), bound_(bound) {}
  void WriteAll(std::string_view bytes) override { connection_.WriteAll(bytes, bound_); }
  std::string ReadExact(std::size_t n) override { return connection_.ReadExact(n, readTimeoutMs_, bound_); }

 private:
  TSocketConnection& connection_;
  int readTimeoutMs_;
  const TConnectBound& bound_;
};

TSocksVersion VersionOfType(std::uint8_t socksType) {
  switch (socksType) {
    case 0:
      return TSocksVersion::Socks4;
    case 1:
      return TSocksVersion::Socks4A;
    case 2:
      return TSocksVersion::Socks5;
    default:
      return TSocksVersion::None;  // the HTTP tunnel, or a type that means no proxy
  }
}

[[noreturn]] void ThrowNotConnected() { throw TNetError(TNetError::TKind::Usage, "网络连接未打开"); }

}  // namespace

// The connection object lives as long as the client, so AbortSocket never races its
// creation or destruction.
TProxyTCPClient::TProxyTCPClient() : connection_(std::make_unique<TSocketConnection>()) {}

// Closes an open socket without firing OnDisconnected: whoever bound the event may be
// gone already. Owners that want the event disconnect first.
TProxyTCPClient::~TProxyTCPClient() = default;

TSocksInfo& TProxyTCPClient::SocksInfo() {
  if (!socksInfo_) socksInfo_ = std::make_unique<TSocksInfo>();
  return *socksInfo_;
}

void TProxyTCPClient::Connect(int timeoutMs) {
  if (connected_) throw TNetError(TNetError::TKind::Usage, "网络连接已经打开");
  const bool tunnel = ProxyHandler == TProxyHandlerKind::HttpTunnel;
  const bool socks =
      ProxyHandler == TProxyHandlerKind::Socket && socksInfo_ && socksInfo_->Version != TSocksVersion::None;
  const std::string hopHost = tunnel || socks ? socksInfo_->Host : host_;
  const int hopPort = tunnel || socks ? socksInfo_->Port : port_;

  // One bound for the open and the handshake: a proxy that accepts and then says nothing
  // ends the connect as a server that never accepts does.
  const TConnectBound bound(
      timeoutMs, [this] { return aborted_.load() || (connectAbort_ != nullptr && connectAbort_->load()); });
  ThrowIfAborted();
  RunBlocking([&] {
    connection_->Open(hopHost, hopPort, bound);
    try {
      TRawStream proxy(*connection_, readTimeoutMs_, bound);
      if (tunnel) {
        HttpConnectHandshake(proxy, *socksInfo_, host_, port_);
      } else if (socks) {
        SocksHandshake(proxy, *socksInfo_, host_, port_);
      }
    } catch (...) {
      connection_->Close();
      throw;
    }
    if (tls_.UseTls) {
      try {
        StartClientTls(*connection_, tls_, host_, bound);
      } catch (...) {
        connection_->Close();
        throw;
      }
    }
  });
  connected_ = true;
  if (OnConnected) OnConnected();
}

bool TProxyTCPClient::Connected() const { return connected_; }

void TProxyTCPClient::Disconnect() { CloseConnection(); }

void TProxyTCPClient::CloseConnection() {
  connection_->Close();
  if (!connected_) return;
  connected_ = false;
  if (OnDisconnected) OnDisconnected();
}

void TProxyTCPClient::WriteAll(std::string_view bytes) {
  std::size_t written = 0;
  WriteAll(bytes, written);
}

void TProxyTCPClient::SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline,
                                  std::string message) {
  deadline_ = deadline;
  deadlineMessage_ = std::move(message);
}

TConnectBound TProxyTCPClient::RequestBound() const {
  if (!deadline_) return {};
  return TConnectBound(*deadline_, TNetError::TKind::Deadline, deadlineMessage_);
}

void TProxyTCPClient::WriteAll(std::string_view bytes, std::size_t& written) {
  written = 0;
  if (!connected_) ThrowNotConnected();
  try {
    ThrowIfAborted();
    const TConnectBound bound = RequestBound();
    RunBlocking([&] { connection_->WriteAll(bytes, written, bound); });
  } catch (const TNetError&) {
    CloseConnection();
    throw;
  }
}

std::string TProxyTCPClient::ReadExact(std::size_t n) {
  if (!connected_) ThrowNotConnected();
  try {
    ThrowIfAborted();
    const TConnectBound bound = RequestBound();
    std::string bytes;
    RunBlocking([&] { bytes = connection_->ReadExact(n, readTimeoutMs_, bound); });
    return bytes;
  } catch (const TNetError&) {
    // A read that timed out leaves the stream at an unknown place: it is closed as a lost one.
    CloseConnection();
    throw;
  }
}

TIdleState TProxyTCPClient::CheckIdle() {
  if (!connected_) return TIdleState::Closed;
  const TIdleState state = connection_->IdleState();
  // Unasked bytes would be taken for the next reply: the connection goes with them.
  if (state != TIdleState::Quiet) CloseConnection();
  return state;
}

void TProxyTCPClient::AbortSocket() { connection_->Abort(); }

void TProxyTCPClient::Abort() {
  aborted_ = true;
  connection_->Abort();
}

void TProxyTCPClient::ThrowIfAborted() const {
  if (aborted_) throw TNetError(TNetError::TKind::Aborted, "已取消");
}

void TProxyTCPClient::RunBlocking(const std::function<void()>& work) {
  if (runner_ != nullptr)
    runner_->Run(work);
  else
    work();
}

void ApplySocksSettings(TProxyTCPClient& client, const TSocksParam* settings) {
  if (settings == nullptr || client.Connected()) return;
  client.ProxyHandler = TProxyHandlerKind::None;

  client.UseSocks = settings->UseSocks;
  client.SocksType = settings->SocksType;
  client.SocksPort = settings->SocksPort;
  client.SocksAuth = settings->SocksAuth;
  client.SocksHost = std::string(Trim(settings->SocksHost));
  client.SocksUsername = std::string(Trim(settings->SocksUsername));
  client.SocksPassword = std::string(Trim(settings->SocksPassword));
  if (!client.UseSocks) return;

  client.ProxyHandler = client.SocksType == 3 ? TProxyHandlerKind::HttpTunnel : TProxyHandlerKind::Socket;
  TSocksInfo& info = GetSocksInfo(client);
  info.Host = client.SocksHost;
  info.Port = client.SocksPort;
  info.Version = VersionOfType(client.SocksType);
  info.Authentication = client.SocksAuth;
  // No credentials linger in the description when the proxy needs none.
  info.Username = client.SocksAuth ? client.SocksUsername : std::string();
  info.Password = client.SocksAuth ? client.SocksPassword : TSecret();
}

TSocksInfo& GetSocksInfo(TProxyTCPClient& client) { return client.SocksInfo(); }

}  // namespace vantrel
