#pragma once

// An exclusive lock over the edits of one file, held across a read-modify-write, so that
// two programs (or two threads) saving the same file at once each read what the other
// wrote instead of writing over it. It leaves nothing on disk: natively it locks the
// file's folder (flock), on Windows it is a mutex named after the file's full path,
// which every program of the session sees.

#include <cstdint>
#include <string>

namespace vantrel {

class TFileEditLock {
 public:
  // Waits until no other holder of the lock for `path` is left. Throws FileError when
  // the lock cannot be had at all.
  explicit TFileEditLock(const std::string& path);
  ~TFileEditLock();
  TFileEditLock(const TFileEditLock&) = delete;
  TFileEditLock& operator=(const TFileEditLock&) = delete;

 private:
  std::intptr_t handle_ = -1;  // the folder's descriptor, or the mutex's handle
};

}  // namespace vantrel
