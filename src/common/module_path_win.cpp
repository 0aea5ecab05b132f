#include <windows.h>

#include "common/file_system.h"
#include "common/paths.h"
#include "common/wide_text.h"

namespace vantrel {

std::string GetModulePath() {
  // The module that holds this function: the DLL inside a host, the exe otherwise.
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&GetModulePath), &self))
    self = nullptr;
  std::wstring buf(261, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(self, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);  // longer than the classic 260 characters
  }
  return DirectoryOf(NarrowToUtf8(buf));
}

}  // namespace vantrel
