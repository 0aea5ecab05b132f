#pragma once

// OLE and COM for the length of one opening call, on the calling thread. Started here
// rather than at load, where the loader lock forbids it. A thread that already runs
// another apartment keeps it; only what this scope started is released.

namespace vantrel {

class TComScope {
 public:
  TComScope();
  ~TComScope();
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

  bool OleStarted() const { return oleStarted_; }
  bool ComStarted() const { return comStarted_; }

 private:
  bool oleStarted_ = false;
  bool comStarted_ = false;
};

}  // namespace vantrel
