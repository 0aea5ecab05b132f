// The Win32 backend's run-time loads of system DLLs, with a DLL of each name planted
// beside this program (tests/planted_dll/CMakeLists.txt): the system directory's DLL is
// loaded, never the planted one.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "win32/dpi_scale.h"
#include "win32/system_library.h"
#include "win32/visual_scope.h"

namespace vantrel {
namespace {

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length);
}

bool IsPlanted(HMODULE module) { return GetProcAddress(module, "PlantedMarker") != nullptr; }

TEST(SystemLibraries, APlantedDllBesideTheProgramIsNeverLoaded) {
  const std::wstring besideUs = FolderOf(ModulePath(nullptr));
  struct Case {
    const wchar_t* Name;
    std::function<void()> Load;  // the backend's code that loads it
  };
  // riched20 first: under Wine msftedit brings it in as its own import.
  const Case cases[] = {
      // The rich edit class where msftedit's is missing; only the loader can be driven.
      {L"riched20.dll", [] { LoadSystemLibrary(L"riched20.dll"); }},
      {L"shcore.dll",
       [] {
         ScaleAtPoint({10, 10});
       }},  // the monitor's DPI
      {L"msftedit.dll", [] { EnsureControlClasses(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name, c.Name + wcslen(c.Name)));
    // The plant is there, and nothing has loaded a DLL of that name yet.
    const std::wstring planted = besideUs + L"\\" + c.Name;
    ASSERT_NE(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(GetModuleHandleW(c.Name), nullptr);
    c.Load();
    HMODULE loaded = GetModuleHandleW(c.Name);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(IsPlanted(loaded));
    EXPECT_EQ(_wcsicmp(FolderOf(ModulePath(loaded)).c_str(), SystemFolder().c_str()), 0)
        << std::string(ModulePath(loaded).begin(), ModulePath(loaded).end());
  }
}

TEST(SystemLibraries, ADllTheSystemFolderDoesNotHoldIsNotLoadedFromBesideTheProgram) {
  // A name only the program's folder has: the planted DLL under a name of its own.
  const std::wstring besideUs = FolderOf(ModulePath(nullptr));
  const std::wstring copy = besideUs + L"\\vantrel_planted_only.dll";
  ASSERT_TRUE(CopyFileW((besideUs + L"\\shcore.dll").c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(LoadSystemLibrary(L"vantrel_planted_only.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"vantrel_planted_only.dll"), nullptr);
  DeleteFileW(copy.c_str());
}

}  // namespace
}  // namespace vantrel
