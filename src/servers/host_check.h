#pragma once

// The server response check (uHostCheck): measures how fast each middleware server
// accepts a TCP connection, through the configured proxy, one probe thread per server,
// and picks one of the fastest. Progress goes to the owner as posted messages.
//
// Threads: the interface thread calls every operation of THostRespondCheck. Each probe
// (TScanThread) runs on its own std::thread; the optional watchdog (TTimeThread) on
// another, and it calls Stop.
//
// Lock rules. One mutex, the checker's Lock (lock_), guards:
//  - the host records (Hosts): every field, including State, Tries and the 64-bit
//    Elapsed that probes write. Readers outside the lock only ever get copies
//    (HostAt, FindHost, ChooseFastest return std::optional<THostInfo>). Probes look
//    their record up by Id under the lock each time and hold no reference across an
//    unlock, so AddHost or Clear during a run cannot leave a probe with a dangling one;
//  - FirstIndex, tested and set by whichever probe connects first;
//  - Probes (the registered probes of the current run) and the graveyard of probes no
//    longer registered, and every probe's terminate flag and client pointer;
//  - Stopped, the notify sink (NotifyWnd), the random source, and the Tag of the run.
// Each probe copies Tag and TimeOut when Start creates it, so the owner may change the
// public fields at any time without racing the probes.
// Every message is posted while holding the lock, right after the probe has checked its
// terminate flag under that same lock. So once Start or Stop has set a probe's flag
// (also under the lock), that probe posts nothing more and writes no record. A sink is
// therefore called with the lock held and must never call back into the checker.
//
// Probe ownership. Probes holds std::unique_ptr entries. A probe is registered exactly
// while it has not been told to terminate; ownership moves only under the lock:
//  - a probe that ends on its own moves its entry (which becomes empty) into the
//    graveyard, unless its flag is set: then Start or Stop has already taken it;
//  - Stop sets the flag, aborts the client's socket and takes the entry in one critical
//    section, raising ConnectAbort only then (so no probe counts an aborted connect as a
//    failure and posts on); it joins outside the lock and then releases the probe. A
//    probe ending on its own at the same moment finds its flag set and leaves its entry
//    alone, so it is never released twice;
//  - Start (a second run) sets the flag, aborts the socket and moves the entry into the
//    graveyard without waiting. Start reaps graveyard probes whose thread has finished;
//    the destructor joins all of them. No std::thread is ever destroyed joinable or
//    left running past the checker.
// A probe takes its own client out of its object under the lock as its last act and closes
// it; Stop and Start touch a client only under the lock and while it is still there.
//
// Stop runs on the interface thread or the watchdog's; a second mutex serialises Stop
// with itself, so each Stop returns only when the probes it found have ended. Start and
// the destructor cancel and join the watchdog first.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/message_sink.h"
#include "net/socks_param.h"

namespace vantrel {

class TProxyTCPClient;
class THostRespondCheck;

// Messages posted to the notify sink. WM_HOSTSTATE: LParam the Id of the host whose
// record changed (Tag for the start of a run), WParam the record's state and attempt at
// that moment (HostStateParam; 0 for the start). WM_CHECKSTOPPED: WParam 0, LParam Tag.
// WM_FIRSTHOST: WParam 0, LParam Tag.
inline constexpr unsigned WM_HOSTSTATE = 1324;
inline constexpr unsigned WM_CHECKSTOPPED = 1124;
inline constexpr unsigned WM_FIRSTHOST = 1224;

// State codes: 1, 2, 3 and 5 are stored in host records, 0 and 6 name run events.
namespace host_state {
inline constexpr std::uint16_t Started = 0;
inline constexpr std::uint16_t Untested = 1;
inline constexpr std::uint16_t Testing = 2;
inline constexpr std::uint16_t Connected = 3;
inline constexpr std::uint16_t TimedOut = 5;
inline constexpr std::uint16_t Interrupted = 6;
}  // namespace host_state

// WParam of WM_HOSTSTATE: state in the high 16 bits, attempt in the low 16. Receivers
// that read the record instead see its latest values.
inline constexpr std::intptr_t HostStateParam(std::uint16_t state, std::uint16_t tries) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(state) << 16) | tries);
}
inline constexpr std::uint16_t StateOfParam(std::intptr_t wParam) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(wParam) >> 16);
}
inline constexpr std::uint16_t TriesOfParam(std::intptr_t wParam) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(wParam) & 0xFFFF);
}

struct THostInfo {
  std::int32_t Id = 0;  // the owner's number of the server, unique within a checker
  std::string Host;     // host name or IPv4 address
  std::int32_t Port = 0;
  std::uint16_t State = host_state::Untested;
  std::uint16_t Tries = 0;   // current (or last) attempt, 1 to 3; 0 before the first
  std::int64_t Elapsed = 0;  // milliseconds; the connect time once connected
};

// A position in [0, count) for ChooseFastest; count is at least 1.
using TRandomPick = std::function<std::size_t(std::size_t count)>;

// One of the hosts in state 3 whose Elapsed is at most the best Elapsed plus
// `tolerance`, at the position `pick` chooses among them (fastest first, ties in list
// order); none when no host is connected.
std::optional<THostInfo> ChooseFastestOf(const std::vector<THostInfo>& hosts, std::int32_t tolerance,
                                         const TRandomPick& pick);

// One probe: connects to its host up to three times and records the outcome. Created
// suspended by Start, which registers it and then resumes it.
class TScanThread {
 public:
  TScanThread(THostRespondCheck& check, int hostId, int tag, int timeOutMs);
  ~TScanThread();  // joins a thread that is still running; owners normally joined already
  TScanThread(const TScanThread&) = delete;
  TScanThread& operator=(const TScanThread&) = delete;

  THostRespondCheck& Check() const { return check_; }
  int HostId() const { return hostId_; }
  int Tag() const { return tag_; }

 private:
  friend class THostRespondCheck;

  void Resume();
  void Join();
  void Run();      // thread entry: Execute, then the way out
  void Execute();  // the attempts
  void Finish();   // deregisters (when not terminated) and releases the client
  // Under the checker's lock: tells the probe to stop and breaks its pending connect.
  void TerminateLocked();

  THostRespondCheck& check_;
  int hostId_;
  int tag_;
  int timeOutMs_;
  // Created with the probe; released by the probe's thread under the checker's lock,
  // which is also held wherever another thread touches it.
  std::unique_ptr<TProxyTCPClient> client_;
  bool terminated_ = false;            // guarded by the checker's lock
  std::atomic<bool> finished_{false};  // the thread has done its last access to the checker
  std::thread thread_;
};

// The optional watchdog of a run: sleeps one second at a time until it has slept its
// seconds, then stops the check. Cancelled (and joined) by its destructor.
class TTimeThread {
 public:
  TTimeThread(THostRespondCheck& check, int seconds);
  ~TTimeThread();
  TTimeThread(const TTimeThread&) = delete;
  TTimeThread& operator=(const TTimeThread&) = delete;

  THostRespondCheck& Check() const { return check_; }

 private:
  void Execute();

  THostRespondCheck& check_;
  int seconds_;
  int slept_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  std::thread thread_;  // last: starts once everything above is set
};

class THostRespondCheck {
 public:
  // `net` gives the probes their proxy settings and the abort flag; it outlives this.
  explicit THostRespondCheck(TNetState& net);
  // Stop, join every probe (also those a second Start abandoned), Clear.
  ~THostRespondCheck();
  THostRespondCheck(const THostRespondCheck&) = delete;
  THostRespondCheck& operator=(const THostRespondCheck&) = delete;

  // Set and read on the interface thread. Tag and TimeOut are copied by Start for the run.
  std::string LastError;        // text of the last refused AddHost
  std::int32_t Tolerance = 50;  // milliseconds
  std::int32_t Tag = 0;
  std::int32_t TimeOut = 2;  // seconds for one connection attempt

  // The receiver of the check's messages (not owned; may be null). Once this returns,
  // the previous sink receives nothing more, so its owner may then destroy it.
  void SetNotifyWnd(IMessageSink* sink);
  IMessageSink* NotifyWnd() const;

  void Clear();
  // False, with LastError "该主机信息已经存在", when a host with this Id exists.
  bool AddHost(std::int32_t id, std::string host, std::int32_t port);
  int IndexOfHost(std::int32_t id) const;  // list index or -1
  int HostCount() const;
  // Copies of a record, taken under the lock; none when absent.
  std::optional<THostInfo> FindHost(std::int32_t id) const;
  std::optional<THostInfo> HostAt(int index) const;
  void ResetHosts();

  static std::string StateText(int code);

  bool IsRunning() const;  // probes registered, even if each has ended on its own
  bool Stopped() const;
  int FirstIndex() const;  // list index of the first host that connected this run, or -1

  // Starts a run over the hosts with the Ids 1 to count, abandoning an earlier run's
  // probes without waiting. Always true.
  bool Start(std::uint16_t count, bool withWatchdog);
  // Stops the run and waits for its probes to end; posts WM_CHECKSTOPPED once per run.
  void Stop();

  // A copy of one of the connected hosts whose Elapsed is at most the best plus
  // Tolerance, uniformly at random; none when no host has connected.
  std::optional<THostInfo> ChooseFastest();
  // Replaces the random source (an empty one restores the default generator, which is
  // seeded once when the checker is created).
  void SetRandomPick(TRandomPick pick);

 private:
  friend class TScanThread;

  // All ...Locked members expect lock_ to be held.
  THostInfo* FindLocked(std::int32_t id);
  int IndexOfLocked(std::int32_t id) const;
  void ResetHostsLocked();
  void PostLocked(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) const;
  std::vector<std::unique_ptr<TScanThread>> TakeFinishedLocked();

  TNetState& net_;
  mutable std::mutex lock_;
  std::mutex stopSerial_;  // one Stop at a time (interface thread, watchdog)
  IMessageSink* notifyWnd_ = nullptr;
  std::vector<THostInfo> hosts_;
  int firstIndex_ = -1;
  bool stopped_ = false;
  std::int32_t runTag_ = 0;
  std::vector<std::unique_ptr<TScanThread>> probes_;     // an entry is empty once its probe ended
  std::vector<std::unique_ptr<TScanThread>> graveyard_;  // no longer registered, maybe running
  std::mt19937 random_;
  TRandomPick pick_;
  std::unique_ptr<TTimeThread> watchdog_;  // interface thread only
};

}  // namespace vantrel
