#pragma once

// Where background threads report to the interface. A message is posted, never sent:
// Post queues it and returns at once, so a worker never waits for its receiver. The
// Win32 backend realises the interface with PostMessage to a window; the queue below
// serves the tests and the command-line client.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrel {

class IMessageSink {
 public:
  virtual ~IMessageSink() = default;
  // Any thread. Must not block on the receiver and must not call back into the sender:
  // senders may post while holding their own locks.
  virtual void Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

struct TPostedMessage {
  unsigned Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  bool operator==(const TPostedMessage&) const = default;
};

// A thread-safe FIFO of posted messages, read by one or more consumers.
class TQueueMessageSink final : public IMessageSink {
 public:
  using TPendingTest = std::function<bool(const std::deque<TPostedMessage>&)>;

  void Post(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) override;

  // The oldest message, waiting up to `limit` for one to arrive; none when none came.
  std::optional<TPostedMessage> Pop(std::chrono::milliseconds limit);
  // Everything queued now, oldest first; the queue is left empty.
  std::vector<TPostedMessage> Drain();
  // Waits until `done` holds for the queued messages (oldest first, left in the queue)
  // or `limit` has passed; returns its last verdict. `done` runs under the queue's lock
  // and must not post.
  bool WaitUntil(const TPendingTest& done, std::chrono::milliseconds limit);
  // A copy of what is queued, oldest first.
  std::vector<TPostedMessage> Pending() const;
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<TPostedMessage> queue_;
};

}  // namespace vantrel
