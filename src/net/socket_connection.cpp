/*
 * Opens TCP connections, moves bytes over them and accepts incoming ones, with each socket wait
 * cut into short slices so that a time limit or an abort from another thread can end it. Open or
 * Adopt installs the handle; writes then go out raw or through TLS, and reads are served from a
 * read-ahead buffer that Refill loads when it is empty. The mutex guards the handle and its set-up
 * and teardown but is not held during a wait, which lets Abort get in. Failures surface as
 * TNetError, and an abort is reported ahead of the socket error it causes. TTcpListener hands each
 * accepted handle to a new TSocketConnection.
 */
#include "net/socket_connection.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "net/net_error.h"
#include "net/resolve.h"
#include "net/socket_tls_state.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;
using socket_os::InvalidHandle;
using socket_os::THandle;
using socket_os::TWait;

// Longest single wait, so a flag that does not wake the socket is still noticed after about 125
// ms.
constexpr int SliceMs = 125;
// Caps both the first reservation of ReadExact and the largest result of ReadSome.
constexpr std::size_t ChunkSize = 16 * 1024;

// Zero or a negative time means no limit. The moment is fixed once, so a loop that waits in slices
// does not start its time anew with each slice.
std::optional<Clock::time_point> DeadlineAfter(int ms) {
  if (ms <= 0) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(ms);
}

// The next slice to wait, or -1 when the deadline has passed. Slices end before the
// deadline: a wait in whole milliseconds rounded up would pass it by up to one. With less
// than a millisecond left this sleeps to the deadline itself and gives a slice of 0 (one
// look without waiting), so that a time-out is told as soon as it has run out.
int NextSlice(const std::optional<Clock::time_point>& deadline) {
  // Even an unlimited wait is sliced, since the callers look at their abort flags between slices.
  if (!deadline) return SliceMs;
  const auto left = *deadline - Clock::now();
  if (left <= Clock::duration::zero()) return -1;
  const auto whole = std::chrono::floor<std::chrono::milliseconds>(left).count();
  // With 300.4 ms left and waits that run their full length, the slices are 125, 125 and 50; the
  // last 0.4 ms are slept off for a slice of 0, and the next call gives -1.
  if (whole >= 1) return static_cast<int>(std::min<long long>(whole, SliceMs));
  std::this_thread::sleep_until(*deadline);
  return 0;
}

std::string Endpoint(const std::string& host, int port) { return host + ":" + std::to_string(port); }

[[noreturn]] void ThrowConnectFailure(const std::string& host, int port, int error) {
  throw TNetError(TNetError::TKind::Refused,
                  "无法连接到 " + Endpoint(host, port) + "：" + socket_os::ErrorText(error));
}

[[noreturn]] void ThrowLost(const char* what, int error) {
  throw TNetError(TNetError::TKind::Lost, std::string(what) + "：" + socket_os::ErrorText(error));
}

[[noreturn]] void ThrowNotOpen() { throw TNetError(TNetError::TKind::Lost, "网络连接未打开"); }

constexpr const char* ConnectAbandoned = "连接尝试已中止";

}  // namespace

// The time starts running here, not at the first wait, so all steps given the same bound draw on
// one allowance.
TConnectBound::TConnectBound(int timeoutMs, std::function<bool()> abandon)
    : deadline_(DeadlineAfter(timeoutMs)), abandon_(std::move(abandon)) {}

TConnectBound::TConnectBound(Clock::time_point deadline, TNetError::TKind kind, std::string message)
    : deadline_(deadline), kind_(kind), message_(std::move(message)) {}

// Gives the next slice, never a negative one: a bound that has run out throws instead. The abandon
// check comes before the clock, so when both apply the error is Aborted.
int TConnectBound::NextSlice() const {
  if (abandon_ && abandon_()) throw TNetError(TNetError::TKind::Aborted, ConnectAbandoned);
  // The qualified name is needed: inside the class, plain NextSlice finds this member, which takes
  // no argument.
  const int slice = vantrel::NextSlice(deadline_);
  if (slice < 0) throw TNetError(kind_, message_);
  return slice;
}

TSocketConnection::TSocketConnection() = default;

TSocketConnection::~TSocketConnection() { Close(); }

// Callers work on the returned copy without the lock. That holds up against Abort, which shuts the
// socket down but leaves the handle open; Close ends the handle itself.
THandle TSocketConnection::Handle() const {
  std::lock_guard lock(mutex_);
  return handle_;
}

bool TSocketConnection::IsOpen() const { return Handle() != InvalidHandle; }

// May be called repeatedly. It drops the read-ahead bytes and the TLS state, so nothing of this
// connection reaches the next one, but leaves aborted_ as it is until Open or Adopt clears it. It
// takes the mutex itself, so callers must not hold it.
void TSocketConnection::Close() noexcept {
  std::lock_guard lock(mutex_);
  if (handle_ != InvalidHandle) socket_os::CloseHandle(handle_);
  handle_ = InvalidHandle;
  active_ = false;
  startup_.reset();
  aheadStart_ = aheadEnd_ = 0;
  replyAwaited_ = false;
  tls_.reset();
}

void TSocketConnection::ShutdownSend() noexcept {
  std::lock_guard lock(mutex_);
  if (handle_ != InvalidHandle) socket_os::ShutdownSend(handle_);
}

void TSocketConnection::Abort() noexcept {
  std::lock_guard lock(mutex_);
  // active_ is set before a handle exists, so an abort during name resolution is remembered too.
  // Outside an attempt or connection there is nothing to abort.
  if (!active_) return;
  aborted_ = true;
  // Wakes a wait at once where the system allows it; the slices catch it otherwise.
  if (handle_ != InvalidHandle) socket_os::ShutdownBoth(handle_);
}

// Takes over ownership of a handle that is already connected; whatever this object held before is
// closed first.
void TSocketConnection::Adopt(THandle handle) {
  Close();
  auto startup = std::make_unique<socket_os::TStartup>();
  std::lock_guard lock(mutex_);
  startup_ = std::move(startup);
  handle_ = handle;
  active_ = true;
  aborted_ = false;
}

void TSocketConnection::ThrowIfAborted(const char* what) const {
  if (aborted_) throw TNetError(TNetError::TKind::Aborted, what);
}

void TSocketConnection::Open(const std::string& host, int port, int timeoutMs,
                             const std::function<bool()>& abandon) {
  Open(host, port, TConnectBound(timeoutMs, abandon));
}

void TSocketConnection::Open(const std::string& host, int port, const TConnectBound& bound) {
  Close();
  {
    // Done before the name is resolved: clearing aborted_ any later could wipe out an abort meant
    // for this attempt.
    std::lock_guard lock(mutex_);
    active_ = true;
    aborted_ = false;
  }
  try {
    if (port < 1 || port > 65535) {
      throw TNetError(TNetError::TKind::Usage, "端口号无效：" + Endpoint(host, port));
    }
    // The lookup is given no bound. An abort raised meanwhile is seen right after it, and time it
    // used up counts at the first slice of the connect wait.
    const auto address = ResolveIPv4(host);
    ThrowIfAborted(ConnectAbandoned);

    auto startup = std::make_unique<socket_os::TStartup>();
    int error = 0;
    const THandle handle = socket_os::OpenStream(error);
    if (handle == InvalidHandle) ThrowConnectFailure(host, port, error);
    {
      // From here Abort can reach the socket, and the Close in the catch block releases it.
      std::lock_guard lock(mutex_);
      handle_ = handle;
      startup_ = std::move(startup);
    }

    // Three outcomes: true is connected at once, false with an error is a failure, and false with
    // error 0 is an attempt still under way.
    bool done = socket_os::StartConnect(handle, address, port, error);
    if (!done && error != 0) ThrowConnectFailure(host, port, error);
    while (!done) {
      ThrowIfAborted(ConnectAbandoned);
      const TWait wait = socket_os::WaitConnect(handle, bound.NextSlice(), error);
      // An abort shuts the socket down, which the attempt then reports as its failure.
      if (wait != TWait::TimedOut) ThrowIfAborted(ConnectAbandoned);
      if (wait == TWait::Failed) ThrowConnectFailure(host, port, error);
      if (wait == TWait::Ready) {
        // Ready says only that the attempt has ended; whether it succeeded has to be asked for.
        error = socket_os::ConnectResult(handle);
        if (error != 0) ThrowConnectFailure(host, port, error);
        done = true;
      }
    }
  } catch (...) {
    Close();
    throw;
  }
}

void TSocketConnection::WriteAll(std::string_view bytes, const TConnectBound& bound) {
  std::size_t written = 0;
  WriteAll(bytes, written, bound);
}

void TSocketConnection::WriteAll(std::string_view bytes, std::size_t& written, const TConnectBound& bound) {
  if (tls_) {
    WriteTls(bytes, written, bound);
    return;
  }
  WriteRaw(bytes, written, bound);
}

// `written` grows with each accepted piece, so it is right also when a later piece throws. The
// bound is consulted only when the socket would block; the abort flag is checked on each pass.
void TSocketConnection::WriteRaw(std::string_view bytes, std::size_t& written, const TConnectBound& bound) {
  written = 0;
  const THandle handle = Handle();
  if (handle == InvalidHandle) ThrowNotOpen();
  while (!bytes.empty()) {
    ThrowIfAborted("发送已中止");
    int error = 0;
    bool wouldBlock = false;
    // One call offers at most 1 MiB, so 2.5 MiB take at least three passes.
    const long sent = socket_os::Send(handle, bytes.data(), std::min(bytes.size(), std::size_t{1} << 20),
                                      error, wouldBlock);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      written += static_cast<std::size_t>(sent);
      // Tells the next raw Refill that an answer is probably still on its way, so it waits before
      // its first receive.
      replyAwaited_ = true;
      continue;
    }
    // A slice that merely timed out also goes round again; it is NextSlice that ends the loop, by
    // throwing.
    if (wouldBlock && socket_os::WaitWritable(handle, bound.NextSlice(), error) != TWait::Failed) continue;
    // A socket shut down by Abort fails its send; say why.
    ThrowIfAborted("发送已中止");
    ThrowLost("发送数据失败，网络连接已断开", error);
  }
}

// Returns the number of bytes received, or 0 when the peer has closed. timeoutMs runs from this
// call, so it limits the silence between arrivals, whereas the bound limits the operation as a
// whole.
long TSocketConnection::ReceiveOnce(char* buffer, std::size_t size, int timeoutMs, const TConnectBound& bound,
                                    bool waitFirst) {
  const THandle handle = Handle();
  if (handle == InvalidHandle) ThrowNotOpen();
  constexpr const char* aborted = "接收已中止";
  const auto deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    ThrowIfAborted(aborted);
    int error = 0;
    if (waitFirst) {
      // Only a wait for bytes, one slice at most: what it ends with (bytes, a close, an
      // error, the slice's end) the read below finds and answers as always.
      waitFirst = false;
      // Under a bound this first wait is skipped, which leaves the waiting to the loop below,
      // where the bound is checked first.
      int slice = bound.Unbounded() ? SliceMs : 0;
      if (slice > 0 && deadline) {
        const auto left = std::chrono::floor<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        slice = static_cast<int>(std::clamp<long long>(left, 0, SliceMs));
      }
      if (slice > 0) socket_os::WaitReadable(handle, slice, error);
      error = 0;
    }
    bool wouldBlock = false;
    const long got = socket_os::Receive(handle, buffer, size, error, wouldBlock);
    if (got >= 0) {
      // A shut-down socket reads as closed; say why.
      ThrowIfAborted(aborted);
      return got;
    }
    if (wouldBlock) {
      // The connect's bound first: once it has run out, the read fails as the connect does.
      const int boundSlice = bound.NextSlice();
      const int slice = NextSlice(deadline);
      if (slice < 0) {
        throw TNetError(TNetError::TKind::ReadTimeout,
                        "接收数据超时：" + std::to_string(timeoutMs) + " 毫秒内没有收到任何数据");
      }
      // The shorter limit wins: 30 ms left of the read time-out against a bound slice of 125 waits
      // 30, then tries the read again.
      if (socket_os::WaitReadable(handle, std::min(slice, boundSlice), error) != TWait::Failed) continue;
    }
    ThrowIfAborted(aborted);
    ThrowLost("接收数据失败，网络连接已断开", error);
  }
}

// Overwrites the buffer from its start, so it may run only when all buffered bytes have been
// taken. Returns 0 when the peer has closed.
std::size_t TSocketConnection::Refill(int timeoutMs, const TConnectBound& bound) {
  if (!readAhead_) readAhead_ = std::make_unique<char[]>(ReadAheadSize);
  if (tls_) return RefillTls(timeoutMs, bound);
  const long got =
      ReceiveOnce(readAhead_.get(), ReadAheadSize, timeoutMs, bound, std::exchange(replyAwaited_, false));
  aheadStart_ = 0;
  aheadEnd_ = static_cast<std::size_t>(got);
  return aheadEnd_;
}

void TSocketConnection::TakeBuffered(std::string& out, std::size_t max) {
  const std::size_t n = std::min(max, aheadEnd_ - aheadStart_);
  out.append(readAhead_.get() + aheadStart_, n);
  aheadStart_ += n;
}

// Example: for n = 100 with 30 bytes buffered, those 30 are taken, then refills supply the other
// 70, and any surplus stays buffered for the next read. If it throws, the bytes already taken are
// gone, so the stream cannot be resumed at a known place.
std::string TSocketConnection::ReadExact(std::size_t n, int timeoutMs, const TConnectBound& bound) {
  std::string out;
  if (n == 0) return out;
  // Grown as bytes arrive: a length announced by the peer is not trusted with memory.
  out.reserve(std::min(n, ChunkSize));
  // An aborted connection reads nothing more, not even what was read ahead.
  if (aheadStart_ < aheadEnd_) ThrowIfAborted("接收已中止");
  TakeBuffered(out, n);
  while (out.size() < n) {
    if (Refill(timeoutMs, bound) == 0) throw TNetError(TNetError::TKind::Lost, "网络连接已被对方关闭");
    TakeBuffered(out, n - out.size());
  }
  return out;
}

// Returns what is buffered or what one refill brings, without waiting for `max` bytes. Unless
// `max` is 0, an empty result means that the peer has closed.
std::string TSocketConnection::ReadSome(std::size_t max, int timeoutMs) {
  std::string out;
  max = std::min(max, ChunkSize);
  if (max == 0) return out;
  if (aheadStart_ < aheadEnd_)
    ThrowIfAborted("接收已中止");
  else if (Refill(timeoutMs, {}) == 0)
    return out;
  TakeBuffered(out, max);
  return out;
}

TIdleState TSocketConnection::IdleState() const {
  const THandle handle = Handle();
  if (handle == InvalidHandle) return TIdleState::Closed;
  // Bytes read ahead have already left the socket, so a look at the socket alone would miss them.
  if (aheadStart_ < aheadEnd_) return TIdleState::Pending;
  // Bytes that arrived on a TLS session may be its own (a session ticket): only its
  // plaintext is pending.
  if (tls_) return DrainTls(handle);
  int error = 0;
  return socket_os::PeekIdle(handle, error);
}

TTcpListener::TTcpListener(int port, int backlog, const std::string& address) {
  int error = 0;
  handle_ = socket_os::Listen(ResolveIPv4(address), port, backlog, error);
  if (handle_ == InvalidHandle) {
    throw TNetError(TNetError::TKind::Refused,
                    "无法在 " + Endpoint(address, port) + " 上监听：" + socket_os::ErrorText(error));
  }
  // Asked of the socket because port 0 lets the system choose one.
  port_ = socket_os::LocalPort(handle_);
}

TTcpListener::~TTcpListener() { Close(); }

void TTcpListener::Close() noexcept {
  if (handle_ != InvalidHandle) socket_os::CloseHandle(handle_);
  handle_ = InvalidHandle;
}

// Returns null when the listener is closed or aborted or the time has run out; a failing socket
// throws Lost. A timeoutMs of 0 or less waits without limit.
std::unique_ptr<TSocketConnection> TTcpListener::Accept(int timeoutMs) {
  if (handle_ == InvalidHandle) return nullptr;
  const auto deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    if (aborted_) return nullptr;
    int error = 0;
    const THandle accepted = socket_os::Accept(handle_, error);
    if (accepted != InvalidHandle) {
      auto connection = std::make_unique<TSocketConnection>();
      connection->Adopt(accepted);
      return connection;
    }
    // No handle and error 0 means only that no client is waiting yet.
    if (error != 0) ThrowLost("接受连接失败", error);
    const int slice = NextSlice(deadline);
    if (slice < 0) return nullptr;
    if (socket_os::WaitReadable(handle_, slice, error) == TWait::Failed) ThrowLost("接受连接失败", error);
  }
}

}  // namespace vantrel
