#include "win32/host_verify_win.h"

#include <optional>

#include "common/wide_text.h"

namespace vantrel {
namespace {

HWND AsHwnd(THostWnd wnd) { return reinterpret_cast<HWND>(wnd); }

std::optional<std::intptr_t> AskHost(THostWnd host, THostWnd formWnd) {
  COPYDATASTRUCT data{};
  data.dwData = HostVerifyDataWord;
  data.cbData = 0;
  data.lpData = nullptr;
  // Synchronous on purpose: the operation waits for the host's answer. A send that
  // fails (no such window, a hung host) also gives 0, so only the call's own result
  // tells a delivered answer.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(AsHwnd(host), WM_COPYDATA, static_cast<WPARAM>(formWnd),
                           reinterpret_cast<LPARAM>(&data), HostVerifySendFlags, HostVerifyHungTimeoutMs,
                           &answer))
    return std::nullopt;
  return static_cast<std::intptr_t>(answer);
}

std::optional<THostWindowOwner> OwnerOf(THostWnd wnd) {
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(AsHwnd(wnd), &process);
  if (thread == 0) return std::nullopt;
  return THostWindowOwner{process, thread};
}

void ShowRefusal(THostWnd formWnd, const std::string& text) {
  MessageBoxW(AsHwnd(formWnd), WidenUtf8(text).c_str(), HostRefusalCaption, HostRefusalBoxStyle);
}

}  // namespace

void InstallHostVerifyChannel(THostVerify& verify) { verify.SetChannel({&AskHost, &ShowRefusal, &OwnerOf}); }

bool CheckHostVerify(THostVerify& verify, HWND formWnd) {
  InstallHostVerifyChannel(verify);
  return verify.CheckHostVerify(reinterpret_cast<THostWnd>(formWnd));
}

}  // namespace vantrel
