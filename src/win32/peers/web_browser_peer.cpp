#include "win32/peers/web_browser_peer.h"

#include <memory>

#include "common/wide_text.h"
#include "ui/form.h"
#include "win32/web_host.h"
#include "win32/win32_backend.h"

namespace vantrel {

void TWebBrowserPeer::Describe(TWindowPlan& plan) {
  plan.Class = win32_names::WebClass;
  plan.Style |= WS_CLIPCHILDREN;  // the browser control's own windows paint themselves
  plan.OwnClass = true;
}

void TWebBrowserPeer::Created(HWND /*parent*/, const RECT& /*bounds*/) {
  // A page asked for before the window existed goes to the new control too.
  const TNavigation& last = browser_.LastNavigation();
  url_ = WidenUtf8(last.Url);
  // Without the system's control the window stays an empty placeholder.
  AttachWebHost(wnd_);
  if (TWebHost* host = WebHostOf(wnd_); host && !last.Url.empty()) host->Navigate(last);
}

void TWebBrowserPeer::Navigate(const TNavigation& navigation) {
  url_ = WidenUtf8(navigation.Url);
  if (TWebHost* host = WebHostOf(wnd_)) {
    // The control's errors show in its page, not to the caller.
    host->Navigate(navigation);
    return;
  }
  InvalidateRect(wnd_, nullptr, TRUE);
}

void TWebBrowserPeer::Paint(HDC dc) {
  RECT r{};
  GetClientRect(wnd_, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, backend_.Fonts().Get(control_.Font(), backend_.ScaleOf(control_).Dpi));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring text = url_.empty() ? L"" : L"网页：" + url_;
  InflateRect(&r, -8, -8);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

bool TWebBrowserPeer::PreTranslateKey(MSG& msg, bool& taken) {
  if (msg.hwnd == wnd_) return false;
  TWebHost* host = WebHostOf(wnd_);
  if (!host) return false;
  taken = PreTranslateInPage(*host, msg);
  return true;
}

// A key in the browser control's own windows, which the model's window procedures never
// see: the page keeps Tab, the arrows and Enter; the rest goes through the dialog keys,
// then the key down chain (the form's key preview), then the control's accelerators.
bool TWebBrowserPeer::PreTranslateInPage(TWebHost& host, MSG& msg) {
  // The key may close the form and take this peer with it: what is needed after it is local.
  TWin32Backend& backend = backend_;
  TWebBrowser& browser = browser_;
  TForm& form = browser.OwnerForm();
  TKeyCode key = static_cast<TKeyCode>(msg.wParam);
  const TShiftState shift = CurrentShiftState();
  const bool pageKey = key == vk::Tab || key == vk::Return || key == vk::Left || key == vk::Right ||
                       key == vk::Up || key == vk::Down;
  bool taken = false;
  Application().Guard("DialogKey " + browser.Name(), [&] {
    if (!pageKey) taken = form.DialogKey(&browser, key, shift);
    if (!taken) key = form.DispatchKeyDown(&browser, key, shift);
  });
  if (taken || key == 0 || !IsWindow(msg.hwnd)) return true;
  msg.wParam = key;
  // The window may have gone with the key (Escape closing the form).
  HWND wnd = backend.WindowOf(browser);
  if (!wnd || WebHostOf(wnd) != &host) return true;
  return host.TranslateAccelerator(msg);
}

std::unique_ptr<TNativePeer> MakeWebBrowserPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TWebBrowserPeer>(backend, control);
}

}  // namespace vantrel
