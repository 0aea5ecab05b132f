/*
 * Implements the socket primitives on POSIX calls. The sockets it creates or accepts are
 * non-blocking and close-on-exec, so waiting happens only in poll, for the slice the caller
 * passes. A connect goes through StartConnect, then WaitConnect until Ready, then ConnectResult
 * for the outcome; Send and Receive report wouldBlock when the caller should wait for the socket
 * and try again. Nothing is remembered between calls: the caller owns each handle and must close
 * it.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/socket_connection.h"

namespace vantrel::socket_os {
namespace {

int Fd(THandle handle) { return static_cast<int>(handle); }

// The address bytes are already in network order and are copied as they stand; only the port needs
// swapping.
sockaddr_in MakeAddress(const std::array<std::uint8_t, 4>& address, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(&sa.sin_addr, address.data(), address.size());
  return sa;
}

// EINTR counts as well because no byte was moved, so the same call can simply be repeated.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// poll also reports errors and hang-ups nobody asked for. They count as Ready here, and the socket
// call that follows brings out the actual error.
TWait Poll(THandle handle, short events, int ms, int& error) {
  pollfd p{Fd(handle), events, 0};
  const int n = ::poll(&p, 1, ms);
  if (n < 0) {
    if (errno == EINTR) return TWait::TimedOut;  // the caller's loop waits again
    error = errno;
    return TWait::Failed;
  }
  return n == 0 ? TWait::TimedOut : TWait::Ready;
}

}  // namespace

TStartup::TStartup() = default;
TStartup::~TStartup() = default;

THandle OpenStream(int& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return InvalidHandle;
  }
  return static_cast<THandle>(fd);
}

void CloseHandle(THandle handle) noexcept {
  if (handle != InvalidHandle) ::close(Fd(handle));
}

void ShutdownBoth(THandle handle) noexcept { ::shutdown(Fd(handle), SHUT_RDWR); }

void ShutdownSend(THandle handle) noexcept { ::shutdown(Fd(handle), SHUT_WR); }

bool StartConnect(THandle handle, const std::array<std::uint8_t, 4>& address, int port, int& error) {
  const sockaddr_in sa = MakeAddress(address, port);
  error = 0;
  if (::connect(Fd(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
  // An interrupted connect carries on in the background just like EINPROGRESS, so both leave error
  // at 0 and the caller goes on to WaitConnect.
  if (errno != EINPROGRESS && errno != EINTR) error = errno;
  return false;
}

TWait WaitConnect(THandle handle, int ms, int& error) { return Poll(handle, POLLOUT, ms, error); }

// Call it after WaitConnect says Ready: a pending attempt also reads as 0. Reading SO_ERROR clears
// it, so a second call would lose the reason.
int ConnectResult(THandle handle) {
  int value = 0;
  socklen_t size = sizeof value;
  if (::getsockopt(Fd(handle), SOL_SOCKET, SO_ERROR, &value, &size) != 0) return errno;
  return value;
}

TWait WaitReadable(THandle handle, int ms, int& error) { return Poll(handle, POLLIN, ms, error); }

TWait WaitWritable(THandle handle, int ms, int& error) { return Poll(handle, POLLOUT, ms, error); }

TIdleState PeekIdle(THandle handle, int& error) {
  // The socket is non-blocking: a peek returns at once and leaves any byte in place.
  char byte = 0;
  ssize_t got = 0;
  // An interrupted peek says nothing about the connection, so it is repeated until there is a real
  // answer.
  while ((got = ::recv(Fd(handle), &byte, 1, MSG_PEEK)) < 0 && errno == EINTR) {
  }
  if (got > 0) return TIdleState::Pending;
  if (got == 0) return TIdleState::Closed;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return TIdleState::Quiet;
  error = errno;
  return TIdleState::Failed;
}

// May take fewer bytes than offered; `error` and `wouldBlock` are written only when it returns -1.
long Send(THandle handle, const char* data, std::size_t size, int& error, bool& wouldBlock) {
  // MSG_NOSIGNAL: a closed peer is an error to report, not a SIGPIPE for the host process.
  const ssize_t n = ::send(Fd(handle), data, size, MSG_NOSIGNAL);
  if (n >= 0) return static_cast<long>(n);
  error = errno;
  wouldBlock = WouldBlock(error);
  return -1;
}

long Receive(THandle handle, char* data, std::size_t size, int& error, bool& wouldBlock) {
  const ssize_t n = ::recv(Fd(handle), data, size, 0);
  if (n >= 0) return static_cast<long>(n);
  error = errno;
  wouldBlock = WouldBlock(error);
  return -1;
}

THandle Listen(const std::array<std::uint8_t, 4>& address, int port, int backlog, int& error) {
  int ignored = 0;
  const THandle handle = OpenStream(ignored);
  if (handle == InvalidHandle) {
    error = ignored;
    return InvalidHandle;
  }
  const int on = 1;
  ::setsockopt(Fd(handle), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in sa = MakeAddress(address, port);
  if (::bind(Fd(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      ::listen(Fd(handle), backlog) != 0) {
    // errno is saved before the handle is closed, since close may overwrite it.
    error = errno;
    CloseHandle(handle);
    return InvalidHandle;
  }
  return handle;
}

// Tells which port the system picked after a Listen on port 0; 0 means the query failed.
int LocalPort(THandle handle) {
  sockaddr_in sa{};
  socklen_t size = sizeof sa;
  if (::getsockname(Fd(handle), reinterpret_cast<sockaddr*>(&sa), &size) != 0) return 0;
  return ntohs(sa.sin_port);
}

// On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags are
// given again.
THandle Accept(THandle listener, int& error) {
  error = 0;
  const int fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) return static_cast<THandle>(fd);
  // A connection reset before it was taken is no failure of the listener.
  if (!WouldBlock(errno) && errno != ECONNABORTED && errno != EPROTO) error = errno;
  return InvalidHandle;
}

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU variant returns the text, which need not be in the buffer.
  const char* text = ::strerror_r(error, buffer, sizeof buffer);
  return std::string(text) + " (" + std::to_string(error) + ")";
}

}  // namespace vantrel::socket_os
