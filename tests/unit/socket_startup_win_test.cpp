// Winsock stays started once the library has used it. Its last clean-up may block, and
// the library's unload closes the kept connection under the loader lock; so closing a
// socket, the last one included, never cleans Winsock up.

#include <windows.h>
#include <winsock2.h>
// (needs the types of winsock2.h)
#include <gtest/gtest.h>

#include <memory>

#include "net/proxy_tcp_client.h"
#include "net/socket_connection.h"

namespace vantrel {
namespace {

TEST(SocketStartupWin, ClosingTheLastConnectionLeavesWinsockStarted) {
  // A process of its own (CTest runs every test alone) starts without Winsock.
  const SOCKET before = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (before != INVALID_SOCKET) {
    closesocket(before);
    GTEST_SKIP() << "Winsock was started by an earlier test of this process";
  }
  ASSERT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  {
    // The kept connection of the library and its peer; disconnected as the unload does.
    TTcpListener listener;
    TProxyTCPClient client;
    client.SetHost("127.0.0.1");
    client.SetPort(listener.Port());
    client.Connect(2000);
    const std::unique_ptr<TSocketConnection> peer = listener.Accept(2000);
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(client.Connected());
    client.Disconnect();
  }
  // Every socket of the library is closed, and Winsock still works.
  const SOCKET after = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(after, INVALID_SOCKET) << WSAGetLastError();
  if (after != INVALID_SOCKET) closesocket(after);
}

}  // namespace
}  // namespace vantrel
