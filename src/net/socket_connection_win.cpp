#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>
#include <string>

#include "common/wide_text.h"
#include "net/socket_connection.h"

namespace vantrel::socket_os {
namespace {

SOCKET Sock(THandle handle) { return static_cast<SOCKET>(handle); }

sockaddr_in MakeAddress(const std::array<std::uint8_t, 4>& address, int port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<u_short>(port));
  std::memcpy(&sa.sin_addr, address.data(), address.size());
  return sa;
}

bool SetNonBlocking(SOCKET s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

void NotInherited(SOCKET s) { SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0); }

timeval Interval(int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return tv;
}

// select() on one socket; a connect that fails shows in the exception set, not the write set.
TWait Select(THandle handle, bool read, bool write, bool except, int ms, int& error) {
  fd_set readSet, writeSet, exceptSet;
  FD_ZERO(&readSet);
  FD_ZERO(&writeSet);
  FD_ZERO(&exceptSet);
  if (read) FD_SET(Sock(handle), &readSet);
  if (write) FD_SET(Sock(handle), &writeSet);
  if (except) FD_SET(Sock(handle), &exceptSet);
  timeval tv = Interval(ms);
  const int n =
      select(0, read ? &readSet : nullptr, write ? &writeSet : nullptr, except ? &exceptSet : nullptr, &tv);
  if (n == SOCKET_ERROR) {
    error = WSAGetLastError();
    return TWait::Failed;
  }
  return n == 0 ? TWait::TimedOut : TWait::Ready;
}

}  // namespace

// Winsock counts its start-ups and tears itself down at the last WSACleanup, which may
// block (it closes sockets and unloads providers). The library is unloaded under the
// loader lock with its kept connection still open, so it never cleans up: it starts
// Winsock once, on first use, and process exit releases it. The host's own start-ups
// and clean-ups stay balanced around that one reference.
TStartup::TStartup() {
  static std::mutex mutex;
  static bool started = false;
  std::lock_guard lock(mutex);
  if (started) return;
  WSADATA data;
  // A failed start-up shows as the error of the first socket call; the next use retries.
  started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

TStartup::~TStartup() = default;

THandle OpenStream(int& error) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error = WSAGetLastError();
    return InvalidHandle;
  }
  if (!SetNonBlocking(s)) {
    error = WSAGetLastError();
    closesocket(s);
    return InvalidHandle;
  }
  NotInherited(s);
  return static_cast<THandle>(s);
}

void CloseHandle(THandle handle) noexcept {
  if (handle != InvalidHandle) closesocket(Sock(handle));
}

void ShutdownBoth(THandle handle) noexcept { shutdown(Sock(handle), SD_BOTH); }

void ShutdownSend(THandle handle) noexcept { shutdown(Sock(handle), SD_SEND); }

bool StartConnect(THandle handle, const std::array<std::uint8_t, 4>& address, int port, int& error) {
  const sockaddr_in sa = MakeAddress(address, port);
  error = 0;
  if (connect(Sock(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
  const int e = WSAGetLastError();
  if (e != WSAEWOULDBLOCK && e != WSAEINPROGRESS) error = e;
  return false;
}

TWait WaitConnect(THandle handle, int ms, int& error) { return Select(handle, false, true, true, ms, error); }

int ConnectResult(THandle handle) {
  int value = 0;
  int size = sizeof value;
  if (getsockopt(Sock(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&value), &size) != 0) {
    return WSAGetLastError();
  }
  return value;
}

TWait WaitReadable(THandle handle, int ms, int& error) {
  return Select(handle, true, false, false, ms, error);
}

TWait WaitWritable(THandle handle, int ms, int& error) {
  return Select(handle, false, true, false, ms, error);
}

TIdleState PeekIdle(THandle handle, int& error) {
  // The socket is non-blocking: a peek returns at once and leaves any byte in place.
  char byte = 0;
  const int got = recv(Sock(handle), &byte, 1, MSG_PEEK);
  if (got > 0) return TIdleState::Pending;
  if (got == 0) return TIdleState::Closed;
  const int e = WSAGetLastError();
  if (e == WSAEWOULDBLOCK) return TIdleState::Quiet;
  error = e;
  return TIdleState::Failed;
}

long Send(THandle handle, const char* data, std::size_t size, int& error, bool& wouldBlock) {
  const int n = send(Sock(handle), data, static_cast<int>(size), 0);
  if (n != SOCKET_ERROR) return n;
  error = WSAGetLastError();
  wouldBlock = error == WSAEWOULDBLOCK || error == WSAEINTR;
  return -1;
}

long Receive(THandle handle, char* data, std::size_t size, int& error, bool& wouldBlock) {
  const int n = recv(Sock(handle), data, static_cast<int>(size), 0);
  if (n != SOCKET_ERROR) return n;
  error = WSAGetLastError();
  wouldBlock = error == WSAEWOULDBLOCK || error == WSAEINTR;
  return -1;
}

THandle Listen(const std::array<std::uint8_t, 4>& address, int port, int backlog, int& error) {
  const THandle handle = OpenStream(error);
  if (handle == InvalidHandle) return InvalidHandle;
  // Nobody else may bind the same port while we listen on it.
  const BOOL on = TRUE;
  setsockopt(Sock(handle), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  const sockaddr_in sa = MakeAddress(address, port);
  if (bind(Sock(handle), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      listen(Sock(handle), backlog) != 0) {
    error = WSAGetLastError();
    CloseHandle(handle);
    return InvalidHandle;
  }
  return handle;
}

int LocalPort(THandle handle) {
  sockaddr_in sa{};
  int size = sizeof sa;
  if (getsockname(Sock(handle), reinterpret_cast<sockaddr*>(&sa), &size) != 0) return 0;
  return ntohs(sa.sin_port);
}

THandle Accept(THandle listener, int& error) {
  error = 0;
  const SOCKET s = accept(Sock(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    const int e = WSAGetLastError();
    // A connection reset before it was taken is no failure of the listener.
    if (e != WSAEWOULDBLOCK && e != WSAEINTR && e != WSAECONNRESET) error = e;
    return InvalidHandle;
  }
  if (!SetNonBlocking(s)) {
    error = WSAGetLastError();
    closesocket(s);
    return InvalidHandle;
  }
  NotInherited(s);
  return static_cast<THandle>(s);
}

std::string ErrorText(int error) {
  const std::string message = SystemMessageText(static_cast<unsigned long>(error));
  std::string out = message.empty() ? std::string("Winsock 错误") : message;
  out += " (";
  out += std::to_string(error);
  out += ')';
  return out;
}

}  // namespace vantrel::socket_os
