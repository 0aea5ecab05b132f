#pragma once

// The window that owns the library's top forms: the host's window handed to the
// opening calls. It stays in place after a call returns and goes back to the value
// it had at load when the library is unloaded.

#include <windows.h>

namespace vantrel {

HWND ApplicationOwner();
void SetApplicationOwner(HWND owner);

// Library load remembers the owner, unload puts it back.
void RememberApplicationOwner();
void RestoreApplicationOwner();

}  // namespace vantrel
