#pragma once

// The end of work that runs on another thread while the interface thread waits for it
// (IBackend::ModalWait): the worker sets it, and the wait, woken, returns.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vantrel {

class TWaitSignal {
 public:
  // Any thread: the work has ended. Wakes the wait (and calls the waker, outside the lock).
  void Set();
  bool IsSet() const;
  // Blocks until set, or at most `timeout`; true when set.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  void Wait() const;
  // Called by Set on the setting thread: the Win32 backend signals the event its message
  // loop waits on. Set it before the work starts.
  void SetWaker(std::function<void()> waker);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
  std::function<void()> waker_;
};

}  // namespace vantrel
