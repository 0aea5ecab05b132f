#pragma once

// Pictures of windows for the Windows tests, taken while holding the desktop lock so that
// no other test's window covers them.

#include <cstdint>

#include "../e2e/screen_capture_win.h"
#include "ui/ui_types.h"

namespace vantrel::testwin {

using e2e::CapturePainted;
using e2e::CaptureScreen;
using e2e::TShot;

// A colour of the model (0x00BBGGRR) as the shots hold it (0x00RRGGBB).
inline std::uint32_t Rgb(TColor bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

}  // namespace vantrel::testwin
