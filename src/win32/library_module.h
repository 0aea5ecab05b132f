#pragma once

// The module that holds the library's code and resources: the DLL when it is loaded
// into a host, the executable when the code is linked into a program (tests, tools).

#include <windows.h>

namespace vantrel {

HMODULE LibraryModule();
void SetLibraryModule(HMODULE module);

}  // namespace vantrel
