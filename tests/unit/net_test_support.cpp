#include "net_test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vantrel::nettest {
namespace {

#ifdef _WIN32
using TNative = SOCKET;
constexpr int kNoSignal = 0;

// The static local runs the start-up once, even if several threads open their first socket
// together. The result is dropped because a failed start-up also makes the following socket() call
// fail.
void EnsureStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}
void CloseNative(TNative s) { closesocket(s); }
TNative OpenNative() {
  EnsureStarted();
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Without this a child process could inherit the socket and keep the connection or port open
  // after the test has closed it.
  if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}
TNative AcceptNative(TNative listener) { return accept(listener, nullptr, nullptr); }
bool IsInvalid(TNative s) { return s == INVALID_SOCKET; }
constexpr int kShutSend = SD_SEND;
constexpr int kShutBoth = SD_BOTH;
#else
using TNative = int;
// Makes a send to a closed peer return an error; otherwise SIGPIPE would by default end the whole
// test process.
constexpr int kNoSignal = MSG_NOSIGNAL;

void CloseNative(TNative s) { ::close(s); }
TNative OpenNative() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
// An interrupted call or a client that gave up while queued says nothing about the listener, so
// both are retried. Other errors are returned, and AcceptLoop ends on them.
TNative AcceptNative(TNative listener) {
  for (;;) {
    const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0 || (errno != EINTR && errno != ECONNABORTED)) return s;
  }
}
bool IsInvalid(TNative s) { return s < 0; }
constexpr int kShutSend = SHUT_WR;
constexpr int kShutBoth = SHUT_RDWR;
#endif

TNative Native(std::intptr_t handle) { return static_cast<TNative>(handle); }
// Folds the failure value of either platform into -1, the same mark Close and a move leave for "no
// socket".
std::intptr_t Handle(TNative s) { return IsInvalid(s) ? -1 : static_cast<std::intptr_t>(s); }

sockaddr_in Loopback(int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// A socket on 127.0.0.1 with a port picked by the system, listening unless backlog < 0.
TTestSocket ListenLoopback(int backlog, int& port) {
  TTestSocket listener(Handle(OpenNative()));
  if (!listener.Valid()) throw std::runtime_error("socket() failed");
  sockaddr_in sa = Loopback(0);
  TNative s = Native(listener.NativeHandle());
  // Port 0 lets the system choose. A negative backlog skips listen(), leaving the port occupied
  // but not accepting.
  if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      (backlog >= 0 && ::listen(s, backlog) != 0)) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t length = sizeof sa;
  // Overwrites sa, which still held port 0, with the address the system really assigned.
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
    throw std::runtime_error("getsockname() failed");
  }
  port = ntohs(sa.sin_port);
  return listener;
}

}  // namespace

// ---- TTestSocket ----

TTestSocket& TTestSocket::operator=(TTestSocket&& other) noexcept {
  // Moving onto itself must be skipped, or Close would destroy the very handle about to be taken
  // over. Clearing the source leaves a single owner to close it.
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

// A failure gives an invalid socket instead of an exception, because a refused connection is an
// ordinary answer for WaitUntilPortAccepts.
TTestSocket TTestSocket::ConnectLoopback(int port) {
  TTestSocket socket(Handle(OpenNative()));
  if (!socket.Valid()) return socket;
  const sockaddr_in sa = Loopback(port);
  if (::connect(Native(socket.handle_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
    socket.Close();
  return socket;
}

bool TTestSocket::SendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // Winsock takes the length as an int, so each call offers at most 1 MiB. Three million bytes
    // need at least three calls: 1048576, 1048576 and 902848. The loop also covers a send that
    // accepts less than offered.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const auto sent = ::send(Native(handle_), bytes.data(), chunk, kNoSignal);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool TTestSocket::SendSlowly(std::string_view bytes, std::chrono::milliseconds gap) {
  // Turns off Nagle's algorithm, which could hold back single bytes and join them, so the peer
  // would not see the slow trickle the test wants.
  const int on = 1;
  ::setsockopt(Native(handle_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  for (const char c : bytes) {
    if (!SendAll(std::string_view(&c, 1))) return false;
    std::this_thread::sleep_for(gap);
  }
  return true;
}

// Blocks until n bytes have come, the peer closes or an error occurs. A result shorter than n is
// the only sign of the last two.
std::string TTestSocket::Recv(std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const auto r = ::recv(Native(handle_), bytes.data() + got, static_cast<int>(n - got), 0);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

// Does a single recv and returns what it delivered. An empty result means the peer closed or the
// read failed; the two are not told apart.
std::string TTestSocket::RecvSome(std::size_t max) {
  std::string bytes(max, '\0');
  const auto r = ::recv(Native(handle_), bytes.data(), static_cast<int>(max), 0);
  bytes.resize(r > 0 ? static_cast<std::size_t>(r) : 0);
  return bytes;
}

// Reads byte by byte so that nothing behind the end mark is consumed; with "\r\n\r\n" as the mark,
// a body sent in the same packet stays for the next read. The mark is part of the result, and
// reaching the limit or a close returns what came so far.
std::string TTestSocket::RecvUntil(std::string_view end, std::size_t limit) {
  std::string bytes;
  while (bytes.size() < limit) {
    const std::string one = Recv(1);
    if (one.empty()) break;
    bytes += one;
    if (bytes.size() >= end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0) break;
  }
  return bytes;
}

bool TTestSocket::WaitReadable(std::chrono::milliseconds limit) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Native(handle_), &readable);
  const auto ms = limit.count();
  timeval tv{};
  // Splits the limit into whole seconds and the rest in microseconds: 1500 ms gives 1 and 500000.
  tv.tv_sec = static_cast<decltype(tv.tv_sec)>(ms / 1000);
  tv.tv_usec = static_cast<decltype(tv.tv_usec)>((ms % 1000) * 1000);
  // The first argument is ignored by Winsock.
  return ::select(static_cast<int>(Native(handle_)) + 1, &readable, nullptr, nullptr, &tv) != 0;
}

void TTestSocket::ShutdownSend() {
  if (Valid()) ::shutdown(Native(handle_), kShutSend);
}

// Wakes a thread blocked in recv on this socket but keeps the handle, so its number cannot be
// reused while that thread still works with it.
void TTestSocket::ShutdownBoth() {
  if (Valid()) ::shutdown(Native(handle_), kShutBoth);
}

void TTestSocket::Close() {
  if (Valid()) CloseNative(Native(handle_));
  handle_ = -1;
}

// Differs from Close in what the peer sees: its next read reports a broken connection instead of
// an orderly end.
void TTestSocket::Reset() {
  if (!Valid()) return;
  // A zero linger time makes the close send a reset.
  linger hard{};
  hard.l_onoff = 1;
  hard.l_linger = 0;
  ::setsockopt(Native(handle_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
  Close();
}

// Returns on the peer's close or on a failed read or send, and leaves closing the socket to the
// caller.
void EchoUntilClosed(TTestSocket& socket) {
  for (;;) {
    const std::string bytes = socket.RecvSome();
    if (bytes.empty() || !socket.SendAll(bytes)) return;
  }
}

// ---- TLoopbackServer ----

TLoopbackServer::TLoopbackServer(THandler handler) : handler_(std::move(handler)) {
  // Listening starts before the thread, so the port is known and clients can connect as soon as
  // the constructor returns; early ones wait in the queue.
  listener_ = ListenLoopback(16, port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

TLoopbackServer::~TLoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The acceptor wakes for this connection, sees the flag and ends.
  TTestSocket wake = TTestSocket::ConnectLoopback(port_);
  if (!wake.Valid()) listener_.ShutdownBoth();
  // With the acceptor gone, connections_ and workers_ can no longer grow, so the loops below reach
  // every connection and thread.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (const auto& connection : connections_) connection->ShutdownBoth();
  }
  // Joined without the mutex: each worker takes it at its end, and holding it here would deadlock.
  // The shutdowns above have already released handlers that were blocked in a read.
  for (auto& worker : workers_) worker.join();
}

void TLoopbackServer::AcceptLoop() {
  for (;;) {
    const TNative s = AcceptNative(Native(listener_.NativeHandle()));
    // Held from the test of the flag until the worker is stored, so nothing is registered once
    // stopping_ is set. The wake-up connection is closed here without being counted.
    std::lock_guard lock(mutex_);
    if (IsInvalid(s) || stopping_) {
      if (!IsInvalid(s)) CloseNative(s);
      return;
    }
    // Shared between the list, which the destructor needs for its shutdowns, and the worker, whose
    // reference must stay valid while the list grows.
    auto connection = std::make_shared<TTestSocket>(Handle(s));
    connections_.push_back(connection);
    ++accepted_;
    // Raised here and not in the worker; otherwise WaitIdle could see zero between the accept and
    // the thread's first step.
    ++running_;
    workers_.emplace_back([this, connection] {
      std::string error;
      // An exception leaving a thread would terminate the test process, so its text is kept for
      // Errors() instead.
      try {
        handler_(*connection);
      } catch (const std::exception& e) {
        error = e.what();
      } catch (...) {
        error = "unknown exception";
      }
      // Closing under the mutex keeps the change of the handle apart from the destructor's
      // ShutdownBoth, which reads it.
      std::lock_guard workerLock(mutex_);
      if (!error.empty()) errors_.push_back(error);
      connection->Close();
      --running_;
      idle_.notify_all();
    });
  }
}

int TLoopbackServer::Accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

// Zero running handlers is also the state before the first client, so true does not prove that one
// was served; Accepted() tells that.
bool TLoopbackServer::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
}

std::vector<std::string> TLoopbackServer::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

// ---- TScriptedProxyServer ----

TScriptedProxyServer::TScriptedProxyServer(std::vector<TExchange> script, bool thenEcho, bool slowly)
    : TScriptedProxyServer([&] {
        auto state = std::make_shared<TState>();
        state->script = std::move(script);
        state->thenEcho = thenEcho;
        state->slowly = slowly;
        return state;
      }()) {}

// The base is initialised first, so it gets its copy before state is moved from. The handler needs
// that copy at the end too: state_ is destroyed before the base destructor joins the workers.
TScriptedProxyServer::TScriptedProxyServer(std::shared_ptr<TState> state)
    : TLoopbackServer(Handler(state)), state_(std::move(state)) {}

TLoopbackServer::THandler TScriptedProxyServer::Handler(const std::shared_ptr<TState>& state) {
  return [state](TTestSocket& socket) {
    for (const auto& [request, reply] : state->script) {
      // Requests are taken by length alone, not compared: a wrong request of the right size still
      // gets its reply, and the difference shows when Received() is held against Expected(). Each
      // connection plays the script from its start, and all of them append to the same received
      // text.
      const std::string got = socket.Recv(request.size());
      {
        std::lock_guard lock(state->mutex);
        state->received += got;
      }
      if (got.size() != request.size()) return;
      if (!(state->slowly ? socket.SendSlowly(reply) : socket.SendAll(reply))) return;
    }
    while (state->thenEcho) {
      const std::string bytes = socket.RecvSome();
      {
        std::lock_guard lock(state->mutex);
        state->received += bytes;
      }
      if (bytes.empty() || !socket.SendAll(bytes)) return;
    }
  };
}

// Needs no lock, as the script is filled before the server starts and only read afterwards.
std::string TScriptedProxyServer::Expected() const {
  std::string all;
  for (const auto& exchange : state_->script) all += exchange.Request;
  return all;
}

std::string TScriptedProxyServer::Received() const {
  std::lock_guard lock(state_->mutex);
  return state_->received;
}

// ---- ports ----

int FreeLoopbackPort() {
  int port = 0;
  // The port is known to be free only at this moment. Another process may take it before the
  // caller binds it, which is one reason StartDaemonOnFreePort makes several attempts.
  TTestSocket probe = ListenLoopback(1, port);
  return port;
}

// Bound but not listening, so connects are refused, while the binding keeps the system from
// handing the number to someone else.
TRefusingPort::TRefusingPort() { socket_ = ListenLoopback(-1, port_); }

// Connects at least once, even with a zero limit. Success is a real connection, which the server
// sees and may log. The alive check, skipped when empty, ends the wait early once the process is
// gone.
bool WaitUntilPortAccepts(int port, std::chrono::milliseconds limit, const std::function<bool()>& alive) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (TTestSocket::ConnectLoopback(port).Valid()) return true;
    if (alive && !alive()) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

#ifndef _WIN32

// ---- programs and daemons ----

std::string FindProgram(const std::string& name) {
  const auto executable = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
  // A name with a slash is taken as a path and not searched for, as a shell does.
  if (name.find('/') != std::string::npos) return executable(name) ? name : "";
  std::string dirs = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // Daemons are often installed in these folders, which an ordinary user's PATH may lack.
  dirs += ":/usr/local/sbin:/usr/sbin:/sbin";
  std::stringstream stream(dirs);
  std::string dir;
  while (std::getline(stream, dir, ':')) {
    if (dir.empty()) continue;
    const std::string path = dir + "/" + name;
    if (executable(path)) return path;
  }
  return "";
}

namespace {

// Starts argv with stdin from /dev/null and output appended to logPath, in a process
// group of its own; the pid, or -1. On Linux the child is also killed should the
// starting thread die without stopping it (a crash, a test runner's time-out).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logPath) {
  if (argv.empty()) return -1;
  // The search allocates memory, so it has to happen before the fork; the child then needs only
  // execve with the finished path.
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return -1;
  // The pointers refer to the strings in argv, and execve wants a null pointer after the last one.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Both descriptors close on exec, but the copies dup2 makes do not, so the program keeps only
  // its standard streams.
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log < 0 || null < 0) {
    if (log >= 0) ::close(log);
    if (null >= 0) ::close(null);
    return -1;
  }
  const pid_t parent = ::getpid();

  // Between fork and exec only async-signal-safe calls: other threads of the test may
  // hold locks the child would never see released.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come. A changed parent pid
    // reveals that case.
    if (::getppid() != parent) ::_exit(127);
#endif
    // Ignored signals and the blocked mask survive exec. Without this reset a daemon could inherit
    // a blocked SIGTERM and sit out the grace period in Stop.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (const int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
      ::sigaction(sig, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(null, STDIN_FILENO);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::execve(program.c_str(), args.data(), environ);
    ::_exit(127);
  }
  (void)parent;
  ::close(log);
  ::close(null);
  if (pid > 0) ::setpgid(pid, pid);  // also here, so the group exists before any kill
  return pid;
}

// Whether the process has ended, without reaping it: while it is a zombie its pid
// (and so its process group id) cannot be reused.
bool HasEnded(pid_t pid) {
  // Zeroed because WNOHANG reports a still running child as success with si_pid left at 0. A
  // failing waitid counts as ended, so no caller waits for a process that cannot be observed.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid != 0;
}

std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Waits without a time limit. The result is the exit status, 127 if the exec failed in the child,
// or -1 if the program could not be started or was ended by a signal.
int RunProgram(const std::vector<std::string>& argv, const std::string& logPath) {
  const pid_t pid = Spawn(argv, logPath);
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TDaemon::TDaemon(const std::vector<std::string>& argv, std::string logPath) : logPath_(std::move(logPath)) {
  // Success means only that the fork worked; a failed exec shows later, when Running() turns
  // false.
  pid_ = Spawn(argv, logPath_);
  if (pid_ < 0) throw std::runtime_error("cannot start " + (argv.empty() ? std::string("?") : argv[0]));
}

// reaped_ is tested before the pid is used, since after reaping the number may belong to another
// process.
bool TDaemon::Running() { return pid_ > 0 && !reaped_ && !HasEnded(pid_); }

// The signals go to the negative pid, which addresses the whole group and so also helpers the
// daemon forked into it. A repeated call does nothing.
void TDaemon::Stop() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGTERM);
  // Polls for up to three seconds with HasEnded, which leaves the zombie in place so that the
  // group id stays reserved for the second kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!HasEnded(pid_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Anything still in the group (the daemon itself after the grace period, or a child
  // it left behind) is killed while the leader's pid still holds the group id.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

std::string TDaemon::Log() const { return ReadLog(logPath_); }

TStartedDaemon StartDaemonOnFreePort(const std::function<std::vector<std::string>(int port)>& prepare,
                                     const std::string& logPath, std::chrono::milliseconds limit) {
  std::string lastLog;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // prepare runs anew for each attempt, so a configuration file it writes always names the
    // current port.
    TStartedDaemon started;
    started.Port = FreeLoopbackPort();
    started.Daemon = std::make_unique<TDaemon>(prepare(started.Port), logPath);
    TDaemon& daemon = *started.Daemon;
    if (WaitUntilPortAccepts(started.Port, limit, [&daemon] { return daemon.Running(); })) return started;
    // Must be read before Stop, after which Running() is false in either case. A daemon that died
    // may have lost its port to another process, so that case is tried again.
    const bool died = !daemon.Running();
    daemon.Stop();
    // Spawn appends to the log, so this text also holds the output of earlier attempts.
    lastLog = daemon.Log();
    if (!died) break;  // up but not listening: another port will not help
  }
  throw std::runtime_error("the daemon did not start listening; its output:\n" + lastLog);
}

namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// dir is put directly before the file names, here and in the other starters, so it must end with a
// slash. With refuseEveryTarget clients may still connect; the block rule rejects their request at
// the SOCKS level.
TStartedDaemon StartDante(const std::string& dir, bool refuseEveryTarget) {
  return StartDaemonOnFreePort(
      [&](int port) {
        WriteText(dir + "danted.conf",
                  "logoutput: stderr\n"
                  "internal: 127.0.0.1 port = " +
                      std::to_string(port) +
                      "\n"
                      "external: 127.0.0.1\n"
                      "clientmethod: none\n"
                      "socksmethod: none\n"
                      "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n" +
                      std::string(refuseEveryTarget
                                      ? "socks block { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n"
                                      : "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 protocol: tcp }\n"));
        return std::vector<std::string>{"danted", "-f", dir + "danted.conf", "-p", dir + "danted.pid"};
      },
      dir + "danted.log");
}

TStartedDaemon StartMicrosocks(const std::string& dir, const std::string& user, const std::string& password) {
  return StartDaemonOnFreePort(
      [&](int port) {
        std::vector<std::string> argv{"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)};
        // An empty user starts the proxy without authentication, and the password is then ignored.
        if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
        return argv;
      },
      dir + "microsocks.log");
}

TStartedDaemon StartTinyproxy(const std::string& dir, int connectPort, const std::string& user,
                              const std::string& password) {
  return StartDaemonOnFreePort(
      [&](int port) {
        // Without ConnectPort lines tinyproxy's packaged defaults allow only 443 and 563.
        std::string conf = "Port " + std::to_string(port) +
                           "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nLogLevel Info\n"
                           "ConnectPort " +
                           std::to_string(connectPort) + "\n";
        if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
        WriteText(dir + "tinyproxy.conf", conf);
        // The -d option keeps tinyproxy in the foreground. Were it to detach, the spawned pid
        // would end at once and Running() would report a dead daemon.
        return std::vector<std::string>{"tinyproxy", "-d", "-c", dir + "tinyproxy.conf"};
      },
      dir + "tinyproxy.log");
}

// Builds the proxy from two processes: an sshd with fresh keys, then an ssh client that logs in to
// it and offers SOCKS on its own port. The client needs the server's port, so the order is fixed.
TSshSocks StartSshSocks(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::create_directories("/run/sshd", ignored);  // sshd's privilege separation folder
  for (const std::string key : {"host_key", "client_key"}) {
    const int rc =
        RunProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + key}, dir + "ssh-keygen.log");
    if (rc != 0) throw std::runtime_error("ssh-keygen failed:\n" + ReadText(dir + "ssh-keygen.log"));
  }
  // Throws if the target exists, so each call needs a folder without the files of an earlier one.
  std::filesystem::copy_file(dir + "client_key.pub", dir + "authorized_keys");
  // Logs in as the current user, because an sshd without root rights cannot switch to another
  // account.
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr) throw std::runtime_error("no user name for this uid");
  const std::string login = std::string(user->pw_name) + "@127.0.0.1";

  TSshSocks socks;
  // StrictModes is off because sshd would otherwise reject the key file if its folder is writable
  // by others, as temporary folders may be.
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
                                        dir + "host_key",
                                        "-o",
                                        "ListenAddress=127.0.0.1",
                                        "-o",
                                        "AuthorizedKeysFile=" + dir + "authorized_keys",
                                        "-o",
                                        "StrictModes=no",
                                        "-o",
                                        "PidFile=none"};
      },
      dir + "sshd.log");
  const int sshdPort = socks.Sshd.Port;
  socks.Client = StartDaemonOnFreePort(
      [&](int port) {
        // BatchMode turns a prompt nobody could answer into a failure. ExitOnForwardFailure ends
        // ssh when the SOCKS port is taken, which the start loop sees as a death and answers with
        // another port. The host key is new, so it cannot be checked against a known one.
        return std::vector<std::string>{"ssh", "-N",
                                        "-F",  "/dev/null",
                                        "-D",  "127.0.0.1:" + std::to_string(port),
                                        "-p",  std::to_string(sshdPort),
                                        "-i",  dir + "client_key",
                                        "-o",  "IdentitiesOnly=yes",
                                        "-o",  "BatchMode=yes",
                                        "-o",  "ExitOnForwardFailure=yes",
                                        "-o",  "StrictHostKeyChecking=no",
                                        "-o",  "UserKnownHostsFile=/dev/null",
                                        "-o",  "LogLevel=ERROR",
                                        login};
      },
      dir + "ssh.log");
  return socks;
}

#endif

}  // namespace vantrel::nettest
