/*
 * Draws the model's shapes, text and pictures on a GDI device context, turning logical coordinates
 * into device pixels on the way. Line, shape and text calls select what they need through the Use
 * helpers, which keep the last pen and brush until the settings change, while rectangle fills make
 * a brush of their own. Fonts come from the shared cache. The DC state is saved on construction
 * and put back on destruction, so selections and clipping end with the canvas.
 */
#include "win32/gdi_canvas.h"

#include <algorithm>
#include <vector>

#include "common/wide_text.h"
#include "ui/image_list.h"

namespace vantrel {

HBITMAP MakeArgbBitmap(const std::uint32_t* pixels, int width, int height, bool grey) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int i = 0, n = width * height; i < n; ++i) {
    const std::uint32_t p = pixels[i];
    std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (grey) {
      const std::uint32_t y = (r * 30 + g * 59 + b * 11) / 100;
      // The halving lifts the grey range to 127..255: black gives (0 + 255) / 2 = 127, white stays
      // 255.
      r = g = b = (y + 255) / 2;  // lighter, as disabled pictures are drawn
    }
    // AlphaBlend takes colours already multiplied by alpha: alpha 128 with red 200 stores 200 *
    // 128 / 255 = 100.
    out[i] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
  }
  return bitmap;
}

HBITMAP MakeAlphaMask(const std::uint32_t* pixels, int width, int height) {
  // Rows of whole 16-bit words, as monochrome bitmaps take them.
  const int stride = (width + 15) / 16 * 2;
  // Width 17 gives (17 + 15) / 16 * 2 = 4 bytes a row. The bits start at zero, which means opaque.
  std::vector<BYTE> bits(static_cast<size_t>(stride * height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the top bit of its byte: x = 10 goes to byte 1 as 0x80 >> 2 = 0x20.
      // Alpha 0x7F sets the bit, 0x80 leaves it clear.
      if ((pixels[y * width + x] >> 24) < 0x80)
        bits[static_cast<size_t>(y * stride + x / 8)] |= 0x80 >> (x % 8);
    }
  }
  return CreateBitmap(width, height, 1, 1, bits.data());
}

TGdiCanvas::TGdiCanvas(HDC dc, TDpiScale scale, TFontCache& fonts) : dc_(dc), scale_(scale), fonts_(fonts) {
  saved_ = SaveDC(dc_);
}

// Runs before the members are destroyed, so the pen and brush are out of the DC when their
// wrappers delete them.
TGdiCanvas::~TGdiCanvas() { RestoreDC(dc_, saved_); }

// Nothing is selected when the pen is unchanged, since the one made last is still in the DC.
void TGdiCanvas::UsePen() {
  if (!penValid_ || !(penMade_ == Pen)) {
    int style = PS_SOLID;
    if (Pen.Style == TPenStyle::Dash) style = PS_DASH;
    if (Pen.Style == TPenStyle::Dot) style = PS_DOT;
    if (Pen.Style == TPenStyle::Clear) style = PS_NULL;
    // GDI draws dashes and dots only with pens one unit wide, so just solid pens scale: width 1 at
    // 144 DPI is 1.5, which MulDiv rounds to 2.
    const int width = style == PS_SOLID ? std::max(1, scale_.ToDevice(Pen.Width)) : 1;
    HPEN pen = CreatePen(style, width, ToColorRef(Pen.Color));
    SelectObject(dc_, pen);
    pen_.Reset(pen);  // the old one is no longer selected
    penMade_ = Pen;
    penValid_ = true;
  }
}

void TGdiCanvas::UseBrush() {
  if (Brush.Style == TBrushStyle::Clear) {
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    // Makes the next solid brush be created and selected again, as the null brush has taken its
    // place.
    brushValid_ = false;
    return;
  }
  if (!brushValid_ || !(brushMade_ == Brush)) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(Brush.Color, RGB(255, 255, 255)));
    SelectObject(dc_, brush);
    brush_.Reset(brush);
    brushMade_ = Brush;
    brushValid_ = true;
  } else {
    SelectObject(dc_, brush_.Get());
  }
}

void TGdiCanvas::UseFont() { SelectObject(dc_, fonts_.Get(Font, scale_.Dpi)); }

void TGdiCanvas::UseTextColours() {
  UseFont();
  SetTextColor(dc_, ToColorRef(Font.Color));
  if (Brush.Style == TBrushStyle::Clear) {
    SetBkMode(dc_, TRANSPARENT);
  } else {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, ToColorRef(Brush.Color, RGB(255, 255, 255)));
  }
}

void TGdiCanvas::Line(TPoint from, TPoint to) {
  UsePen();
  ::MoveToEx(dc_, scale_.ToDevice(from.X), scale_.ToDevice(from.Y), nullptr);
  ::LineTo(dc_, scale_.ToDevice(to.X), scale_.ToDevice(to.Y));
}

void TGdiCanvas::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  UsePen();
  std::vector<POINT> device;
  device.reserve(points.size());
  for (const TPoint& p : points) device.push_back(scale_.ToDevice(p));
  ::Polyline(dc_, device.data(), static_cast<int>(device.size()));
}

void TGdiCanvas::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  UsePen();
  UseBrush();
  std::vector<POINT> device;
  device.reserve(points.size());
  for (const TPoint& p : points) device.push_back(scale_.ToDevice(p));
  ::Polygon(dc_, device.data(), static_cast<int>(device.size()));
}

void TGdiCanvas::Rectangle(const TRect& r) {
  UsePen();
  UseBrush();
  const RECT d = scale_.ToDevice(r);
  ::Rectangle(dc_, d.left, d.top, d.right, d.bottom);
}

void TGdiCanvas::FillRect(const TRect& r) {
  if (Brush.Style == TBrushStyle::Clear) return;
  const RECT d = scale_.ToDevice(r);
  TGdiObject<HBRUSH> brush(CreateSolidBrush(ToColorRef(Brush.Color, RGB(255, 255, 255))));
  ::FillRect(dc_, &d, brush.Get());
}

void TGdiCanvas::FrameRect(const TRect& r) {
  const RECT d = scale_.ToDevice(r);
  TGdiObject<HBRUSH> brush(CreateSolidBrush(ToColorRef(Brush.Color, RGB(255, 255, 255))));
  ::FrameRect(dc_, &d, brush.Get());
}

void TGdiCanvas::SetPixel(int x, int y, TColor color) {
  // One logical pixel covers a square of device pixels.
  const RECT d = scale_.ToDevice(TRect{x, y, x + 1, y + 1});
  // At 144 DPI columns 0 and 1 become the device spans 0..2 and 2..3, so neighbours meet without a
  // gap though their widths differ.
  TGdiObject<HBRUSH> brush(CreateSolidBrush(ToColorRef(color)));
  ::FillRect(dc_, &d, brush.Get());
}

void TGdiCanvas::TextAt(int x, int y, std::string_view text) {
  UseTextColours();
  const std::wstring wide = WidenUtf8(text);
  TextOutW(dc_, scale_.ToDevice(x), scale_.ToDevice(y), wide.c_str(), static_cast<int>(wide.size()));
}

// Draws first, then reports the area used. Wrapped text is measured by a second DrawTextW that
// only calculates, from a fresh copy of the rectangle; other text is laid out from its extent. The
// flags reach DrawTextW unchanged, so the tf constants must equal the DT_ ones.
TRect TGdiCanvas::TextRect(const TRect& r, std::string_view text, unsigned flags) {
  UseTextColours();
  const std::wstring wide = WidenUtf8(text);
  RECT d = scale_.ToDevice(r);
  DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &d, flags);
  if (flags & tf::WordBreak) {
    RECT calc = scale_.ToDevice(r);
    DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &calc, flags | DT_CALCRECT);
    return scale_.ToLogical(calc);
  }
  return LayoutTextRect(r, TextExtent(text), flags);
}

TSize TGdiCanvas::TextExtent(std::string_view text) {
  UseFont();
  const std::wstring wide = WidenUtf8(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  if (wide.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    size.cy = tm.tmHeight;
  }
  return {scale_.ToLogical(size.cx), scale_.ToLogical(size.cy)};
}

void TGdiCanvas::DrawImage(const TImageList& images, int index, int x, int y, bool enabled) {
  const std::vector<std::uint32_t>& pixels = images.Pixels(index);
  if (pixels.empty()) return;
  TGdiObject<HBITMAP> bitmap(MakeArgbBitmap(pixels.data(), images.Width(), images.Height(), !enabled));
  if (!bitmap.Get()) return;
  HDC mem = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(mem, bitmap.Get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc_, scale_.ToDevice(x), scale_.ToDevice(y), scale_.ToDevice(images.Width()),
             scale_.ToDevice(images.Height()), mem, 0, 0, images.Width(), images.Height(), blend);
  // The bitmap must leave the memory DC before its wrapper deletes it at scope end.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void TGdiCanvas::SetClipRect(const std::optional<TRect>& clip) {
  clip_ = clip;
  if (!clip) {
    SelectClipRgn(dc_, nullptr);
    return;
  }
  const RECT d = scale_.ToDevice(*clip);
  TGdiObject<HRGN> region(CreateRectRgn(d.left, d.top, d.right, d.bottom));
  // GDI keeps a copy of the region, so the local one can go.
  SelectClipRgn(dc_, region.Get());
}

}  // namespace vantrel
