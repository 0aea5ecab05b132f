#pragma once

// Pictures of windows as 24-bit RGB rows: a window as the screen shows it, or a painted
// control's own drawing of its client area (WM_PRINTCLIENT).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::e2e {

struct TShot {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;
  std::uint32_t At(int x, int y) const {  // 0x00RRGGBB
    const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
    return (std::uint32_t{Rgb[i]} << 16) | (std::uint32_t{Rgb[i + 1]} << 8) | Rgb[i + 2];
  }
  int Count(std::uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) n += At(x, y) == rgb ? 1 : 0;
    return n;
  }
};

namespace detail {

// A width x height picture drawn by `draw` into a memory DC.
template <class Draw>
TShot Take(int width, int height, Draw&& draw) {
  TShot shot;
  shot.Width = width;
  shot.Height = height;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  draw(mem, screen);
  GdiFlush();
  const auto* src = static_cast<const std::uint8_t*>(bits);
  const std::size_t n = static_cast<std::size_t>(width) * height;
  shot.Rgb.resize(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    shot.Rgb[i * 3] = src[i * 4 + 2];
    shot.Rgb[i * 3 + 1] = src[i * 4 + 1];
    shot.Rgb[i * 3 + 2] = src[i * 4];
  }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return shot;
}

}  // namespace detail

// The screen's pixels in the rectangle `r` of screen coordinates.
inline TShot CaptureScreenRect(const RECT& r) {
  return detail::Take(r.right - r.left, r.bottom - r.top, [&](HDC mem, HDC screen) {
    BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  });
}

// The window with its frame, as the screen shows it.
inline TShot CaptureScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return CaptureScreenRect(r);
}

// A painted control's own drawing of its client area.
inline TShot CapturePainted(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return detail::Take(r.right, r.bottom, [&](HDC mem, HDC) {
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  });
}

}  // namespace vantrel::e2e
