#include "win32/dpi_scale.h"

#include "win32/system_library.h"

namespace vantrel {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
// shcore's GetDpiForMonitor(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*).
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name, bool load) {
  HMODULE m = load ? LoadSystemLibrary(module) : GetModuleHandleW(module);
  return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// Windows 10 and 8.1 functions, looked up so that the library still loads on Windows 7.
GetDpiForWindowFn DpiForWindow() {
  static const auto fn = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
  return fn;
}

GetDpiForMonitorFn DpiForMonitor() {
  static const auto fn = Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
  return fn;
}

// Accepts half to ten times the standard 96; anything else counts as 96.
int Checked(int dpi) { return dpi >= 48 && dpi <= 960 ? dpi : 96; }

}  // namespace

TDpiScale SystemScale() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return {Checked(dpi)};
}

// A null window, or a DPI of 0 from the call, also leads to the system scale.
TDpiScale ScaleOfWindow(HWND wnd) {
  if (wnd)
    if (auto fn = DpiForWindow())
      if (const UINT dpi = fn(wnd)) return {Checked(static_cast<int>(dpi))};
  return SystemScale();
}

TDpiScale ScaleAtPoint(POINT screen) {
  if (auto fn = DpiForMonitor()) {
    UINT x = 0, y = 0;
    HMONITOR monitor = MonitorFromPoint(screen, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && SUCCEEDED(fn(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && y)
      return {Checked(static_cast<int>(y))};
  }
  return SystemScale();
}

}  // namespace vantrel
