/*
 * Connects the portable host check to Win32: the question goes out as a sent message whose return
 * value is the host's answer, and a refusal appears in a message box owned by the form.
 */
#include "win32/host_verify_win.h"

#include "common/wide_text.h"

namespace vantrel {
namespace {

HWND AsHwnd(THostWnd wnd) { return reinterpret_cast<HWND>(wnd); }

// SendMessageW also gives 0 when the window handle is invalid, so that case reads as an answer of
// 0.
std::intptr_t AskHost(THostWnd host, THostWnd formWnd) {
  COPYDATASTRUCT data{};
  data.dwData = HostVerifyDataWord;
  data.cbData = 0;
  data.lpData = nullptr;
  // Synchronous on purpose: the operation waits for the host's answer.
  return static_cast<std::intptr_t>(
      SendMessageW(AsHwnd(host), WM_COPYDATA, static_cast<WPARAM>(formWnd), reinterpret_cast<LPARAM>(&data)));
}

void ShowRefusal(THostWnd formWnd, const std::string& text) {
  MessageBoxW(AsHwnd(formWnd), WidenUtf8(text).c_str(), HostRefusalCaption, HostRefusalBoxStyle);
}

}  // namespace

void InstallHostVerifyChannel(THostVerify& verify) { verify.SetChannel({&AskHost, &ShowRefusal}); }

bool CheckHostVerify(THostVerify& verify, HWND formWnd) {
  InstallHostVerifyChannel(verify);
  return verify.CheckHostVerify(reinterpret_cast<THostWnd>(formWnd));
}

}  // namespace vantrel
