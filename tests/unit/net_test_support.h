#pragma once

// Loopback peers for network tests, independent of the library's own socket layer:
// a blocking socket, an in-process server running a handler per connection (an echo
// server, scripted fake proxies), a free-port picker and a wait for a listening port.
// Natively also a launcher for proxy daemons that always stops what it started.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::nettest {

// One blocking TCP socket over POSIX sockets or Winsock, closed when destroyed.
class TTestSocket {
 public:
  TTestSocket() = default;
  explicit TTestSocket(std::intptr_t handle) : handle_(handle) {}
  ~TTestSocket() { Close(); }
  TTestSocket(TTestSocket&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  TTestSocket& operator=(TTestSocket&& other) noexcept;
  TTestSocket(const TTestSocket&) = delete;
  TTestSocket& operator=(const TTestSocket&) = delete;

  // To 127.0.0.1:port; an invalid socket when nothing accepts there.
  static TTestSocket ConnectLoopback(int port);

  bool Valid() const { return handle_ != -1; }
  std::intptr_t NativeHandle() const { return handle_; }
  bool SendAll(std::string_view bytes);
  // One send per byte with a short pause between, so the peer sees every short read.
  bool SendSlowly(std::string_view bytes, std::chrono::milliseconds gap = std::chrono::milliseconds(2));
  // Exactly n bytes, or fewer when the peer closes first.
  std::string Recv(std::size_t n);
  // Whatever arrives next, at most `max` bytes; empty when the peer has closed.
  std::string RecvSome(std::size_t max = 65536);
  // Up to and including `end` (or whatever came before the peer closed).
  std::string RecvUntil(std::string_view end, std::size_t limit = 65536);
  // true when a receive would not block (bytes, a close, an error); false after `limit`.
  bool WaitReadable(std::chrono::milliseconds limit);
  // The peer reads an orderly close; reading goes on.
  void ShutdownSend();
  // Wakes a Recv blocked in another thread.
  void ShutdownBoth();
  void Close();
  // Closes with a reset instead of an orderly close: the peer's next send or read fails.
  void Reset();

 private:
  std::intptr_t handle_ = -1;
};

// Copies whatever arrives back to the peer until it closes.
void EchoUntilClosed(TTestSocket& socket);

// A server on 127.0.0.1 (free port) that runs `handler` for every connection, each
// on a thread of its own. The destructor wakes and joins them all. The handler must
// return when its peer closes or when its socket is shut down.
class TLoopbackServer {
 public:
  using THandler = std::function<void(TTestSocket&)>;
  explicit TLoopbackServer(THandler handler);
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  int Port() const { return port_; }
  int Accepted() const;
  // Waits until every accepted connection's handler has returned (false after `limit`).
  // What a handler recorded may be read once this returned true.
  bool WaitIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // Exceptions that escaped the handlers, one text each.
  std::vector<std::string> Errors() const;

 private:
  void AcceptLoop();

  THandler handler_;
  TTestSocket listener_;
  int port_ = 0;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int accepted_ = 0;
  int running_ = 0;
  std::vector<std::shared_ptr<TTestSocket>> connections_;
  std::vector<std::thread> workers_;
  std::vector<std::string> errors_;
  std::thread acceptor_;
};

// Echoes every connection.
class TEchoServer : public TLoopbackServer {
 public:
  TEchoServer() : TLoopbackServer(EchoUntilClosed) {}
};

// One step of a scripted proxy: the bytes it expects, then its answer.
struct TExchange {
  std::string Request;
  std::string Reply;
};

// A fake proxy: for each exchange it reads as many bytes as the request has, records
// them, and answers (byte by byte with pauses when `slowly`). After the script it
// echoes the tunnel (`thenEcho`) or closes the connection.
class TScriptedProxyServer : public TLoopbackServer {
 public:
  TScriptedProxyServer(std::vector<TExchange> script, bool thenEcho, bool slowly = true);

  // Every request of the script, in order: what a correct client sends.
  std::string Expected() const;
  // What the fake read from its connections so far, tunnel bytes included; call after WaitIdle.
  std::string Received() const;

 private:
  struct TState {
    std::vector<TExchange> script;
    bool thenEcho;
    bool slowly;
    mutable std::mutex mutex;
    std::string received;
  };
  explicit TScriptedProxyServer(std::shared_ptr<TState> state);
  static THandler Handler(const std::shared_ptr<TState>& state);
  std::shared_ptr<TState> state_;
};

// A loopback port nobody listens on at the moment of asking.
int FreeLoopbackPort();

// A loopback port held bound but not listening while this lives: connects are refused.
class TRefusingPort {
 public:
  TRefusingPort();
  int Port() const { return port_; }

 private:
  TTestSocket socket_;
  int port_ = 0;
};

// Polls 127.0.0.1:port until a connect succeeds (true), `alive` says no, or `limit` runs out.
bool WaitUntilPortAccepts(int port, std::chrono::milliseconds limit = std::chrono::milliseconds(5000),
                          const std::function<bool()>& alive = {});

// Environment variable CI is "true": missing tools fail the test instead of skipping it.
bool RunningUnderCi();

#ifndef _WIN32

// Absolute path of a program found in PATH or the sbin folders; empty when missing.
std::string FindProgram(const std::string& name);

// Runs a program to its end with output to `logPath`; its exit status (-1 if it could
// not start or died of a signal).
int RunProgram(const std::vector<std::string>& argv, const std::string& logPath);

// A background program in a process group of its own, output to a log file. Stop (and
// the destructor) sends SIGTERM to the group, SIGKILL after a grace period, sweeps any
// child left in the group and reaps the program. On Linux the program is also killed
// when the thread that started it ends, so start daemons from the test's own thread.
class TDaemon {
 public:
  // argv[0] is looked up as FindProgram does. Throws std::runtime_error if it cannot start.
  TDaemon(const std::vector<std::string>& argv, std::string logPath);
  ~TDaemon() { Stop(); }
  TDaemon(const TDaemon&) = delete;
  TDaemon& operator=(const TDaemon&) = delete;

  bool Running();
  void Stop();
  std::string Log() const;  // the output so far, for failure messages

 private:
  int pid_ = -1;
  bool reaped_ = false;
  std::string logPath_;
};

// Starts a daemon listening on a fresh free port: `prepare(port)` writes any config
// and returns the command line; the port must accept within `limit`. A daemon that dies
// at once (a port taken meanwhile) is retried on another port. Throws std::runtime_error
// with the daemon's output when it never comes up.
struct TStartedDaemon {
  std::unique_ptr<TDaemon> Daemon;
  int Port = 0;
};
TStartedDaemon StartDaemonOnFreePort(const std::function<std::vector<std::string>(int port)>& prepare,
                                     const std::string& logPath,
                                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// The proxy daemons of the tests, each writing its config and log into `dir` (a folder
// path ending with a delimiter) and serving on a free loopback port.
// SOCKS 4 and 5, no authentication; with `refuseEveryTarget` its rules refuse every request.
TStartedDaemon StartDante(const std::string& dir, bool refuseEveryTarget = false);
TStartedDaemon StartMicrosocks(const std::string& dir, const std::string& user = "",
                               const std::string& password = "");  // SOCKS 5
// HTTP CONNECT, allowed to `connectPort` only (Basic authentication when user is given).
TStartedDaemon StartTinyproxy(const std::string& dir, int connectPort, const std::string& user = "",
                              const std::string& password = "");
// A local sshd and `ssh -D` logged in to it: SOCKS 4, 4A and 5 (Client serves the proxy).
struct TSshSocks {
  TStartedDaemon Sshd;
  TStartedDaemon Client;  // declared last, so stopped first
};
TSshSocks StartSshSocks(const std::string& dir);

#endif

}  // namespace vantrel::nettest

#ifndef _WIN32
// Skips the test when one of the programs is missing, unless under CI, where that fails.
#define VANTREL_REQUIRE_PROGRAMS(...)                                                                  \
  do {                                                                                                 \
    for (const char* program_ : {__VA_ARGS__}) {                                                       \
      if (::vantrel::nettest::FindProgram(program_).empty()) {                                         \
        if (::vantrel::nettest::RunningUnderCi()) FAIL() << program_ << " is not installed (CI=true)"; \
        GTEST_SKIP() << program_ << " is not installed";                                               \
      }                                                                                                \
    }                                                                                                  \
  } while (false)
#endif
