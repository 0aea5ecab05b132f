#pragma once

// The host verify question as a window message: WM_COPYDATA to the registered host
// window, data word 1911, no data; the refusal as a top-most warning box.

#include <windows.h>

#include "forms/host_verify.h"

namespace vantrel {

inline constexpr ULONG_PTR HostVerifyDataWord = 1911;
// MB_OK | MB_ICONWARNING | MB_TOPMOST.
inline constexpr UINT HostRefusalBoxStyle = 0x40030;
inline constexpr wchar_t HostRefusalCaption[] = L"警告";

// Makes the portable check use the window message and the message box.
void InstallHostVerifyChannel(THostVerify& verify);

// CheckHostVerify with the calling form's window: installs the channel, then runs the check.
bool CheckHostVerify(THostVerify& verify, HWND formWnd);

}  // namespace vantrel
