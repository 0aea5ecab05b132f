/*
 * Messages sit in one deque guarded by one mutex, with one condition variable for all waiting
 * threads. Post adds at the back; Pop and Drain take from the front, while WaitUntil and Pending
 * leave the queue as it is.
 */
#include "common/message_sink.h"

namespace vantrel {

void TQueueMessageSink::Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({msg, wParam, lParam});
  }
  // Wakes every waiter, because Pop and WaitUntil share this variable: a single wake-up could go
  // to a WaitUntil whose test still fails.
  posted_.notify_all();
}

std::optional<TPostedMessage> TQueueMessageSink::Pop(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  if (!posted_.wait_for(lock, limit, [this] { return !queue_.empty(); })) return std::nullopt;
  TPostedMessage message = queue_.front();
  queue_.pop_front();
  return message;
}

std::vector<TPostedMessage> TQueueMessageSink::Drain() {
  std::lock_guard lock(mutex_);
  std::vector<TPostedMessage> out(queue_.begin(), queue_.end());
  queue_.clear();
  return out;
}

bool TQueueMessageSink::WaitUntil(const TPendingTest& done, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, limit, [&] { return done(queue_); });
}

std::vector<TPostedMessage> TQueueMessageSink::Pending() const {
  std::lock_guard lock(mutex_);
  return {queue_.begin(), queue_.end()};
}

std::size_t TQueueMessageSink::Size() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace vantrel
