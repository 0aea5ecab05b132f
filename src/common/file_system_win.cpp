#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/secure_random.h"
#include "common/temp_file.h"
#include "common/wide_text.h"

namespace vantrel {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // Clears h_ even when CloseHandle fails, so the destructor never closes the same handle twice; a
  // repeated call returns true.
  bool Close() {
    if (!Valid()) return true;
    const BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    // WriteFile takes a 32-bit length, so larger data goes out in pieces of 1 GiB: 2.5 GiB takes
    // two full pieces and one of half that size.
    const DWORD chunk = data.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!WriteFile(h, data.data(), chunk, &written, nullptr)) return false;
    data.remove_prefix(written);
  }
  return true;
}

// Call it straight after the failing call, since a later API call can overwrite the thread's last
// error.
std::string LastErrorText() { return "error " + std::to_string(GetLastError()); }

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attr = GetFileAttributesW(WidenUtf8(path).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  const DWORD attr = GetFileAttributesW(WidenUtf8(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
  // test a missing path would pass as a directory.
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDirectoryLevel(const std::string& path) {
  if (CreateDirectoryW(WidenUtf8(path).c_str(), nullptr)) return true;
  // A directory that is already there counts as success, also when another process made it first;
  // a missing parent gives false.
  return DirectoryExists(path);
}

namespace {

std::int64_t Ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// Writes less than this ago (100 ns units) may still share their time value with a later one.
constexpr std::int64_t kSettleTicks = 2LL * 10000000LL;

std::optional<TFileStamp> StampOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  TFileStamp stamp;
  stamp.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.Written = Ticks(info.ftLastWriteTime);
  stamp.Changed = Ticks(info.ftCreationTime);  // a file put in place by a rename has its own
  stamp.Volume = info.dwVolumeSerialNumber;
  stamp.Identity = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  stamp.Settled = Ticks(now) - std::max(stamp.Written, stamp.Changed) > kSettleTicks;
  return stamp;
}

}  // namespace

std::optional<TFileStamp> FileStampOf(const std::string& path) {
  // No access asked: the file's content is not opened, only its information.
  Handle h(CreateFileW(WidenUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return std::nullopt;
  return StampOfHandle(h.Get());
}

std::optional<TStampedBytes> ReadWholeFileStamped(const std::string& path) {
  Handle h(CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return std::nullopt;
  auto stamp = StampOfHandle(h.Get());
  if (!stamp) return std::nullopt;
  TStampedBytes out;
  out.Stamp = *stamp;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h.Get(), buf, sizeof buf, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    out.Bytes.append(buf, got);
  }
  return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  Handle h(CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return std::nullopt;
  // Only a file on disk has an end (not a device or a pipe).
  if (GetFileType(h.Get()) != FILE_TYPE_DISK) return std::nullopt;
  std::string out;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h.Get(), buf, sizeof buf, &got, nullptr)) return std::nullopt;
    // A successful read of zero bytes marks the end, so an empty file yields an empty string, not
    // nullopt.
    if (got == 0) break;
    out.append(buf, got);
  }
  return out;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
  // The replace would fail on it anyway; said plainly, and before a temporary file exists.
  const DWORD attributes = GetFileAttributesW(WidenUtf8(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    throw FileError(path + " 是只读文件，未能写入");
  // A name nobody can guess, created only where nothing exists: a file or link planted
  // beside `path` is never opened, truncated or moved over it.
  std::string tmp;
  std::wstring wtmp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 4; ++attempt) {
    tmp = path + ".tmp" + SecureRandomHex(16);
    wtmp = WidenUtf8(tmp);
    created =
        CreateFileW(wtmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Handle h(created);
  if (!h.Valid()) throw FileError("cannot create " + tmp + ": " + LastErrorText());
  {
    const bool ok = WriteAll(h.Get(), data) && FlushFileBuffers(h.Get());
    const std::string err = LastErrorText();
    if (!h.Close() || !ok) {
      DeleteFileW(wtmp.c_str());
      throw FileError("cannot write " + tmp + ": " + err);
    }
  }
  if (!MoveFileExW(wtmp.c_str(), WidenUtf8(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string err = LastErrorText();
    DeleteFileW(wtmp.c_str());
    throw FileError("cannot replace " + path + ": " + err);
  }
}

bool AppendToFile(const std::string& path, std::string_view data) {
  // With FILE_APPEND_DATA alone, each write lands at the current end of the file, even if another
  // process has appended since the open.
  Handle h(CreateFileW(WidenUtf8(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) return false;
  const bool ok = WriteAll(h.Get(), data);
  return h.Close() && ok;
}

bool AppendToFileDurably(const std::string& path, std::string_view data) {
  // FlushFileBuffers needs GENERIC_WRITE; FILE_APPEND_DATA alone keeps every write at the end.
  Handle h(CreateFileW(WidenUtf8(path).c_str(), FILE_APPEND_DATA | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!h.Valid()) return false;
  // GENERIC_WRITE alone would write at the start: go to the end first.
  LARGE_INTEGER zero{};
  bool ok = SetFilePointerEx(h.Get(), zero, nullptr, FILE_END) != FALSE;
  ok = ok && WriteAll(h.Get(), data) && FlushFileBuffers(h.Get()) != FALSE;
  return h.Close() && ok;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WidenUtf8(path).c_str()) != FALSE; }

std::string ExecutablePath() {
  std::wstring buf(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut off, so the buffer doubles, from
    // 261 characters to 522, and the call is repeated.
    if (n < buf.size()) {
      buf.resize(n);
      return NarrowToUtf8(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

namespace {

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // When the buffer is too small, the result is the size needed, not a length, and buf must not be
  // used.
  if (n == 0 || n > MAX_PATH) throw FileError("cannot find the temporary folder");
  return std::wstring(buf, n);
}

// 128 bits from the system's random source as 32 hexadecimal digits. GetTempFileName
// would name the file after a counter anyone can guess, and only with ".tmp".
std::wstring RandomPart() { return WidenUtf8(SecureRandomHex(16)); }

}  // namespace

std::string CreateTempFileWith(std::string_view prefix, std::string_view suffix, std::string_view data) {
  const std::wstring folder = TempFolder();
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::wstring path = folder + WidenUtf8(prefix) + RandomPart() + WidenUtf8(suffix);
    // CREATE_NEW fails on any existing name, a planted link included; the temporary
    // folder is the user's own, so its default security keeps other users out.
    Handle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
      // Only a name already taken is worth another random name; other errors would come back on
      // each attempt.
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      throw FileError("cannot create " + NarrowToUtf8(path) + " (error " + std::to_string(GetLastError()) +
                      ")");
    }
    const bool ok = WriteAll(file.Get(), data);
    if (!file.Close() || !ok) {
      DeleteFileW(path.c_str());
      throw FileError("cannot write " + NarrowToUtf8(path));
    }
    // From here the file belongs to the caller, who has to delete it.
    return NarrowToUtf8(path);
  }
  throw FileError("cannot find a free name in the temporary folder");
}

}  // namespace vantrel
