#include <windows.h>
// RtlGenRandom (advapi32) is declared here under its export name.
#include <ntsecapi.h>

#include <string>

#include "common/errors.h"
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
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    if (!Valid()) return true;
    const BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE h_;
};

std::wstring TempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) throw FileError("cannot find the temporary folder");
  return std::wstring(buf, n);
}

// 128 bits from the system's random source as 32 hexadecimal digits. GetTempFileName
// would name the file after a counter anyone can guess, and only with ".tmp".
std::wstring RandomPart() {
  unsigned char bytes[16] = {};
  if (!RtlGenRandom(bytes, sizeof bytes)) throw FileError("the system's random source failed");
  static constexpr wchar_t hex[] = L"0123456789abcdef";
  std::wstring text;
  for (const unsigned char b : bytes) {
    text += hex[b >> 4];
    text += hex[b & 0x0F];
  }
  return text;
}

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
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      throw FileError("cannot create " + NarrowToUtf8(path) + " (error " + std::to_string(GetLastError()) +
                      ")");
    }
    bool ok = true;
    std::string_view rest = data;
    while (ok && !rest.empty()) {
      const DWORD chunk = rest.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(rest.size());
      DWORD written = 0;
      ok = WriteFile(file.Get(), rest.data(), chunk, &written, nullptr) != FALSE && written > 0;
      if (ok) rest.remove_prefix(written);
    }
    if (!file.Close() || !ok) {
      DeleteFileW(path.c_str());
      throw FileError("cannot write " + NarrowToUtf8(path));
    }
    return NarrowToUtf8(path);
  }
  throw FileError("cannot find a free name in the temporary folder");
}

}  // namespace vantrel
