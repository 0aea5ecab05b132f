#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/secure_random.h"
#include "common/temp_file.h"

namespace vantrel {
namespace {

// Owns one descriptor and closes it at most once. Call Close to learn whether closing failed; the
// destructor discards that result.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int Get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    // Reset even when close fails, so the destructor cannot close a number that another open has
    // since been given.
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data: if 4 of 10 bytes went out, the loop continues with the
    // other 6.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

constexpr std::int64_t kNanosPerSecond = 1000000000;
// Writes less than this ago may still share their time value with a later one.
constexpr std::int64_t kSettleNanos = 2 * kNanosPerSecond;

std::int64_t Nanos(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * kNanosPerSecond + t.tv_nsec;
}

TFileStamp StampOf(const struct stat& info) {
  TFileStamp stamp;
  stamp.Size = static_cast<std::uint64_t>(info.st_size);
  stamp.Written = Nanos(info.st_mtim);
  stamp.Changed = Nanos(info.st_ctim);
  stamp.Volume = static_cast<std::uint64_t>(info.st_dev);
  stamp.Identity = static_cast<std::uint64_t>(info.st_ino);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t latest = std::max(stamp.Written, stamp.Changed);
  stamp.Settled = Nanos(now) - latest > kSettleNanos;
  return stamp;
}

}  // namespace

std::optional<TFileStamp> FileStampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return StampOf(info);
}

std::optional<TStampedBytes> ReadWholeFileStamped(const std::string& path) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) return std::nullopt;
  struct stat info {};
  // Only a regular file has an end: a device such as /dev/zero would be read until
  // memory runs out.
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  TStampedBytes out;
  out.Stamp = StampOf(info);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    out.Bytes.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryLevel(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // mkdir also fails when the directory already exists, which counts as success; a plain file of
  // that name or a missing parent gives false.
  return DirectoryExists(path);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Only a regular file has an end: a link to a device such as /dev/zero would be read
  // until memory runs out.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  // An empty file sets the fail bit on buf, not on in, so it comes back as an empty string and not
  // as nullopt.
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
  // A rename would replace a file marked read-only (and give it the default mode) where
  // Windows refuses: the file keeps its content and its mode instead. The mode bits are
  // asked, not access(): that answers yes to root for every file.
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (exists && (existing.st_mode & 0222) == 0) throw FileError(path + " 是只读文件，未能写入");
  // A name nobody can guess, created only where nothing exists (O_EXCL also refuses a
  // link): a file or link planted beside `path` is never opened, truncated or renamed.
  std::string tmp;
  int created = -1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    tmp = path + ".tmp" + SecureRandomHex(16);
    created = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (created >= 0 || errno != EEXIST) break;
  }
  {
    Fd fd(created);
    if (fd.Get() < 0) throw FileError("cannot create " + tmp + ": " + std::strerror(errno));
    if (exists) ::fchmod(fd.Get(), existing.st_mode & 07777);
    const bool ok = WriteAll(fd.Get(), data) && ::fsync(fd.Get()) == 0;
    const int err = errno;
    if (!fd.Close() || !ok) {
      ::unlink(tmp.c_str());
      throw FileError("cannot write " + tmp + ": " + std::strerror(err));
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    throw FileError("cannot replace " + path + ": " + std::strerror(err));
  }
  // Make the rename itself durable.
  const std::string dir = DirectoryOf(path);
  Fd dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Get() >= 0) ::fsync(dirFd.Get());
}

bool AppendToFile(const std::string& path, std::string_view data) {
  // O_APPEND moves to the current end of the file before each write, so text added by other
  // writers is not overwritten.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (fd.Get() < 0) return false;
  const bool ok = WriteAll(fd.Get(), data);
  return fd.Close() && ok;
}

bool AppendToFileDurably(const std::string& path, std::string_view data) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (fd.Get() < 0) return false;
  const bool ok = WriteAll(fd.Get(), data) && ::fsync(fd.Get()) == 0;
  return fd.Close() && ok;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string ExecutablePath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink adds no terminator and returns the length, so the buffer is cut to it.
  buf.resize(static_cast<size_t>(n));
  return buf;
}

namespace {

std::string TempFolderPath() {
  const char* dir = std::getenv("TMPDIR");
  // An unset and an empty TMPDIR both fall back to /tmp. The next line makes "/var/tmp" into
  // "/var/tmp/", so a name can be appended directly.
  std::string folder = dir && *dir ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string CreateTempFileWith(std::string_view prefix, std::string_view suffix, std::string_view data) {
  // mkostemps fills the X's from the system's random source and creates the file
  // with O_EXCL and mode 0600.
  std::string pattern = TempFolderPath();
  pattern += prefix;
  pattern += "XXXXXX";
  pattern += suffix;
  // mkostemps writes the chosen name over the X's, so it needs a writable, terminated copy;
  // pattern stays intact for the error message.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The suffix length tells mkostemps where the X's end: 4 for ".csv".
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) throw FileError("cannot create a file like " + pattern + ": " + std::strerror(errno));
  const std::string path(name.data());
  bool ok = true;
  while (ok && !data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) data.remove_prefix(static_cast<size_t>(n));
  }
  int err = ok ? 0 : errno;
  // A close error counts only when the writes succeeded, so the first error is the one reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(path.c_str());
    throw FileError("cannot write " + path + ": " + std::strerror(err));
  }
  // On success the file stays on disk, closed, and its removal is left to the caller.
  return path;
}

}  // namespace vantrel
