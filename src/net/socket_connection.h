#pragma once

// One IPv4 TCP connection over POSIX sockets or Winsock, and a loopback listener for
// servers of our own (the middleware simulator, tests). The socket stays non-blocking
// for its whole life; every wait runs in slices of at most 125 ms so that an abort from
// another thread, or a watched flag, ends it promptly on every platform.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/net_error.h"

namespace vantrel {

class TTlsEngine;

// What an open connection holds while nobody reads it, seen without waiting and without
// taking anything from it.
enum class TIdleState {
  Quiet,    // nothing arrived: the connection may be used
  Closed,   // the peer closed it (or it is not open)
  Pending,  // bytes arrived that nobody asked for
  Failed,   // reset by the peer, or another error
};

// The primitives each platform half provides; only the socket layer uses them.
namespace socket_os {

using THandle = std::uintptr_t;  // a POSIX descriptor or a Winsock SOCKET
inline constexpr THandle InvalidHandle = ~THandle{0};

// Makes sure the system's socket library is started (Winsock) before sockets are used;
// no-op elsewhere. Winsock stays started until the process ends: nothing, closing the
// last socket or unloading the library included, ever cleans it up.
class TStartup {
 public:
  TStartup();
  ~TStartup();
  TStartup(const TStartup&) = delete;
  TStartup& operator=(const TStartup&) = delete;
};

enum class TWait { Ready, TimedOut, Failed };

// A non-blocking, non-inheritable IPv4 stream socket, or InvalidHandle with `error`.
THandle OpenStream(int& error);
void CloseHandle(THandle handle) noexcept;
void ShutdownBoth(THandle handle) noexcept;
void ShutdownSend(THandle handle) noexcept;

// true when connected at once; false with error 0 when the attempt is under way.
bool StartConnect(THandle handle, const std::array<std::uint8_t, 4>& address, int port, int& error);
// Ready: the attempt has ended (see ConnectResult). Failed only when the wait itself failed.
TWait WaitConnect(THandle handle, int ms, int& error);
int ConnectResult(THandle handle);  // 0 or the error the attempt ended with

TWait WaitReadable(THandle handle, int ms, int& error);
TWait WaitWritable(THandle handle, int ms, int& error);
// Peeks at one byte without waiting; the byte stays in place.
TIdleState PeekIdle(THandle handle, int& error);

// Bytes moved (receive: 0 = orderly close), or -1 with `error`; wouldBlock tells a full
// or empty buffer from a real failure.
long Send(THandle handle, const char* data, std::size_t size, int& error, bool& wouldBlock);
long Receive(THandle handle, char* data, std::size_t size, int& error, bool& wouldBlock);

// Listening socket on address:port (port 0 = any free one); InvalidHandle with `error`.
THandle Listen(const std::array<std::uint8_t, 4>& address, int port, int backlog, int& error);
int LocalPort(THandle handle);
// A waiting connection made non-blocking, or InvalidHandle (error 0 = none waiting).
THandle Accept(THandle listener, int& error);

// The system's text for an error code (UTF-8).
std::string ErrorText(int error);

}  // namespace socket_os

// The bound of one connect as a whole: the TCP open and every write and read of a proxy
// handshake after it share one deadline, and `abandon` is asked before every slice of
// their waits. Past the deadline a wait fails with "Connect timed out." (Timeout); when
// `abandon` says yes it fails as Aborted.
class TConnectBound {
 public:
  TConnectBound() = default;
  // timeoutMs 0 or less: no deadline, the waits end as the system and the peer decide.
  explicit TConnectBound(int timeoutMs, std::function<bool()> abandon = {});
  // A bound at a fixed moment whose waits fail with `kind` and `message` once it passed.
  TConnectBound(std::chrono::steady_clock::time_point deadline, TNetError::TKind kind, std::string message);

  // The next slice to wait (at most 125 ms, never past the deadline), or throws TNetError.
  int NextSlice() const;
  // Neither a deadline nor a question whether to give up: a wait under it never fails.
  bool Unbounded() const { return !deadline_ && !abandon_; }

 private:
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::function<bool()> abandon_;
  TNetError::TKind kind_ = TNetError::TKind::Timeout;
  std::string message_ = "Connect timed out.";
};

class TSocketConnection {
 public:
  TSocketConnection();
  ~TSocketConnection();
  TSocketConnection(const TSocketConnection&) = delete;
  TSocketConnection& operator=(const TSocketConnection&) = delete;

  // Resolves `host` and connects. timeoutMs > 0 bounds the wait ("Connect timed out.");
  // 0 or less waits for the system to complete or refuse the attempt. `abandon` is asked
  // before every slice of the wait; when it says yes the attempt is dropped (Aborted).
  // On any failure the socket is closed. Throws TNetError.
  void Open(const std::string& host, int port, int timeoutMs, const std::function<bool()>& abandon = {});
  void Open(const std::string& host, int port, const TConnectBound& bound);
  bool IsOpen() const;
  // Closes the socket; harmless when closed.
  void Close() noexcept;
  // Stops sending (the peer reads an orderly close) but keeps reading.
  void ShutdownSend() noexcept;

  // Both throw TNetError (Lost, ReadTimeout, Aborted) and leave closing to the caller.
  // Within a connect's bound (a proxy handshake) they also fail as the bound says once it
  // runs out or is abandoned (Timeout, Aborted); the default bound never ends a wait.
  void WriteAll(std::string_view bytes, const TConnectBound& bound = {});
  // As above; `written` counts the bytes the socket took, also when it throws.
  void WriteAll(std::string_view bytes, std::size_t& written, const TConnectBound& bound = {});
  // timeoutMs > 0: fails when no byte arrives for that long; otherwise waits for ever.
  std::string ReadExact(std::size_t n, int timeoutMs, const TConnectBound& bound = {});
  // Whatever has arrived, at most `max` bytes, waiting as ReadExact does for the first;
  // empty when the peer has closed.
  std::string ReadSome(std::size_t max, int timeoutMs);
  // Whether the peer closed, broke or wrote to the connection since the last read. Bytes
  // read ahead and not yet asked for are pending too.
  TIdleState IdleState() const;

  // Any thread: ends the connect, read or write in progress (Aborted) and every later
  // one until the socket is closed. Has no effect on a closed, idle connection.
  void Abort() noexcept;

  // Runs the engine's handshake on the open connection within `bound`; from then on every
  // write and read above goes through the session until the connection closes. Throws
  // TNetError (Tls, or as the bound and the socket fail) and leaves closing to the caller.
  void StartTls(std::unique_ptr<TTlsEngine> engine, const TConnectBound& bound);
  // The session's protocol ("TLSv1.3") and its engine; empty and null for a plain connection.
  std::string TlsProtocol() const;
  const TTlsEngine* Tls() const;

 private:
  static constexpr std::size_t ReadAheadSize = 64 * 1024;
  // The TLS session of the connection and the plaintext it decrypted that nobody read yet.
  struct TTlsState;
  void WriteRaw(std::string_view bytes, std::size_t& written, const TConnectBound& bound);
  void WriteTls(std::string_view bytes, std::size_t& written, const TConnectBound& bound);
  void SendAlert(TTlsEngine& engine, const TConnectBound& bound) noexcept;
  std::size_t RefillTls(int timeoutMs, const TConnectBound& bound);
  // Takes what arrived without waiting into the session; Quiet, Pending, Closed or Failed.
  TIdleState DrainTls(socket_os::THandle handle) const;

  friend class TTcpListener;
  void Adopt(socket_os::THandle handle);
  socket_os::THandle Handle() const;
  void ThrowIfAborted(const char* what) const;
  // `waitFirst`: the answer to bytes just written cannot be there yet, so the read starts
  // with the wait instead of a read that would find nothing.
  long ReceiveOnce(char* buffer, std::size_t size, int timeoutMs, const TConnectBound& bound,
                   bool waitFirst = false);
  // Refills the empty read-ahead buffer with what has arrived; 0 when the peer has closed.
  std::size_t Refill(int timeoutMs, const TConnectBound& bound);
  // Moves up to `max` read-ahead bytes to the end of `out`.
  void TakeBuffered(std::string& out, std::size_t max);

  std::unique_ptr<socket_os::TStartup> startup_;
  mutable std::mutex mutex_;  // guards handle_ and active_ against Abort
  socket_os::THandle handle_ = socket_os::InvalidHandle;
  bool active_ = false;
  std::atomic<bool> aborted_{false};
  // Reads take whatever has arrived (a length prefix and the body after it in one call);
  // the bytes nobody has asked for yet wait here and belong to this connection, so they
  // go when it closes. Only the reading thread touches them.
  std::unique_ptr<char[]> readAhead_;
  std::size_t aheadStart_ = 0;
  std::size_t aheadEnd_ = 0;
  // Bytes went out since the last read: the next one waits before it looks.
  bool replyAwaited_ = false;
  // Only the reading and writing thread touches it (IdleState included, which takes what
  // arrived into the session).
  std::unique_ptr<TTlsState> tls_;
};

// A listening socket on 127.0.0.1 (or another local address) for in-process servers.
class TTcpListener {
 public:
  // Port 0 picks a free port. Throws TNetError (Refused) when the address is taken.
  explicit TTcpListener(int port = 0, int backlog = 16, const std::string& address = "127.0.0.1");
  ~TTcpListener();
  TTcpListener(const TTcpListener&) = delete;
  TTcpListener& operator=(const TTcpListener&) = delete;

  int Port() const { return port_; }
  // Waits up to timeoutMs (<= 0: for ever) for a connection; nullptr on time-out or Abort.
  std::unique_ptr<TSocketConnection> Accept(int timeoutMs);
  // Any thread: a waiting Accept returns nullptr, and so does every later one.
  void Abort() noexcept { aborted_ = true; }
  void Close() noexcept;

 private:
  socket_os::TStartup startup_;
  socket_os::THandle handle_ = socket_os::InvalidHandle;
  int port_ = 0;
  std::atomic<bool> aborted_{false};
};

}  // namespace vantrel
