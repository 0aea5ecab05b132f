#include <windows.h>

#include <cstdint>
#include <string>

#include "common/errors.h"
#include "common/file_lock.h"
#include "common/wide_text.h"

namespace vantrel {
namespace {

// Windows file names ignore case, so the name is built from the full path in lower case;
// a hash keeps it short (two paths sharing a hash only wait for each other).
std::wstring MutexName(const std::string& path) {
  const std::wstring wide = WidenUtf8(path);
  std::wstring full(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) {
      full = wide;
      break;
    }
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  if (!full.empty()) CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const wchar_t c : full) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ULL;
  }
  static constexpr wchar_t hex[] = L"0123456789abcdef";
  std::wstring name = L"Local\\VantrelFileEdit.";
  for (int shift = 60; shift >= 0; shift -= 4) name += hex[(hash >> shift) & 0x0F];
  return name;
}

}  // namespace

TFileEditLock::TFileEditLock(const std::string& path) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(path).c_str());
  if (mutex == nullptr)
    throw FileError("cannot lock " + path + " (error " + std::to_string(GetLastError()) + ")");
  // An abandoned mutex is held as well: its holder ended without releasing it.
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const DWORD err = GetLastError();
    CloseHandle(mutex);
    throw FileError("cannot lock " + path + " (error " + std::to_string(err) + ")");
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

TFileEditLock::~TFileEditLock() {
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace vantrel
