#include "win32/system_library.h"

#include <string>

namespace vantrel {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  // Any other failure is the DLL's own (not there, not loadable); the flag unknown to the
  // system is an invalid parameter.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t directory[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(directory, length) + L"\\" + name;
  // Its dependencies are looked up beside it, in the system directory, first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace vantrel
