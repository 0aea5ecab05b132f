#include "servers/host_check.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>

#include "common/clock.h"
#include "common/local_log.h"
#include "net/proxy_tcp_client.h"
#include "net/socks_param.h"

namespace vantrel {
namespace {

constexpr int AttemptsPerHost = 3;

std::int64_t Since(std::uint64_t start) { return static_cast<std::int64_t>(TickCountMs() - start); }

}  // namespace

// ---------------------------------------------------------------- TScanThread

TScanThread::TScanThread(THostRespondCheck& check, int hostId, int tag, int timeOutMs)
    : check_(check),
      hostId_(hostId),
      tag_(tag),
      timeOutMs_(timeOutMs),
      client_(std::make_unique<TProxyTCPClient>()) {
  // Stop and a new Start cut the probes' connects short; the shared client never is.
  client_->SetWatchConnectAbort(&check.net_.ConnectAbort);
}

TScanThread::~TScanThread() { Join(); }

void TScanThread::Resume() {
  thread_ = std::thread([this] { Run(); });
}

void TScanThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TScanThread::TerminateLocked() {
  terminated_ = true;
  if (client_) client_->AbortSocket();
}

void TScanThread::Run() {
  try {
    Execute();
  } catch (const std::exception& e) {
    WriteLog(std::string("uHostCheck ->  TScanThread.Execute -> ") + e.what());
  } catch (...) {
    WriteLog("uHostCheck ->  TScanThread.Execute -> unknown error");
  }
  try {
    Finish();
  } catch (...) {
    // Finish only moves pointers and closes a socket; nothing to report.
  }
  finished_ = true;
}

void TScanThread::Finish() {
  std::unique_ptr<TProxyTCPClient> client;
  {
    std::lock_guard lock(check_.lock_);
    if (!terminated_) {
      // Still registered: nobody else owns this probe, so it deregisters itself and
      // waits in the graveyard to be joined.
      auto& probes = check_.probes_;
      const auto entry =
          std::find_if(probes.begin(), probes.end(), [this](const auto& p) { return p.get() == this; });
      if (entry != probes.end()) check_.graveyard_.push_back(std::move(*entry));
    }
    client = std::move(client_);
  }
  // Destroyed outside the lock: closing a socket need not hold up the other probes.
}

void TScanThread::Execute() {
  THostRespondCheck& check = check_;
  {
    std::lock_guard lock(check.lock_);
    if (check.IndexOfLocked(hostId_) < 0) return;
  }
  std::uint64_t start = TickCountMs();
  int tries = 0;
  for (;;) {
    std::string host;
    int port = 0;
    // The attempt's time-out runs from the moment it is said to begin, so that its end is
    // told TimeOut after "testing" however long the probe waits for a processor meanwhile.
    std::chrono::steady_clock::time_point attemptStart;
    {
      std::lock_guard lock(check.lock_);
      if (terminated_) return;
      THostInfo* h = check.FindLocked(hostId_);
      if (h == nullptr) return;
      h->State = host_state::Testing;
      h->Tries = static_cast<std::uint16_t>(tries + 1);
      h->Elapsed = Since(start);  // the first time since the probe began, then the last attempt
      host = h->Host;
      port = h->Port;
      attemptStart = std::chrono::steady_clock::now();
      check.PostLocked(WM_HOSTSTATE, HostStateParam(h->State, h->Tries), h->Id);
    }

    if (client_->Connected()) client_->Disconnect();
    client_->SetHost(host);
    client_->SetPort(port);
    start = TickCountMs();
    bool failed = false;
    try {
      const TSocksParam settings = check.net_.SocksSettings();
      ApplySocksSettings(*client_, &settings);
      client_->SetTls(check.net_.TlsSettings());
      // What is left of it, in whole milliseconds rounded down: the end comes no later.
      const auto spent =
          std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - attemptStart);
      client_->Connect(std::max<int>(1, timeOutMs_ - static_cast<int>(spent.count())));
    } catch (const std::exception&) {
      // Refusals and time-outs only drive the state machine.
      failed = true;
    }

    std::lock_guard lock(check.lock_);
    if (terminated_) return;
    THostInfo* h = check.FindLocked(hostId_);
    if (h == nullptr) return;
    if (failed) check.PostLocked(WM_HOSTSTATE, HostStateParam(h->State, h->Tries), h->Id);
    if (client_->Connected()) {
      h->State = host_state::Connected;
      h->Elapsed = Since(start);
      check.PostLocked(WM_HOSTSTATE, HostStateParam(h->State, h->Tries), h->Id);
      if (check.firstIndex_ == -1) {
        check.firstIndex_ = check.IndexOfLocked(hostId_);
        check.PostLocked(WM_FIRSTHOST, 0, tag_);
      }
      return;
    }
    h->State = host_state::Untested;
    if (++tries == AttemptsPerHost) {
      h->State = host_state::TimedOut;
      h->Elapsed = Since(start);
      check.PostLocked(WM_HOSTSTATE, HostStateParam(h->State, h->Tries), h->Id);
      return;
    }
  }
}

// ---------------------------------------------------------------- TTimeThread

TTimeThread::TTimeThread(THostRespondCheck& check, int seconds)
    : check_(check), seconds_(seconds), thread_([this] { Execute(); }) {}

TTimeThread::~TTimeThread() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TTimeThread::Execute() {
  try {
    {
      std::unique_lock lock(mutex_);
      while (slept_ < seconds_) {
        if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return cancelled_; })) return;
        ++slept_;
      }
    }
    check_.Stop();
  } catch (const std::exception& e) {
    WriteLog(std::string("uHostCheck ->  TTimeThread.Execute -> ") + e.what());
  } catch (...) {
    WriteLog("uHostCheck ->  TTimeThread.Execute -> unknown error");
  }
}

// ---------------------------------------------------------------- THostRespondCheck

THostRespondCheck::THostRespondCheck(TNetState& net)
    : net_(net), random_(static_cast<std::mt19937::result_type>(std::random_device{}() ^ TickCountMs())) {}

THostRespondCheck::~THostRespondCheck() {
  try {
    watchdog_.reset();
    Stop();
    std::vector<std::unique_ptr<TScanThread>> rest;
    {
      std::lock_guard lock(lock_);
      // Abandoned probes are flagged already; those that ended on their own are past
      // their last post. Stop has set ConnectAbort, so no connect of theirs lingers.
      for (auto& probe : graveyard_) probe->TerminateLocked();
      rest = std::move(graveyard_);
    }
    for (auto& probe : rest) probe->Join();
  } catch (...) {
    // A destructor must not throw; joining cannot fail for a joinable thread of ours.
  }
  Clear();
}

void THostRespondCheck::SetNotifyWnd(IMessageSink* sink) {
  std::lock_guard lock(lock_);
  notifyWnd_ = sink;
}

IMessageSink* THostRespondCheck::NotifyWnd() const {
  std::lock_guard lock(lock_);
  return notifyWnd_;
}

void THostRespondCheck::PostLocked(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) const {
  if (notifyWnd_ != nullptr) notifyWnd_->Post(msg, wParam, lParam);
}

void THostRespondCheck::Clear() {
  std::lock_guard lock(lock_);
  hosts_.clear();
}

bool THostRespondCheck::AddHost(std::int32_t id, std::string host, std::int32_t port) {
  {
    std::lock_guard lock(lock_);
    if (IndexOfLocked(id) < 0) {
      THostInfo info;
      info.Id = id;
      info.Host = std::move(host);
      info.Port = port;
      hosts_.push_back(std::move(info));
      LastError.clear();
      return true;
    }
  }
  LastError = "该主机信息已经存在";
  return false;
}

int THostRespondCheck::IndexOfLocked(std::int32_t id) const {
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    if (hosts_[i].Id == id) return static_cast<int>(i);
  }
  return -1;
}

THostInfo* THostRespondCheck::FindLocked(std::int32_t id) {
  const int index = IndexOfLocked(id);
  return index < 0 ? nullptr : &hosts_[static_cast<std::size_t>(index)];
}

int THostRespondCheck::IndexOfHost(std::int32_t id) const {
  std::lock_guard lock(lock_);
  return IndexOfLocked(id);
}

int THostRespondCheck::HostCount() const {
  std::lock_guard lock(lock_);
  return static_cast<int>(hosts_.size());
}

std::optional<THostInfo> THostRespondCheck::FindHost(std::int32_t id) const {
  std::lock_guard lock(lock_);
  const int index = IndexOfLocked(id);
  if (index < 0) return std::nullopt;
  return hosts_[static_cast<std::size_t>(index)];
}

std::optional<THostInfo> THostRespondCheck::HostAt(int index) const {
  std::lock_guard lock(lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= hosts_.size()) return std::nullopt;
  return hosts_[static_cast<std::size_t>(index)];
}

void THostRespondCheck::ResetHostsLocked() {
  for (THostInfo& h : hosts_) {
    h.Tries = 0;
    h.Elapsed = 0;
    h.State = host_state::Untested;
  }
}

void THostRespondCheck::ResetHosts() {
  std::lock_guard lock(lock_);
  ResetHostsLocked();
}

std::string THostRespondCheck::StateText(int code) {
  switch (code) {
    case host_state::Started:
      return "开始检测";
    case host_state::Untested:
      return "该主机未测试";
    case host_state::Testing:
      return "正在检测";
    case host_state::Connected:
      return "连接成功";
    case host_state::TimedOut:
      return "连接超时";
    case host_state::Interrupted:
      return "检测中断";
    default:
      return "未知状态";
  }
}

bool THostRespondCheck::IsRunning() const {
  std::lock_guard lock(lock_);
  return !probes_.empty();
}

bool THostRespondCheck::Stopped() const {
  std::lock_guard lock(lock_);
  return stopped_;
}

int THostRespondCheck::FirstIndex() const {
  std::lock_guard lock(lock_);
  return firstIndex_;
}

std::vector<std::unique_ptr<TScanThread>> THostRespondCheck::TakeFinishedLocked() {
  std::vector<std::unique_ptr<TScanThread>> finished;
  auto done = std::stable_partition(graveyard_.begin(), graveyard_.end(),
                                    [](const auto& probe) { return !probe->finished_.load(); });
  std::move(done, graveyard_.end(), std::back_inserter(finished));
  graveyard_.erase(done, graveyard_.end());
  return finished;
}

bool THostRespondCheck::Start(std::uint16_t count, bool withWatchdog) {
  // The previous run's watchdog must not stop this one.
  watchdog_.reset();
  std::vector<std::unique_ptr<TScanThread>> finished;
  {
    std::lock_guard lock(lock_);
    stopped_ = false;
    for (auto& probe : probes_) {
      if (!probe) continue;
      probe->TerminateLocked();
      graveyard_.push_back(std::move(probe));
    }
    probes_.clear();
    finished = TakeFinishedLocked();

    runTag_ = Tag;
    PostLocked(WM_HOSTSTATE, 0, Tag);
    firstIndex_ = -1;
    ResetHostsLocked();
    net_.ConnectAbort = false;

    for (int id = 1; id <= count; ++id) {
      probes_.push_back(std::make_unique<TScanThread>(*this, id, Tag, TimeOut * 1000));
    }
    // The probes start now but wait for the lock until this run is fully set up.
    for (auto& probe : probes_) probe->Resume();
  }
  finished.clear();  // joins threads that have already returned
  if (withWatchdog) watchdog_ = std::make_unique<TTimeThread>(*this, TimeOut + 1);
  return true;
}

void THostRespondCheck::Stop() {
  std::lock_guard serial(stopSerial_);
  bool stopping = false;
  std::vector<std::unique_ptr<TScanThread>> taken;
  {
    std::lock_guard lock(lock_);
    if (!probes_.empty() && !stopped_) {
      stopping = true;
      stopped_ = true;
      for (auto& probe : probes_) {
        if (!probe) continue;  // ended on its own, already in the graveyard
        probe->TerminateLocked();
        taken.push_back(std::move(probe));
      }
      probes_.clear();
    }
    // Raised only once the probes are flagged: a connect it cuts short must not count
    // as a failed attempt of a probe that then goes on posting.
    net_.ConnectAbort = true;
  }
  if (!stopping) return;
  // The probes need the lock to end, so they are joined outside it.
  for (auto& probe : taken) probe->Join();
  taken.clear();
  std::lock_guard lock(lock_);
  PostLocked(WM_CHECKSTOPPED, 0, runTag_);
}

void THostRespondCheck::SetRandomPick(TRandomPick pick) {
  std::lock_guard lock(lock_);
  pick_ = std::move(pick);
}

std::optional<THostInfo> ChooseFastestOf(const std::vector<THostInfo>& hosts, std::int32_t tolerance,
                                         const TRandomPick& pick) {
  std::vector<const THostInfo*> connected;
  for (const THostInfo& h : hosts) {
    if (h.State == host_state::Connected) connected.push_back(&h);
  }
  if (connected.empty()) return std::nullopt;
  std::stable_sort(connected.begin(), connected.end(),
                   [](const THostInfo* a, const THostInfo* b) { return a->Elapsed < b->Elapsed; });
  const std::int64_t limit = connected.front()->Elapsed + tolerance;
  const auto end = std::find_if(connected.begin(), connected.end(),
                                [limit](const THostInfo* h) { return h->Elapsed > limit; });
  connected.erase(end, connected.end());
  return *connected.at(pick(connected.size()));
}

std::optional<THostInfo> THostRespondCheck::ChooseFastest() {
  std::lock_guard lock(lock_);
  if (pick_) return ChooseFastestOf(hosts_, Tolerance, pick_);
  // One generator for the checker's life: seeding it again from the clock on every call
  // would hand out the same position to every call within one clock tick.
  return ChooseFastestOf(hosts_, Tolerance, [this](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  });
}

}  // namespace vantrel
