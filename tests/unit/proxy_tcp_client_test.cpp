// The TCP client against servers of the test on 127.0.0.1: exact reads and whole
// writes, the events, the read time-out, refusals, the connect time-out and aborts
// against a listener whose accept queue is full, and how proxy settings are applied.

#include "net/proxy_tcp_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/net_error.h"
#include "net/resolve.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "net_test_support.h"

namespace vantrel {
namespace {

using TKind = TNetError::TKind;
using namespace std::chrono_literals;

using nettest::TLoopbackServer;
using nettest::TTestSocket;

// Sends back whatever the client writes. It plays the target in the direct tests and, after the
// fake proxy's 200 reply, the far end of the HTTP tunnel.
void Echo(TTestSocket& s) { nettest::EchoUntilClosed(s); }

// Waits until the client goes away (or the server is torn down), never sending a byte.
void Silent(TTestSocket& s) {
  // Bytes that do arrive are thrown away, so a client that keeps sending still gets no answer;
  // only an empty RecvSome ends the loop.
  while (!s.RecvSome().empty()) {
  }
}

// Only the number comes back and nothing here keeps the port reserved. The refusal test needs it
// to have no listener; the tunnel test merely quotes it to the proxy.
int ClosedPort() { return nettest::FreeLoopbackPort(); }

struct TEventCounts {
  int Connected = 0;
  int Disconnected = 0;
};

// Replaces both handlers of the client. The counts run on across reconnects, so tests compare them
// with the number of rounds so far.
void CountEvents(TProxyTCPClient& client, TEventCounts& counts) {
  client.OnConnected = [&counts] { ++counts.Connected; };
  client.OnDisconnected = [&counts] { ++counts.Disconnected; };
}

// Leaves the read time-out and the proxy settings as they are, so a test sets those first. With a
// proxy in use, `port` is still the target's port, not the proxy's.
void ConnectTo(TProxyTCPClient& client, int port, int timeoutMs = 5000) {
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  client.Connect(timeoutMs);
}

// Turns a thrown TNetError into a value that EXPECT_EQ can compare. When nothing is thrown it
// returns Usage, but ADD_FAILURE has already failed the test, so a case that expects Usage cannot
// pass by accident. Exceptions of other types go through.
template <typename F>
TNetError::TKind KindThrownBy(F&& f) {
  try {
    f();
  } catch (const TNetError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no TNetError was thrown";
  return TKind::Usage;
}

std::string PatternBytes(std::size_t n) {
  std::string out(n, '\0');
  // Since 7 is odd, i * 7 takes each byte value once in 256 steps. The i / 251 term shifts the
  // pattern so that it does not repeat every 256 bytes: byte 0 is 0, but byte 256 is (1792 + 1) &
  // 0xFF = 1. A block that is lost, doubled or moved therefore shows in the comparison.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return out;
}

TEST(ProxyTcpClient, EchoesWholeWritesThroughExactReadsOfAnySize) {
  TLoopbackServer server(Echo);
  TProxyTCPClient client;
  ConnectTo(client, server.Port());
  ASSERT_TRUE(client.Connected());

  // Zero bytes and every other value; more than one socket buffer's worth per read.
  const std::string sent = PatternBytes(64 * 1024 + 3);
  client.WriteAll(sent);
  // The reads split the 65539 bytes as 1 + 7 + 0 + 4096, which leaves 61435 for the last one. The
  // read of zero bytes must return an empty string and take nothing from the stream, or the rest
  // would be out of step.
  std::string received = client.ReadExact(1);
  received += client.ReadExact(7);
  received += client.ReadExact(0);
  received += client.ReadExact(4096);
  received += client.ReadExact(sent.size() - received.size());
  EXPECT_EQ(received, sent);
}

TEST(ProxyTcpClient, ReadExactJoinsPiecesThatArriveApart) {
  TLoopbackServer server([](TTestSocket& s) {
    for (const char* piece : {"abc", "d", "efghi", "j"}) {
      s.SendAll(piece);
      std::this_thread::sleep_for(20ms);
    }
    // Keeps the connection open after the last piece, so the read of ten bytes ends because its
    // count is reached and not because the peer closed.
    Silent(s);
  });
  TProxyTCPClient client;
  ConnectTo(client, server.Port());
  EXPECT_EQ(client.ReadExact(10), "abcdefghij");
}

TEST(ProxyTcpClient, EventsFireOncePerConnectionAndTheClientReconnects) {
  TLoopbackServer server(Echo);
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  for (int round = 1; round <= 2; ++round) {
    ConnectTo(client, server.Port());
    EXPECT_EQ(counts.Connected, round);
    EXPECT_EQ(counts.Disconnected, round - 1);
    client.WriteAll("ping");
    EXPECT_EQ(client.ReadExact(4), "ping");
    client.Disconnect();
    // The second call finds the client already unconnected and must do nothing: the count below
    // still equals the round.
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(counts.Disconnected, round);
  }
  // Connecting twice without a disconnect is a mistake of the caller, not a second socket.
  ConnectTo(client, server.Port());
  EXPECT_EQ(KindThrownBy([&] { client.Connect(5000); }), TKind::Usage);
  EXPECT_TRUE(client.Connected());
  // Two rounds and the connect just above make three; the rejected Connect fired no event and left
  // the open connection in place.
  EXPECT_EQ(counts.Connected, 3);
}

TEST(ProxyTcpClient, PeerClosingIsALostConnectionReportedOnce) {
  // The handler returns right after its three bytes, and the test relies on the connection closing
  // with it.
  TLoopbackServer server([](TTestSocket& s) { s.SendAll("xyz"); });
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  ConnectTo(client, server.Port());
  EXPECT_EQ(client.ReadExact(3), "xyz");
  // The three bytes sent before the close were still delivered; only the next read finds the end.
  // That failing read itself disconnects the client and fires OnDisconnected, so the Disconnect
  // that follows has nothing left to report.
  EXPECT_EQ(KindThrownBy([&] { client.ReadExact(1); }), TKind::Lost);
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(counts.Disconnected, 1);
  client.Disconnect();
  EXPECT_EQ(counts.Disconnected, 1);
  // Nothing can be sent on a closed client: a usage error, so callers know nothing left.
  EXPECT_EQ(KindThrownBy([&] { client.WriteAll("more"); }), TKind::Usage);
  // The same call that gave Lost above now gives Usage, because the client was already unconnected
  // when it was made.
  EXPECT_EQ(KindThrownBy([&] { client.ReadExact(1); }), TKind::Usage);
}

TEST(ProxyTcpClient, ReadTimeOutFailsLikeALostConnectionWithItsOwnKind) {
  // Two bytes, then silence: the time-out counts from the last byte that arrived.
  TLoopbackServer server([](TTestSocket& s) {
    s.SendAll("ab");
    Silent(s);
  });
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  client.SetReadTimeout(200);
  ConnectTo(client, server.Port());
  // Two of the four bytes have arrived when the time-out strikes. The read throws instead of
  // returning them, and the client is disconnected, so there is no resuming in the middle of a
  // message.
  EXPECT_EQ(KindThrownBy([&] { client.ReadExact(4); }), TKind::ReadTimeout);
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(counts.Disconnected, 1);
}

TEST(ProxyTcpClient, RefusedConnectNamesHostAndPort) {
  const int port = ClosedPort();
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  client.SetHost("127.0.0.1");
  client.SetPort(port);
  try {
    client.Connect(5000);
    FAIL() << "connect to a closed port succeeded";
  } catch (const TNetError& e) {
    EXPECT_EQ(e.Kind(), TKind::Refused);
    // Only the host:port part of the message is fixed here; the words around it may change.
    EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(port)), std::string::npos) << e.what();
  }
  EXPECT_FALSE(client.Connected());
  // An attempt that never became a connection fires neither event, so OnDisconnected is not a
  // signal for a failed connect.
  EXPECT_EQ(counts.Connected, 0);
  EXPECT_EQ(counts.Disconnected, 0);
}

TEST(ProxyTcpClient, HostsAndPortsThatCannotBeUsedFailBeforeAnyConnect) {
  TProxyTCPClient client;
  client.SetHost("");
  client.SetPort(80);
  // The port is valid here, so the empty host is the only fault, and it counts as a failed name
  // lookup. The ports below have a good host and lie just outside 1 to 65535; those count as
  // mistakes of the caller.
  EXPECT_EQ(KindThrownBy([&] { client.Connect(1000); }), TKind::Resolve);
  client.SetHost("127.0.0.1");
  for (int port : {0, -1, 65536}) {
    client.SetPort(port);
    EXPECT_EQ(KindThrownBy([&] { client.Connect(1000); }), TKind::Usage) << port;
  }
  EXPECT_FALSE(client.Connected());
}

TEST(Resolve, DottedAddressesAndLocalhost) {
  using TAddress = std::array<std::uint8_t, 4>;
  // The array holds the four numbers in the order they are written, whatever the byte order of the
  // machine.
  EXPECT_EQ(ResolveIPv4("127.0.0.1"), (TAddress{127, 0, 0, 1}));
  EXPECT_EQ(ResolveIPv4("10.20.30.40"), (TAddress{10, 20, 30, 40}));
  EXPECT_EQ(ResolveIPv4("localhost"), (TAddress{127, 0, 0, 1}));
}

// The server side of the socket layer, against an independent client socket.
TEST(TcpListener, AcceptedConnectionReadsWritesAndClosesOrderly) {
  TTcpListener listener;
  EXPECT_EQ(listener.Accept(50), nullptr);  // nobody there yet
  TTestSocket peer = TTestSocket::ConnectLoopback(listener.Port());
  ASSERT_TRUE(peer.Valid());
  const auto accepted = listener.Accept(5000);
  ASSERT_NE(accepted, nullptr);
  ASSERT_TRUE(peer.SendAll("hello, server"));
  EXPECT_EQ(accepted->ReadExact(5, 5000), "hello");
  // ReadSome may return fewer bytes than asked for, so the remaining 8 of the 13 bytes are
  // collected in a loop; a single call could see only part of them.
  std::string rest;
  while (rest.size() < 8) rest += accepted->ReadSome(100, 5000);
  EXPECT_EQ(rest, ", server");
  accepted->WriteAll("bye");
  // Ends the sending side only. The peer's Recv(10) can then return with three bytes, while this
  // side still reads and later sees the peer's close as an empty string, not as an exception.
  accepted->ShutdownSend();
  EXPECT_EQ(peer.Recv(10), "bye");  // then the orderly close
  peer.Close();
  EXPECT_EQ(accepted->ReadSome(100, 5000), "");
  listener.Abort();
  // Null is also what Accept gives when nobody came in time, so the result alone does not tell a
  // caller that the listener was aborted.
  EXPECT_EQ(listener.Accept(0), nullptr);
}

// A read takes whatever has arrived; the bytes nobody asked for yet stay the
// connection's: pending to the idle check, given to the next reads, gone with a close.
TEST(TcpListener, BytesReadAheadStayWithTheConnection) {
  TTcpListener listener;
  TTestSocket peer = TTestSocket::ConnectLoopback(listener.Port());
  ASSERT_TRUE(peer.Valid());
  const auto accepted = listener.Accept(5000);
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->IdleState(), TIdleState::Quiet);
  ASSERT_TRUE(peer.SendAll("0123456789abcdefghij"));
  std::this_thread::sleep_for(100ms);  // all of it arrived before the first read
  // The 20 bytes are handed out as 4, 3, 5 and 8. ReadExact(4) leaves 16 behind, and IdleState
  // must call them Pending even if they have already left the system's socket buffer; reporting
  // Quiet would hide data that is still unread.
  EXPECT_EQ(accepted->ReadExact(4, 5000), "0123");
  EXPECT_EQ(accepted->IdleState(), TIdleState::Pending);
  EXPECT_EQ(accepted->ReadSome(3, 5000), "456");
  EXPECT_EQ(accepted->ReadExact(5, 5000), "789ab");
  // Asks for 100 and gets the 8 that are left: ReadSome does not wait to fill the request. With
  // nothing held back any more, the state returns to Quiet.
  EXPECT_EQ(accepted->ReadSome(100, 5000), "cdefghij");
  EXPECT_EQ(accepted->IdleState(), TIdleState::Quiet);

  // An abort ends reads of what was read ahead as well.
  ASSERT_TRUE(peer.SendAll("klmnop"));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(accepted->ReadExact(2, 5000), "kl");
  accepted->Abort();
  // Four bytes, "mnop", are still unread, yet both kinds of read must fail: an abort takes
  // precedence over data that is at hand.
  EXPECT_EQ(KindThrownBy([&] { accepted->ReadExact(1, 5000); }), TKind::Aborted);
  EXPECT_EQ(KindThrownBy([&] { accepted->ReadSome(1, 5000); }), TKind::Aborted);

  // Closing drops them: nothing is pending, nothing can be read.
  accepted->Close();
  EXPECT_EQ(accepted->IdleState(), TIdleState::Closed);
  // After Close the failure is Lost and no longer Aborted, although the connection was aborted
  // before it was closed.
  EXPECT_EQ(KindThrownBy([&] { accepted->ReadExact(1, 5000); }), TKind::Lost);
}

// A listener with backlog 0 that never accepts: once its queue is full, connects to it
// hang until their time-out, all on loopback.
class FullAcceptQueue : public ::testing::Test {
 protected:
  // Opens connections until one times out, which shows that the queue is full; that return is the
  // successful way out. How many fit depends on the system, hence the bound of 64. An error of
  // another kind fails the test, since it would say nothing about the queue.
  void SetUp() override {
    for (int i = 0; i < 64; ++i) {
      auto filler = std::make_unique<TSocketConnection>();
      try {
        filler->Open("127.0.0.1", listener_.Port(), 300);
      } catch (const TNetError& e) {
        ASSERT_EQ(e.Kind(), TKind::Timeout) << e.what();
        return;
      }
      fillers_.push_back(std::move(filler));
    }
    FAIL() << "the accept queue never filled";
  }
  TTcpListener listener_{0, 0};
  // Keeps the connections that got in alive for the whole test, so that they go on occupying the
  // queue.
  std::vector<std::unique_ptr<TSocketConnection>> fillers_;
};

TEST_F(FullAcceptQueue, ConnectTimesOutWithTheFixedText) {
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  client.SetHost("127.0.0.1");
  client.SetPort(listener_.Port());
  try {
    client.Connect(300);
    FAIL() << "connect to a full queue succeeded";
  } catch (const TNetError& e) {
    EXPECT_EQ(e.Kind(), TKind::Timeout);
    // The text is compared whole and carries no host or port, unlike the message for a refused
    // connect.
    EXPECT_STREQ(e.what(), "Connect timed out.");
  }
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(counts.Connected, 0);
}

TEST_F(FullAcceptQueue, ConnectAbortCutsShortOnlyTheConnectsThatWatchIt) {
  struct TCase {
    bool Watch;
    bool Flag;
    TKind Expected;
  };
  const TCase cases[] = {
      {true, true, TKind::Aborted},
      {false, true, TKind::Timeout},  // the shared client never watches the flag
      {true, false, TKind::Timeout},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "watch " << c.Watch << " flag " << c.Flag);
    // Declared before the client, so the flag outlives the pointer the client may hold. It has its
    // final value before the connect begins and does not change during it.
    const std::atomic<bool> connectAbort{c.Flag};
    TProxyTCPClient client;
    TEventCounts counts;
    CountEvents(client, counts);
    client.SetWatchConnectAbort(c.Watch ? &connectAbort : nullptr);
    client.SetHost("127.0.0.1");
    client.SetPort(listener_.Port());
    // Long enough that only the flag can end the abandoned attempt before it.
    const int timeoutMs = c.Expected == TKind::Aborted ? 60000 : 300;
    try {
      client.Connect(timeoutMs);
      ADD_FAILURE() << "connect to a full queue succeeded";
    } catch (const TNetError& e) {
      EXPECT_EQ(e.Kind(), c.Expected) << e.what();
      if (c.Expected == TKind::Aborted) {
        // The kind and the text must both tell an abort from an expired time-out.
        EXPECT_STRNE(e.what(), "Connect timed out.");
      }
    }
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(counts.Connected, 0);
  }
}

// Calls AbortSocket from another thread until `body` has returned, so the abort lands
// whether the body has reached its wait yet or not.
void WhileAborting(TProxyTCPClient& client, const std::function<void()>& body) {
  // The abort is repeated because one that reaches an idle client is forgotten: a single call made
  // before the body starts to wait would be lost, and the body could then block for good.
  std::atomic<bool> done{false};
  std::thread aborter([&] {
    while (!done) {
      client.AbortSocket();
      std::this_thread::sleep_for(10ms);
    }
  });
  try {
    body();
  } catch (...) {
    // The usual way out, since the bodies are expected to throw. The thread must be joined before
    // the exception leaves, because destroying a joinable std::thread ends the process; joining
    // also means that no late abort can hit the client afterwards.
    done = true;
    aborter.join();
    throw;
  }
  done = true;
  aborter.join();
}

TEST_F(FullAcceptQueue, AbortSocketFromAnotherThreadEndsAConnectThatWaitsForTheSystem) {
  TProxyTCPClient client;
  client.SetHost("127.0.0.1");
  client.SetPort(listener_.Port());
  // A time-out of 0 sets no limit of the client's own, so the abort is what has to end this
  // connect. The exception reaches KindThrownBy only after the aborting thread has been joined.
  EXPECT_EQ(KindThrownBy([&] { WhileAborting(client, [&] { client.Connect(0); }); }), TKind::Aborted);
  EXPECT_FALSE(client.Connected());
}

TEST(ProxyTcpClient, AbortSocketFromAnotherThreadEndsABlockingRead) {
  TLoopbackServer server(Silent);
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  // An abort on an idle, unconnected client is forgotten: the next connect works.
  client.AbortSocket();
  ConnectTo(client, server.Port());
  ASSERT_TRUE(client.Connected());
  EXPECT_EQ(KindThrownBy([&] { WhileAborting(client, [&] { client.ReadExact(1); }); }), TKind::Aborted);
  EXPECT_FALSE(client.Connected());
  EXPECT_EQ(counts.Disconnected, 1);
}

// The read that follows a request starts with the wait for the answer: it still ends as
// the peer decides, an answer later than one slice of the wait included.
TEST(ProxyTcpClient, TheReadAfterARequestEndsAsThePeerAnswers) {
  struct TCase {
    const char* Peer;
    std::function<void(TTestSocket&)> Answer;
    bool Aborted;
    std::string Reply;  // empty: fails with Kind
    // Compared only when Reply is empty; the rows with a reply carry Usage just to fill the field.
    TKind Kind;
  };
  const std::vector<TCase> cases = {
      {"answers at once", [](TTestSocket& s) { s.SendAll("pong"); }, false, "pong", TKind::Usage},
      {"answers after 300 ms",
       [](TTestSocket& s) {
         std::this_thread::sleep_for(300ms);
         s.SendAll("late");
       },
       false, "late", TKind::Usage},
      {"closes", [](TTestSocket& s) { s.Close(); }, false, "", TKind::Lost},
      {"resets", [](TTestSocket& s) { s.Reset(); }, false, "", TKind::Lost},
      {"stays silent", Silent, false, "", TKind::ReadTimeout},
      {"stays silent while the client aborts", Silent, true, "", TKind::Aborted},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Peer);
    TLoopbackServer server([&c](TTestSocket& s) {
      // Answers only once the whole request is in, so no reply or close can come before the client
      // has written.
      if (s.Recv(4) == "ping") c.Answer(s);
    });
    TProxyTCPClient client;
    // Leaves ample room for the answer after 300 ms, yet ends the silent case after about a
    // second. In the abort case the repeated aborts come every 10 ms, so they win over this
    // time-out.
    client.SetReadTimeout(1000);
    ConnectTo(client, server.Port());
    client.WriteAll("ping");
    // In the rows without a reply ReadExact throws before EXPECT_EQ can compare anything, so the
    // same lambda serves both the failing and the succeeding cases.
    const auto read = [&] {
      if (c.Aborted)
        WhileAborting(client, [&] { client.ReadExact(4); });
      else
        EXPECT_EQ(client.ReadExact(4), c.Reply);
    };
    if (c.Reply.empty()) {
      EXPECT_EQ(KindThrownBy(read), c.Kind);
      EXPECT_FALSE(client.Connected());
    } else {
      read();
      EXPECT_TRUE(client.Connected());
    }
  }
}

// ---- proxy settings -------------------------------------------------------------

TSocksParam Proxy(std::uint8_t type, const std::string& host = "127.0.0.1", int port = 1080) {
  // Leaves the authentication fields at their defaults; tests that need credentials set them
  // afterwards.
  TSocksParam p;
  p.UseSocks = true;
  p.SocksType = type;
  p.SocksHost = host;
  p.SocksPort = port;
  return p;
}

TEST(ApplySocksSettings, MissingSettingsChangeNothing) {
  TProxyTCPClient client;
  const TSocksParam p = Proxy(2, "10.1.1.1");
  ApplySocksSettings(client, &p);
  // Null means "no news", not "no proxy": the settings applied just before stay in force.
  ApplySocksSettings(client, nullptr);
  EXPECT_EQ(client.ProxyHandler, TProxyHandlerKind::Socket);
  EXPECT_EQ(client.SocksHost, "10.1.1.1");
  EXPECT_EQ(GetSocksInfo(client).Host, "10.1.1.1");
}

TEST(ApplySocksSettings, AConnectedClientIsLeftAlone) {
  TLoopbackServer server(Echo);
  TProxyTCPClient client;
  ConnectTo(client, server.Port());
  const TSocksParam p = Proxy(3, "10.1.1.1", 3128);
  ApplySocksSettings(client, &p);
  // Nothing at all is copied while connected, not even the plain fields, so the client's settings
  // keep describing the connection it has.
  EXPECT_FALSE(client.UseSocks);
  EXPECT_EQ(client.ProxyHandler, TProxyHandlerKind::None);
  EXPECT_TRUE(client.SocksHost.empty());
  // After the disconnect the same settings take effect.
  client.Disconnect();
  ApplySocksSettings(client, &p);
  EXPECT_EQ(client.ProxyHandler, TProxyHandlerKind::HttpTunnel);
  EXPECT_EQ(client.SocksPort, 3128);
}

TEST(ApplySocksSettings, HostUserNameAndPasswordAreCopiedTrimmed) {
  TProxyTCPClient client;
  TSocksParam p = Proxy(2, " \t10.2.3.4  ", 1081);
  p.SocksAuth = true;
  p.SocksUsername = "  用户 ";
  // Only the ends are trimmed; the space inside the password belongs to it and must survive.
  p.SocksPassword = " pass word\t";
  ApplySocksSettings(client, &p);
  EXPECT_EQ(client.SocksHost, "10.2.3.4");
  EXPECT_EQ(client.SocksUsername, "用户");
  EXPECT_EQ(client.SocksPassword, "pass word");
  // Bound once and used again after the second ApplySocksSettings: the checks further down see the
  // change only because the same object is updated, not replaced.
  const TSocksInfo& info = GetSocksInfo(client);
  EXPECT_EQ(info.Host, "10.2.3.4");
  EXPECT_EQ(info.Port, 1081);
  EXPECT_TRUE(info.Authentication);
  EXPECT_EQ(info.Username, "用户");
  EXPECT_EQ(info.Password, "pass word");

  // Authentication off again: the description carries no credentials.
  p.SocksAuth = false;
  ApplySocksSettings(client, &p);
  EXPECT_FALSE(info.Authentication);
  EXPECT_TRUE(info.Username.empty());
  EXPECT_TRUE(info.Password.empty());
  EXPECT_EQ(client.SocksUsername, "用户");  // the client keeps what it was given
}

TEST(ApplySocksSettings, HandlerAndSocksVersionFollowTheType) {
  struct TCase {
    bool UseSocks;
    std::uint8_t Type;
    TProxyHandlerKind Handler;
    TSocksVersion Version;
  };
  // Types 0 to 2 choose a SOCKS version, while 3 chooses the HTTP tunnel and has none. An unknown
  // type still gets the Socket handler but no version, which makes the connect go direct.
  const TCase cases[] = {
      {true, 0, TProxyHandlerKind::Socket, TSocksVersion::Socks4},
      {true, 1, TProxyHandlerKind::Socket, TSocksVersion::Socks4A},
      {true, 2, TProxyHandlerKind::Socket, TSocksVersion::Socks5},
      {true, 3, TProxyHandlerKind::HttpTunnel, TSocksVersion::None},
      {true, 0xFF, TProxyHandlerKind::Socket, TSocksVersion::None},  // a negative type
      {false, 2, TProxyHandlerKind::None, TSocksVersion::None},      // description untouched
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.Type} << " use " << c.UseSocks);
    TProxyTCPClient client;
    TSocksParam p = Proxy(c.Type, "10.9.9.9", 9999);
    p.UseSocks = c.UseSocks;
    ApplySocksSettings(client, &p);
    EXPECT_EQ(client.UseSocks, c.UseSocks);
    // The client's own type field is copied even with the proxy off; it is the description from
    // GetSocksInfo that then stays empty, as its host shows below.
    EXPECT_EQ(client.SocksType, c.Type);
    EXPECT_EQ(client.ProxyHandler, c.Handler);
    const TSocksInfo& info = GetSocksInfo(client);
    EXPECT_EQ(info.Version, c.Version);
    EXPECT_EQ(info.Host, c.UseSocks ? "10.9.9.9" : "");
  }
}

TEST(ApplySocksSettings, SocksInfoIsCreatedOnceAndOwnedByTheClient) {
  TProxyTCPClient client;
  TSocksInfo& first = GetSocksInfo(client);
  // The address must not change between calls, since callers keep the returned reference.
  EXPECT_EQ(&first, &GetSocksInfo(client));
  EXPECT_EQ(&first, &client.SocksInfo());
  EXPECT_EQ(first.Version, TSocksVersion::None);
}

TEST(ApplySocksSettings, WithoutASocksVersionOrWithTheProxyOffTheConnectGoesDirect) {
  TLoopbackServer target(Echo);
  TLoopbackServer proxy(Silent);
  TSocksParam negativeType = Proxy(0xFF, "127.0.0.1", proxy.Port());
  TSocksParam switchedOff = Proxy(2, "127.0.0.1", proxy.Port());
  TSocksParam off = switchedOff;
  off.UseSocks = false;
  // Two ways to a direct connect: a Socket handler without a version, and a proxy that was set up
  // and then switched off. In the second the description filled by the first step is not cleared,
  // so the handler None has to be enough to bypass it.
  for (const std::vector<TSocksParam>& steps : {std::vector{negativeType}, std::vector{switchedOff, off}}) {
    TProxyTCPClient client;
    for (const TSocksParam& p : steps) ApplySocksSettings(client, &p);
    ConnectTo(client, target.Port());
    client.WriteAll("direct");
    EXPECT_EQ(client.ReadExact(6), "direct");
  }
  // The echo proves that the target was reached; this proves that the proxy was not even tried
  // first.
  EXPECT_EQ(proxy.Accepted(), 0);
}

TEST(ApplySocksSettings, WithASocksVersionTheFirstHopIsTheProxy) {
  struct TCase {
    std::uint8_t Type;
    // Types 0 and 1 both open with 4, so this test does not tell SOCKS 4 from 4A.
    char Greeting;  // first byte of each version's first message
  };
  for (const TCase& c : {TCase{0, 4}, TCase{1, 4}, TCase{2, 5}}) {
    SCOPED_TRACE(int{c.Type});
    // Written by the server's handler and read by the test, hence atomic; -1 means that no byte
    // came.
    std::atomic<int> firstByte{-1};
    // Takes the first byte and hangs up: the handshake fails, the client stays unconnected.
    TLoopbackServer proxy([&](TTestSocket& s) {
      const std::string first = s.Recv(1);
      if (!first.empty()) firstByte = static_cast<unsigned char>(first[0]);
    });
    TLoopbackServer target(Echo);
    TProxyTCPClient client;
    TEventCounts counts;
    CountEvents(client, counts);
    client.SetReadTimeout(5000);
    const TSocksParam p = Proxy(c.Type, "127.0.0.1", proxy.Port());
    ApplySocksSettings(client, &p);
    EXPECT_THROW(ConnectTo(client, target.Port()), TNetError);
    // The handler stores the byte before it hangs up, and the hang-up is what makes the connect
    // fail, so the value is in place by now.
    EXPECT_EQ(firstByte, c.Greeting);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(counts.Connected, 0);
    EXPECT_EQ(counts.Disconnected, 0);
    // A failed handshake must not fall back to dialling the target directly.
    EXPECT_EQ(target.Accepted(), 0);
  }
}

TEST(ApplySocksSettings, TypeThreeOpensAnHttpTunnelToTheTarget) {
  const int targetPort = ClosedPort();  // the fake proxy never dials it
  std::mutex mutex;
  std::string request;
  TLoopbackServer proxy([&](TTestSocket& s) {
    const std::string header = s.RecvUntil("\r\n\r\n");
    {
      // The request is stored before the 200 reply goes out, so it is complete once the client's
      // connect returns. The lock is held only for the copy, not while the handler sends or
      // echoes.
      std::lock_guard lock(mutex);
      request = header;
    }
    s.SendAll("HTTP/1.1 200 Connection established\r\n\r\n");
    // From here on the same socket is the tunnel, and the proxy plays the target.
    Echo(s);
  });
  TProxyTCPClient client;
  TEventCounts counts;
  CountEvents(client, counts);
  const TSocksParam p = Proxy(3, "127.0.0.1", proxy.Port());
  ApplySocksSettings(client, &p);
  ConnectTo(client, targetPort);
  EXPECT_EQ(counts.Connected, 1);
  client.WriteAll("through the tunnel");
  EXPECT_EQ(client.ReadExact(18), "through the tunnel");
  const std::string target = "127.0.0.1:" + std::to_string(targetPort);
  std::lock_guard lock(mutex);
  // The whole header is compared, so an added or missing line fails the test. The target stands in
  // both the request line and Host, and the proxy's own port appears in neither.
  EXPECT_EQ(request, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n");
}

}  // namespace
}  // namespace vantrel
