#pragma once

// The blocking TCP client of the library, optionally routed through a SOCKS 4/4A/5
// proxy or an HTTP CONNECT tunnel. Used on one thread at a time; only AbortSocket and
// Abort may be called from another thread. With a runner its waits run where the runner
// puts them (a worker thread) while its state and events stay on the calling thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/blocking_runner.h"
#include "net/byte_stream.h"
#include "net/socks_param.h"

namespace vantrel {

enum class TSocksVersion { None, Socks4, Socks4A, Socks5 };

// What the connection handler needs to know about the proxy.
struct TSocksInfo {
  std::string Host;
  int Port = 0;
  TSocksVersion Version = TSocksVersion::None;
  bool Authentication = false;  // RFC 1929 user name and password (Basic for HTTP)
  std::string Username;
  TSecret Password;
};

enum class TProxyHandlerKind { None, Socket, HttpTunnel };

class TSocketConnection;  // platform socket, defined by the socket layer
class TConnectBound;      // likewise
enum class TIdleState;    // defined by the socket layer

class TProxyTCPClient : public IByteStream {
 public:
  TProxyTCPClient();
  ~TProxyTCPClient() override;
  TProxyTCPClient(const TProxyTCPClient&) = delete;
  TProxyTCPClient& operator=(const TProxyTCPClient&) = delete;

  void SetHost(std::string host) { host_ = std::move(host); }
  void SetPort(int port) { port_ = port; }
  const std::string& Host() const { return host_; }
  int Port() const { return port_; }

  // Connects to the target (through the proxy when one is applied). timeoutMs 0 or -1
  // waits for the system; otherwise the wait runs in 125 ms slices and timeoutMs bounds
  // the whole connect, proxy handshake included. Throws TNetError; a time-out says
  // "Connect timed out.". With WatchConnectAbort, a set abort flag abandons the
  // attempt, handshake included, at the next slice (TNetError Aborted, client unconnected).
  void Connect(int timeoutMs);
  bool Connected() const;
  // Closes the connection; OnDisconnected fires when it was connected. A failed write
  // or read closes it the same way before its error is thrown.
  void Disconnect();

  void WriteAll(std::string_view bytes) override;
  // As above; `written` counts the bytes the socket took, also when it throws, so a
  // caller can tell a request that never left from one that may have arrived.
  void WriteAll(std::string_view bytes, std::size_t& written);
  std::string ReadExact(std::size_t n) override;

  // Before an open connection is used again, without waiting: Quiet when it may be
  // used. When the peer has closed it, it failed, or bytes arrived that no request asked
  // for, it is closed here (OnDisconnected fires) and the state says why. Closed when
  // it was not connected.
  TIdleState CheckIdle();

  // 0 = wait for ever. When no byte arrives for this long a read fails (ReadTimeout).
  void SetReadTimeout(int ms) { readTimeoutMs_ = ms; }
  int ReadTimeout() const { return readTimeoutMs_; }

  // One bound for a whole request: past this moment every wait of a write or read fails
  // (TNetError Deadline, with `message`), however the bytes trickle in. nullopt: none.
  void SetDeadline(std::optional<std::chrono::steady_clock::time_point> deadline, std::string message = {});

  // TLS after the TCP connect and the proxy handshake, as the settings say.
  void SetTls(TTlsParam settings) { tls_ = std::move(settings); }
  const TTlsParam& Tls() const { return tls_; }

  // Only the server check's probes watch an abort flag (their state's ConnectAbort);
  // null watches none.
  void SetWatchConnectAbort(const std::atomic<bool>* flag) { connectAbort_ = flag; }

  // Thread-safe: breaks a blocking connect or read of this client from another thread.
  void AbortSocket();

  // Where the waits of Connect, WriteAll and ReadExact run; null (the default): here.
  // The runner must outlive its use; whoever sets it puts the previous one back.
  void SetRunner(IBlockingRunner* runner) { runner_ = runner; }
  IBlockingRunner* Runner() const { return runner_; }
  // Thread-safe: the user cancelled the request under way. The connect, write or read in
  // progress fails at once (TNetError Aborted), and so does every later one until
  // ClearAbort; Aborted() then tells a cancel from a lost connection.
  void Abort();
  bool Aborted() const { return aborted_.load(); }
  void ClearAbort() { aborted_ = false; }

  std::function<void()> OnConnected;     // after a successful connect (tunnel open)
  std::function<void()> OnDisconnected;  // after the connection closed, by either side

  // The settings last applied (host, user name and password trimmed).
  bool UseSocks = false;
  std::uint8_t SocksType = 2;
  std::string SocksHost;
  int SocksPort = 0;
  bool SocksAuth = false;
  std::string SocksUsername;
  TSecret SocksPassword;

  TProxyHandlerKind ProxyHandler = TProxyHandlerKind::None;
  TSocksInfo& SocksInfo();

 private:
  void CloseConnection();  // closes the socket; OnDisconnected once if it was connected
  void RunBlocking(const std::function<void()>& work);  // through the runner, if any
  void ThrowIfAborted() const;
  // The bound of the deadline for a write or read, or none.
  TConnectBound RequestBound() const;

  std::string host_;
  int port_ = 0;
  int readTimeoutMs_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::string deadlineMessage_;
  const std::atomic<bool>* connectAbort_ = nullptr;
  IBlockingRunner* runner_ = nullptr;
  std::atomic<bool> aborted_{false};
  bool connected_ = false;  // connected and, through a proxy, the tunnel open
  std::unique_ptr<TSocksInfo> socksInfo_;
  TTlsParam tls_;
  std::unique_ptr<TSocketConnection> connection_;
};

// Copies the settings into the client and prepares its handler; nothing when the
// settings are missing or the client is connected.
void ApplySocksSettings(TProxyTCPClient& client, const TSocksParam* settings);

// The client's SOCKS description, created on first use.
TSocksInfo& GetSocksInfo(TProxyTCPClient& client);

}  // namespace vantrel
