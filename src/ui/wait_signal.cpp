#include "ui/wait_signal.h"

#include <utility>

namespace vantrel {

void TWaitSignal::Set() {
  std::function<void()> waker;
  {
    std::lock_guard lock(mutex_);
    set_ = true;
    waker = waker_;
  }
  changed_.notify_all();
  if (waker) waker();
}

bool TWaitSignal::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool TWaitSignal::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return set_; });
}

void TWaitSignal::Wait() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return set_; });
}

void TWaitSignal::SetWaker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

}  // namespace vantrel
