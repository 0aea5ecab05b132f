/*
 * Tests a checker that probes a list of hosts in the background, reports progress as posted
 * messages and picks one of the fastest. The first tests cover the records and the choice without
 * any network; the others run real probes against loopback listeners, refused ports, servers that
 * never answer and scripted proxies. A run goes through AddHost, Start, a wait on the message
 * queue and then Drain, after which messages and records are compared. Waiting leaves the messages
 * queued, so Drain has to come after it. The checker uses the network state and the message sink
 * of the fixture, and both must outlive it.
 */
#include "servers/host_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/message_sink.h"
#include "hanging_server.h"
#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "net_test_support.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Generous: only a hang ever reaches it.
constexpr auto kLimit = std::chrono::milliseconds(60s);

using TAttempt = std::pair<int, int>;  // state and attempt as posted
// A failed attempt posts state 2 twice under its own number, and state 5 closes the series with
// the last number, so three failures make seven messages. A host that connects at once gives {2,
// 1}, {3, 1} instead.
const std::vector<TAttempt> kThreeFailedAttempts = {{2, 1}, {2, 1}, {2, 2}, {2, 2}, {2, 3}, {2, 3}, {5, 3}};

// What one host's WM_HOSTSTATE messages said, in order.
template <typename TMessages>
std::vector<TAttempt> AttemptsOf(const TMessages& messages, int id) {
  std::vector<TAttempt> out;
  for (const TPostedMessage& m : messages) {
    // LParam holds the host Id, while WParam packs state and attempt together, so both helpers are
    // needed to take it apart.
    if (m.Msg == WM_HOSTSTATE && m.LParam == id)
      out.emplace_back(StateOfParam(m.WParam), TriesOfParam(m.WParam));
  }
  return out;
}

template <typename TMessages>
int CountOf(const TMessages& messages, unsigned msg) {
  // Counts over all hosts. Like its neighbours it is a template because the wait conditions pass a
  // deque and drained messages are a vector.
  int n = 0;
  for (const TPostedMessage& m : messages) n += m.Msg == msg ? 1 : 0;
  return n;
}

template <typename TMessages>
bool HasFinalState(const TMessages& messages, int id) {
  // State 2 does not count, however often it was posted, so a host between two attempts is still
  // unfinished.
  for (const auto& [state, tries] : AttemptsOf(messages, id)) {
    if (state == host_state::Connected || state == host_state::TimedOut) return true;
  }
  return false;
}

using nettest::THangingServer;

// Gives each test a fresh checker wired to a message queue. Tests add hosts and start runs
// themselves.
class HostCheckTest : public testing::Test {
 protected:
  void SetUp() override { check_->SetNotifyWnd(&sink_); }
  // Ends the checker while net_ and sink_ still exist. A test may already have reset it, which
  // makes this a no-op.
  void TearDown() override { check_.reset(); }

  // The probes go through a SOCKS 5 proxy on loopback.
  void UseSocks5Proxy(int port) {
    TSocksParam settings;
    settings.UseSocks = true;
    // Selects SOCKS 5, the version whose handshake the scripted proxy test spells out.
    settings.SocksType = 2;
    settings.SocksHost = "127.0.0.1";
    settings.SocksPort = port;
    net_.SetSocksSettings(settings);
  }

  // Waits until each host has posted state 3 or 5; the messages stay queued.
  bool WaitForFinalStates(std::vector<int> ids) {
    // Gives false when kLimit passes first, so callers assert on it. The condition looks through
    // the whole queue again each time, which works because nothing has been drained.
    return sink_.WaitUntil(
        [&](const std::deque<TPostedMessage>& queued) {
          for (int id : ids) {
            if (!HasFinalState(queued, id)) return false;
          }
          return true;
        },
        kLimit);
  }

  TNetState net_;           // outlives the checker
  TQueueMessageSink sink_;  // likewise
  // Declared last, so it is destroyed first, and built from net_, which therefore has to come
  // earlier.
  std::unique_ptr<THostRespondCheck> check_ = std::make_unique<THostRespondCheck>(net_);
};

// ---------------------------------------------------------------- records and texts

TEST(HostCheckRecords, StateTexts) {
  // Codes 4, 7, -1 and 65535 have no text of their own and share the one for an unknown state.
  const std::map<int, std::string> texts = {
      {0, "开始检测"}, {1, "该主机未测试"}, {2, "正在检测"}, {3, "连接成功"},  {4, "未知状态"},
      {5, "连接超时"}, {6, "检测中断"},     {7, "未知状态"}, {-1, "未知状态"}, {65535, "未知状态"},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(THostRespondCheck::StateText(code), text) << code;
}

TEST(HostCheckRecords, AddHostRefusesADuplicateIdAndKeepsTheFirstRecord) {
  TNetState net;
  THostRespondCheck check(net);
  EXPECT_TRUE(check.AddHost(1, "10.1.1.1", 8000));
  EXPECT_FALSE(check.AddHost(1, "10.2.2.2", 9000));
  // The refusal is told through LastError as well as the result; the next successful AddHost
  // empties it again.
  EXPECT_EQ(check.LastError, "该主机信息已经存在");
  ASSERT_EQ(check.HostCount(), 1);
  const auto kept = check.FindHost(1);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Host, "10.1.1.1");
  EXPECT_EQ(kept->Port, 8000);
  EXPECT_EQ(kept->State, host_state::Untested);
  EXPECT_EQ(kept->Tries, 0);
  EXPECT_EQ(kept->Elapsed, 0);

  EXPECT_TRUE(check.AddHost(7, "10.3.3.3", 8001));
  EXPECT_EQ(check.LastError, "");
  // Indexes follow the order of adding, not the Id: host 7 was added second and sits at index 1.
  EXPECT_EQ(check.IndexOfHost(7), 1);
  EXPECT_EQ(check.IndexOfHost(2), -1);
  EXPECT_EQ(check.HostAt(1)->Id, 7);
  EXPECT_FALSE(check.HostAt(2));
  EXPECT_FALSE(check.HostAt(-1));
  EXPECT_FALSE(check.FindHost(2));

  check.Clear();
  EXPECT_EQ(check.HostCount(), 0);
  EXPECT_FALSE(check.ChooseFastest());
}

// ---------------------------------------------------------------- choosing the fastest

THostInfo Record(int id, std::uint16_t state, std::int64_t elapsed) {
  // Sets just what the choice tests vary; the other fields keep their defaults.
  THostInfo h;
  h.Id = id;
  h.State = state;
  h.Elapsed = elapsed;
  return h;
}

TEST(HostCheckChoice, OnlyConnectedHostsWithinTheToleranceAreCandidates) {
  // A failed host with a small Elapsed must not set the best time.
  const std::vector<THostInfo> hosts = {
      Record(1, host_state::Connected, 150), Record(2, host_state::TimedOut, 5),
      Record(3, host_state::Connected, 400), Record(4, host_state::Connected, 120)};
  // The best connected time is 120, so with a tolerance of 50 the bound is 170: hosts 4 and 1
  // qualify and host 3 at 400 does not. Had the failed host's 5 been taken as best, the bound
  // would be 55 and no connected host would fit.
  std::vector<std::size_t> counts;
  std::vector<int> chosen;
  for (std::size_t position = 0; position < 2; ++position) {
    // The picker receives the number of candidates and returns a position among them. Returning 0
    // and then 1 reveals their order.
    const auto h = ChooseFastestOf(hosts, 50, [&](std::size_t count) {
      counts.push_back(count);
      return position;
    });
    ASSERT_TRUE(h);
    chosen.push_back(h->Id);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2}));
  EXPECT_EQ(chosen, (std::vector<int>{4, 1}));  // fastest first
}

TEST(HostCheckChoice, TheToleranceBoundIsInclusive) {
  struct TCase {
    std::int64_t second;
    std::size_t candidates;
  };
  // With a best time of 120 and a tolerance of 50, 170 is still in and 171 is out; an equal 120
  // gives two candidates.
  for (const TCase c : {TCase{170, 2}, TCase{171, 1}, TCase{120, 2}}) {
    const std::vector<THostInfo> hosts = {Record(1, host_state::Connected, 120),
                                          Record(2, host_state::Connected, c.second)};
    std::size_t seen = 0;
    ChooseFastestOf(hosts, 50, [&](std::size_t count) {
      seen = count;
      return std::size_t{0};
    });
    EXPECT_EQ(seen, c.candidates) << c.second;
  }
}

TEST(HostCheckChoice, EqualTimesAreChosenEvenly) {
  const std::vector<THostInfo> hosts = {Record(1, host_state::Connected, 100),
                                        Record(2, host_state::Connected, 400),
                                        Record(3, host_state::Connected, 100)};
  // A fixed seed gives the same draws on each run with the same library, so the counts below do
  // not vary by chance.
  std::mt19937 random(20240611);
  const TRandomPick pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  std::map<int, int> times;
  for (int i = 0; i < 2000; ++i) ++times[ChooseFastestOf(hosts, 50, pick)->Id];
  EXPECT_EQ(times.count(2), 0u);
  // About 1000 choices each are expected. The limit of 850 lies more than six standard deviations
  // lower, yet would catch a choice that favours one host.
  EXPECT_GT(times[1], 850);
  EXPECT_GT(times[3], 850);
}

TEST(HostCheckChoice, NoConnectedHostMeansNone) {
  // Fails the test when called at all: without candidates the picker must not be asked, since no
  // position would be valid.
  const TRandomPick never = [](std::size_t) -> std::size_t {
    ADD_FAILURE() << "nothing to pick from";
    return 0;
  };
  EXPECT_FALSE(ChooseFastestOf({}, 50, never));
  EXPECT_FALSE(ChooseFastestOf({Record(1, host_state::Untested, 0), Record(2, host_state::TimedOut, 2000),
                                Record(3, host_state::Testing, 10)},
                               50, never));
}

// ---------------------------------------------------------------- runs on loopback

TEST_F(HostCheckTest, RefusedPortEndsInStateFiveAfterThreeAttemptsInEveryRun) {
  // Nothing listens on this port, so attempts are refused quickly instead of waiting for the
  // time-out.
  ASSERT_TRUE(check_->AddHost(1, "127.0.0.1", nettest::FreeLoopbackPort()));
  // The second run starts without a Stop in between and must give the full series again, which
  // shows that Start resets state and attempt count.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(check_->Start(1, false));
    ASSERT_TRUE(WaitForFinalStates({1}));
    const auto messages = sink_.Drain();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), (TPostedMessage{WM_HOSTSTATE, 0, 0}));
    EXPECT_EQ(AttemptsOf(messages, 1), kThreeFailedAttempts);
    EXPECT_EQ(CountOf(messages, WM_FIRSTHOST), 0);
    const auto h = check_->FindHost(1);
    EXPECT_EQ(h->State, host_state::TimedOut);
    EXPECT_EQ(h->Tries, 3);
    // -1 stands for no host having connected yet.
    EXPECT_EQ(check_->FirstIndex(), -1);
    EXPECT_FALSE(check_->ChooseFastest());
    // The probe ended on its own; the run counts as running until stopped.
    EXPECT_TRUE(check_->IsRunning());
  }
  check_->Stop();
  // The queue was drained in the loop, so the stop message must be the one thing posted since.
  EXPECT_EQ(sink_.Drain(), (std::vector<TPostedMessage>{{WM_CHECKSTOPPED, 0, 0}}));
  EXPECT_FALSE(check_->IsRunning());
}

TEST_F(HostCheckTest, SilentServerEndsInStateFiveAfterThreeTimeOuts) {
  THangingServer silent;
  // Without a full queue the system would complete the connection by itself, and the host would
  // count as connected.
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  check_->TimeOut = 1;  // three attempts of one second keep the suite quick
  ASSERT_TRUE(check_->AddHost(1, "127.0.0.1", silent.Port()));
  const auto began = std::chrono::steady_clock::now();
  check_->Start(1, false);
  ASSERT_TRUE(WaitForFinalStates({1}));
  const auto took = std::chrono::steady_clock::now() - began;

  EXPECT_EQ(AttemptsOf(sink_.Drain(), 1), kThreeFailedAttempts);
  const auto h = check_->FindHost(1);
  EXPECT_EQ(h->State, host_state::TimedOut);
  // Each attempt waited out its whole time-out; Elapsed is the last attempt's.
  EXPECT_GE(h->Elapsed, 950);
  EXPECT_GE(took, 2900ms);
}

TEST_F(HostCheckTest, ListeningHostsConnectAndTheFirstOneIsAnnouncedOnce) {
  // The test never accepts: the system completes connections into the listener's queue, which is
  // enough for a probe to succeed.
  TTcpListener first(0, 16);
  TTcpListener second(0, 16);
  check_->Tag = 7;
  check_->AddHost(1, "127.0.0.1", nettest::FreeLoopbackPort());
  check_->AddHost(2, "127.0.0.1", first.Port());
  // Given by name, so this probe has to resolve its host as well.
  check_->AddHost(3, "localhost", second.Port());
  check_->Start(3, false);
  ASSERT_TRUE(WaitForFinalStates({1, 2, 3}));
  const auto messages = sink_.Drain();

  ASSERT_FALSE(messages.empty());
  // The opening message carries the checker's Tag in its last field, and so do the first-host and
  // stop messages.
  EXPECT_EQ(messages.front(), (TPostedMessage{WM_HOSTSTATE, 0, 7}));
  EXPECT_EQ(AttemptsOf(messages, 1), kThreeFailedAttempts);
  for (int id : {2, 3}) {
    EXPECT_EQ(AttemptsOf(messages, id), (std::vector<TAttempt>{{2, 1}, {3, 1}})) << id;
    EXPECT_EQ(check_->FindHost(id)->State, host_state::Connected);
  }
  ASSERT_EQ(CountOf(messages, WM_FIRSTHOST), 1);
  // The first host to report a connection is the one announced, right after its report.
  std::size_t connected = 0;
  while (!(messages[connected].Msg == WM_HOSTSTATE && StateOfParam(messages[connected].WParam) == 3))
    ++connected;
  // Guards the look at the following message in case the report was the last one.
  ASSERT_LT(connected + 1, messages.size());
  EXPECT_EQ(messages[connected + 1], (TPostedMessage{WM_FIRSTHOST, 0, 7}));
  // Hosts were added with Ids 1, 2, 3, so the index is the Id less one: host 2 gives index 1.
  EXPECT_EQ(check_->FirstIndex(), messages[connected].LParam - 1);

  check_->Tolerance = 1000000;  // loopback times vary under load; both must qualify
  const auto chosen = check_->ChooseFastest();
  ASSERT_TRUE(chosen);
  EXPECT_NE(chosen->Id, 1);
}

TEST_F(HostCheckTest, TheDefaultGeneratorSpreadsEqualHostsEvenly) {
  TTcpListener first(0, 16);
  TTcpListener second(0, 16);
  check_->AddHost(1, "127.0.0.1", first.Port());
  check_->AddHost(2, "127.0.0.1", second.Port());
  check_->Start(2, false);
  ASSERT_TRUE(WaitForFinalStates({1, 2}));
  check_->Tolerance = 1000000;
  std::map<int, int> times;
  int changes = 0;  // independent fair choices change about every second call
  int last = 0;
  for (int i = 0; i < 2000; ++i) {
    const int id = check_->ChooseFastest()->Id;
    ++times[id];
    // Counts switches between successive choices. Fair draws give about 1000 in 2000 calls, while
    // strict blocks of repeats would give far fewer even with balanced totals.
    changes += i > 0 && id != last ? 1 : 0;
    last = id;
  }
  EXPECT_GT(times[1], 700);
  EXPECT_GT(times[2], 700);
  // Many calls fall within one clock tick: a generator seeded from the clock per call
  // repeats itself through each tick.
  EXPECT_GT(changes, 700);
}

TEST_F(HostCheckTest, RecordsReadDuringARunAreWholeSnapshots) {
  THangingServer silent;
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  TTcpListener listener(0, 16);
  check_->AddHost(1, "127.0.0.1", nettest::FreeLoopbackPort());
  check_->AddHost(2, "127.0.0.1", nettest::FreeLoopbackPort());
  check_->AddHost(3, "127.0.0.1", listener.Port());
  // This host keeps the run busy while the others finish; the wait below leaves it out on purpose.
  check_->AddHost(4, "127.0.0.1", silent.Port());
  check_->Start(4, false);
  const auto finished = [](const std::deque<TPostedMessage>& queued) {
    return HasFinalState(queued, 1) && HasFinalState(queued, 2) && HasFinalState(queued, 3);
  };
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  // What the interface thread does while probes write: every read is a consistent copy.
  while (!sink_.WaitUntil(finished, 1ms) && std::chrono::steady_clock::now() < deadline) {
    // Read by index while the probes are writing. Index i must always give Id i + 1, so a mixed or
    // moved record shows up at once.
    for (int i = 0; i < 4; ++i) {
      const auto h = check_->HostAt(i);
      ASSERT_TRUE(h);
      EXPECT_EQ(h->Id, i + 1);
      EXPECT_LE(h->Tries, 3);
      // These states are reached only within an attempt, so one of them together with an attempt
      // count of 0 would mean a half-written record.
      if (h->State == host_state::Testing || h->State == host_state::Connected ||
          h->State == host_state::TimedOut) {
        EXPECT_GE(h->Tries, 1) << h->Id;
      }
      EXPECT_GE(h->Elapsed, 0);
    }
    // Host 3 is the only one with a working listener. Before it connects there is no choice, and
    // afterwards no other is possible.
    if (const auto chosen = check_->ChooseFastest()) {
      EXPECT_EQ(chosen->Id, 3);
    }
    // Goes from -1 to index 2 once host 3 connects.
    const int first = check_->FirstIndex();
    EXPECT_TRUE(first == -1 || first == 2) << first;
    EXPECT_TRUE(check_->IsRunning());
  }
  EXPECT_EQ(check_->FirstIndex(), 2);
  check_->Stop();
}

TEST_F(HostCheckTest, StopRightAfterStartPostsOneStopMessageAndASecondStopNothing) {
  check_->Stop();  // nothing running
  EXPECT_EQ(sink_.Size(), 0u);

  THangingServer silent;
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  check_->Tag = 3;
  check_->AddHost(1, "127.0.0.1", silent.Port());
  check_->AddHost(2, "127.0.0.1", silent.Port());
  check_->Start(2, false);
  check_->Stop();
  // Stop has waited for the probes: everything they posted is queued already.
  const auto messages = sink_.Drain();
  EXPECT_EQ(CountOf(messages, WM_CHECKSTOPPED), 1);
  EXPECT_EQ(messages.back(), (TPostedMessage{WM_CHECKSTOPPED, 0, 3}));
  for (int id : {1, 2}) {
    // A stopped probe ends without a verdict: neither success nor time-out may be reported for it.
    for (const auto& [state, tries] : AttemptsOf(messages, id)) EXPECT_EQ(state, host_state::Testing);
  }
  EXPECT_FALSE(check_->IsRunning());
  EXPECT_TRUE(check_->Stopped());
  // Stop leaves the abort flag set, and a second Stop neither clears it nor posts again.
  EXPECT_TRUE(net_.ConnectAbort.load());

  check_->Stop();
  EXPECT_EQ(sink_.Size(), 0u);
  EXPECT_TRUE(net_.ConnectAbort.load());
}

TEST_F(HostCheckTest, ASecondStartResetsTheHostsAndSilencesTheAbandonedProbes) {
  THangingServer silent;
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  check_->AddHost(1, "127.0.0.1", silent.Port());
  check_->AddHost(2, "127.0.0.1", silent.Port());
  check_->Start(2, false);
  // Makes sure both probes are under way before they are abandoned; otherwise the test might pass
  // without anything to silence.
  ASSERT_TRUE(sink_.WaitUntil(
      [](const std::deque<TPostedMessage>& queued) {
        return !AttemptsOf(queued, 1).empty() && !AttemptsOf(queued, 2).empty();
      },
      kLimit));

  // A run over no host: nothing new touches the records, so the reset stays visible.
  check_->Start(0, false);
  for (int id : {1, 2}) {
    const auto h = check_->FindHost(id);
    EXPECT_EQ(h->State, host_state::Untested) << id;
    EXPECT_EQ(h->Tries, 0) << id;
    EXPECT_EQ(h->Elapsed, 0) << id;
  }
  EXPECT_EQ(check_->FirstIndex(), -1);
  // Posted after the second Start as a boundary in the queue. Anything an abandoned probe still
  // posts would land behind it, and the marker would no longer be last.
  constexpr unsigned kMarker = 0x7FFF;
  sink_.Post(kMarker, 0, 0);
  check_.reset();  // waits for the abandoned probes too

  const auto messages = sink_.Drain();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().Msg, kMarker) << "an abandoned probe posted after the second start";
  std::vector<TPostedMessage> starts;
  for (const auto& m : messages) {
    if (m.Msg == WM_HOSTSTATE && m.LParam == 0) starts.push_back(m);
  }
  // One opening message for each of the two Start calls, including the one over no host.
  EXPECT_EQ(starts.size(), 2u);
}

TEST_F(HostCheckTest, AProbeWithoutAHostPostsNothing) {
  TTcpListener listener(0, 16);
  check_->AddHost(1, "127.0.0.1", listener.Port());
  check_->AddHost(5, "127.0.0.1", listener.Port());  // outside the Ids 1..2 of the run
  // The run covers Ids 1 to 2. Id 2 has no record and Id 5 lies beyond the range, so neither may
  // produce a message.
  check_->Start(2, false);
  ASSERT_TRUE(WaitForFinalStates({1}));
  check_->Stop();
  // Taken before the checker goes away, so the record can be compared after the reset.
  const auto unprobed = check_->FindHost(5);
  check_.reset();
  const auto messages = sink_.Drain();
  EXPECT_TRUE(AttemptsOf(messages, 2).empty());
  EXPECT_TRUE(AttemptsOf(messages, 5).empty());
  EXPECT_EQ(unprobed->State, host_state::Untested);
  EXPECT_EQ(unprobed->Tries, 0);
}

TEST_F(HostCheckTest, ProbesConnectThroughTheConfiguredProxy) {
  // The target name exists only for the proxy: a direct connect could not resolve it.
  nettest::TScriptedProxyServer proxy(
      {
          {"\x05\x01\x00"s, "\x05\x00"s},
          {"\x05\x01\x00\x03\x0Bmw.internal\x30\x39"s, "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00"s},
      },
      false, false);
  UseSocks5Proxy(proxy.Port());

  // Matches the scripted request: the name has 11 characters, sent as length 0x0B, and port 12345
  // is 0x3039, high byte first. The proxy is told the name rather than an address.
  check_->AddHost(1, "mw.internal", 12345);
  check_->Start(1, false);
  ASSERT_TRUE(WaitForFinalStates({1}));
  EXPECT_EQ(AttemptsOf(sink_.Drain(), 1), (std::vector<TAttempt>{{2, 1}, {3, 1}}));
  // The proxy runs beside the test, so its script has to be finished before the received bytes are
  // compared.
  ASSERT_TRUE(proxy.WaitIdle());
  EXPECT_EQ(proxy.Received(), proxy.Expected());
}

TEST_F(HostCheckTest, ProbesThroughASilentProxyEndInStateFiveAfterThreeTimeOuts) {
  // The proxy takes every connection and never answers its handshake.
  nettest::TSilentServer proxy;
  // A working target: if a probe bypassed the proxy it would connect, and the expected failures
  // would not appear.
  TTcpListener target(0, 16);
  UseSocks5Proxy(proxy.Port());

  ASSERT_TRUE(check_->AddHost(1, "127.0.0.1", target.Port()));
  const auto began = std::chrono::steady_clock::now();
  check_->Start(1, false);  // the default time-out: three attempts of two seconds
  ASSERT_TRUE(WaitForFinalStates({1}));
  // Three attempts of two seconds take about six. The silent proxy gives up after 20 seconds, so a
  // probe freed only by that would break this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);

  EXPECT_EQ(AttemptsOf(sink_.Drain(), 1), kThreeFailedAttempts);
  const auto h = check_->FindHost(1);
  EXPECT_EQ(h->State, host_state::TimedOut);
  EXPECT_EQ(h->Tries, 3);
  EXPECT_GE(proxy.Accepted(), 1);
}

TEST_F(HostCheckTest, AStoppedCheckLeavesOtherClientsConnecting) {
  THangingServer silent;
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  TTcpListener listener(0, 16);
  check_->AddHost(1, "127.0.0.1", silent.Port());
  check_->Start(1, false);
  check_->Stop();
  // The flag must still be set at this point, or the connection below would prove nothing.
  ASSERT_TRUE(net_.ConnectAbort.load());

  TProxyTCPClient client;  // as the shared client: does not watch the abort flag
  client.SetHost("127.0.0.1");
  client.SetPort(listener.Port());
  EXPECT_NO_THROW(client.Connect(2000));
  EXPECT_TRUE(client.Connected());
}

TEST_F(HostCheckTest, TheWatchdogStopsARunThatOutlastsIt) {
  THangingServer silent;
  ASSERT_TRUE(silent.Full()) << "the accept queue never filled";
  check_->Tag = 9;
  check_->AddHost(1, "127.0.0.1", silent.Port());
  // Default TimeOut 2: the watchdog stops after 3 s, the probe would give up after 6 s.
  check_->Start(1, true);
  ASSERT_TRUE(sink_.WaitUntil(
      [](const std::deque<TPostedMessage>& queued) { return CountOf(queued, WM_CHECKSTOPPED) > 0; }, kLimit));
  const auto messages = sink_.Drain();
  EXPECT_EQ(messages.back(), (TPostedMessage{WM_CHECKSTOPPED, 0, 9}));
  // The stop came while the probe was still trying, so the host has no result.
  EXPECT_FALSE(HasFinalState(messages, 1));
  EXPECT_TRUE(check_->Stopped());
  EXPECT_FALSE(check_->IsRunning());
  // The watchdog has already stopped the run, so an explicit Stop must not post a second message.
  check_->Stop();
  EXPECT_EQ(sink_.Size(), 0u);
}

}  // namespace
}  // namespace vantrel
