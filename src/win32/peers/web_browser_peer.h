#pragma once

// A web browser: a window of the backend's web class that hosts the system's browser
// control, or shows the address it was sent when the system has none.

#include <string>

#include "ui/web_browser.h"
#include "win32/peers/native_peer.h"

namespace vantrel {

class TWebHost;

class TWebBrowserPeer final : public TOwnWindowPeer {
 public:
  using TOwnWindowPeer::TOwnWindowPeer;
  void Describe(TWindowPlan& plan) override;
  void Created(HWND parent, const RECT& bounds) override;
  // The placeholder without the system's control.
  void Paint(HDC dc) override;
  bool PreTranslateKey(MSG& msg, bool& taken) override;

  void Navigate(const TNavigation& navigation);
  // The last address the control was sent.
  const std::wstring& Url() const { return url_; }

 private:
  bool PreTranslateInPage(TWebHost& host, MSG& msg);

  TWebBrowser& browser_ = As<TWebBrowser>();
  std::wstring url_;
};

}  // namespace vantrel
