#pragma once

// The host verify question as a window message: WM_COPYDATA to the registered host
// window, data word 1911, no data, sent with SendMessageTimeoutW so that a hung host or a
// window that went is a refusal, not an answer of 0; the window's owner from
// GetWindowThreadProcessId; the refusal as a top-most warning box.

#include <windows.h>

#include "forms/host_verify.h"

namespace vantrel {

inline constexpr ULONG_PTR HostVerifyDataWord = 1911;
// MB_OK | MB_ICONWARNING | MB_TOPMOST.
inline constexpr UINT HostRefusalBoxStyle = 0x40030;
inline constexpr wchar_t HostRefusalCaption[] = L"警告";
// SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG: a host that is answering (its thread goes
// on processing messages) may take as long as it needs; the time-out counts only for a
// host the system takes for hung. Wine ignores the second flag and always counts it, so
// it is long enough for a host that asks its user first. A host window on the calling
// thread is called directly, without any time-out.
inline constexpr UINT HostVerifySendFlags = SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG;
inline constexpr UINT HostVerifyHungTimeoutMs = 60'000;

// Makes the portable check use the window message, the window's owner and the message
// box; before SetHostVerify, which keeps the owner through it.
void InstallHostVerifyChannel(THostVerify& verify);

// CheckHostVerify with the calling form's window: installs the channel, then runs the check.
bool CheckHostVerify(THostVerify& verify, HWND formWnd);

}  // namespace vantrel
