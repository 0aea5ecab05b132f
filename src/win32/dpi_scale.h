#pragma once

// Model bounds are logical pixels at 96 DPI; native windows are in device pixels of the
// monitor they are on.

#include <windows.h>

#include "ui/ui_types.h"

namespace vantrel {

struct TDpiScale {
  int Dpi = 96;

  int ToDevice(int logical) const { return MulDiv(logical, Dpi, 96); }
  int ToLogical(int device) const { return MulDiv(device, 96, Dpi); }
  RECT ToDevice(const TRect& r) const {
    return {ToDevice(r.Left), ToDevice(r.Top), ToDevice(r.Right), ToDevice(r.Bottom)};
  }
  TRect ToLogical(const RECT& r) const {
    return {ToLogical(r.left), ToLogical(r.top), ToLogical(r.right), ToLogical(r.bottom)};
  }
  POINT ToDevice(TPoint p) const { return {ToDevice(p.X), ToDevice(p.Y)}; }
  TPoint ToLogical(POINT p) const { return {ToLogical(p.x), ToLogical(p.y)}; }
};

// The DPI a window is shown at (per monitor where the system knows it, else the system's).
TDpiScale ScaleOfWindow(HWND wnd);
// The DPI of the monitor that holds the point, for windows not yet created.
TDpiScale ScaleAtPoint(POINT screen);
// The system DPI (the primary monitor's for a DPI-unaware thread).
TDpiScale SystemScale();

}  // namespace vantrel
