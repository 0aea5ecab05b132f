#pragma once

// The system's web browser control, in place in one of our windows: our own client site
// (client site, in-place site and frame in one object) and the control's interfaces, for
// as long as the window lives. The window procedure of the web windows makes a host when
// the control is available and drops it when the window is destroyed.

#include <windows.h>
// (needs the types of windows.h)
#include <exdisp.h>
#include <ole2.h>

#include <memory>
#include <string_view>

#include "win32/com_ref.h"

namespace vantrel {

struct TNavigation;

// A VARIANT that clears what it holds when it goes.
class TVariantValue {
 public:
  TVariantValue() { VariantInit(&v_); }
  TVariantValue(TVariantValue&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  TVariantValue& operator=(TVariantValue&& other) noexcept {
    if (this != &other) {
      VariantClear(&v_);
      v_ = other.v_;
      VariantInit(&other.v_);
    }
    return *this;
  }
  TVariantValue(const TVariantValue&) = delete;
  ~TVariantValue() { VariantClear(&v_); }

  // VT_BSTR of exactly these characters (inner and trailing NULs included).
  static TVariantValue Text(std::wstring_view text);
  static TVariantValue Int(LONG value);

  VARIANT* Ptr() { return &v_; }
  const VARIANT& Get() const { return v_; }

 private:
  VARIANT v_;
};

// The body of a POST as the browser control takes it: a VT_ARRAY | VT_UI1 of exactly
// these bytes; VT_EMPTY when there are none.
TVariantValue PostDataVariant(std::string_view bytes);

// Whether the control can be made here and has an HTML engine behind it. Probed once per
// process; the probe never starts an engine's installer.
bool WebBrowserControlAvailable();

class TWebHost {
 public:
  // The control in place in `wnd`, filling its client area; null when it cannot be made.
  // The thread must be in a single-threaded apartment (OleInitialize).
  static std::unique_ptr<TWebHost> Create(HWND wnd);
  ~TWebHost();
  TWebHost(const TWebHost&) = delete;
  TWebHost& operator=(const TWebHost&) = delete;

  // Fits the control to the window's client area again.
  void Resize();
  // Url, then the target frame, the post data and the headers when they are not empty.
  HRESULT Navigate(const TNavigation& navigation);
  IWebBrowser2* Browser() const { return browser_.Get(); }
  // A key for a page: the control's own keys (Tab between links and fields, Delete ...)
  // come through here, as the message loop does not deliver them otherwise. True when
  // the control took it.
  bool TranslateAccelerator(MSG& msg);

 private:
  explicit TWebHost(HWND wnd) : wnd_(wnd) {}

  HWND wnd_;
  TComRef<IOleClientSite> site_;  // ours
  TComRef<IOleObject> object_;
  TComRef<IOleInPlaceObject> inPlace_;
  TComRef<IOleInPlaceActiveObject> active_;
  TComRef<IWebBrowser2> browser_;
};

// The host of a web window, kept per window on the interface thread.
// Attach makes one when the control is available (otherwise the window stays empty);
// Detach tears it down.
void AttachWebHost(HWND wnd);
// Puts a host made elsewhere in place of any other of that window (tests).
void AdoptWebHost(HWND wnd, std::unique_ptr<TWebHost> host);
TWebHost* WebHostOf(HWND wnd);
void DetachWebHost(HWND wnd);

// Client sites alive in this process (a torn-down host leaves none behind).
int LiveBrowserSites();

}  // namespace vantrel
