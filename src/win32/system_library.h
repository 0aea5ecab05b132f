#pragma once

// The system DLLs the library loads at run time (the rich edit modules, shcore) come from
// the system directory only: the default search looks beside the host program and in the
// current folder first, where anyone may have planted a DLL of the same name.

#include <windows.h>

namespace vantrel {

// `name` (a bare file name such as L"msftedit.dll") from the system directory, with its
// own dependencies looked up there too; null when it is not there. Windows 7 without the
// update that brought LOAD_LIBRARY_SEARCH_SYSTEM32 gets the full path in the system
// directory instead.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace vantrel
