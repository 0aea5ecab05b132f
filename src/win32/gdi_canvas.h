#pragma once

// The model's canvas over a GDI device context: logical coordinates scaled to the
// window's DPI, pens, brushes and fonts made from the canvas state for each call.

#include <windows.h>

#include <optional>

#include "ui/canvas.h"
#include "win32/dpi_scale.h"
#include "win32/gdi_resources.h"

namespace vantrel {

class TGdiCanvas final : public TCanvas {
 public:
  // The DC is the caller's; its state is restored when the canvas goes.
  TGdiCanvas(HDC dc, TDpiScale scale, TFontCache& fonts);
  ~TGdiCanvas() override;
  TGdiCanvas(const TGdiCanvas&) = delete;
  TGdiCanvas& operator=(const TGdiCanvas&) = delete;

  void Line(TPoint from, TPoint to) override;
  void Polyline(std::span<const TPoint> points) override;
  void Polygon(std::span<const TPoint> points) override;
  void Rectangle(const TRect& r) override;
  void FillRect(const TRect& r) override;
  void FrameRect(const TRect& r) override;
  void SetPixel(int x, int y, TColor color) override;
  void TextAt(int x, int y, std::string_view text) override;
  TRect TextRect(const TRect& r, std::string_view text, unsigned flags) override;
  TSize TextExtent(std::string_view text) override;
  void DrawImage(const TImageList& images, int index, int x, int y, bool enabled) override;
  void SetClipRect(const std::optional<TRect>& clip) override;
  std::optional<TRect> ClipRect() const override { return clip_; }

 private:
  void UsePen();
  void UseBrush();
  void UseFont();
  void UseTextColours();

  HDC dc_;
  TDpiScale scale_;
  TFontCache& fonts_;
  int saved_;
  TGdiObject<HPEN> pen_;
  TPen penMade_;
  bool penValid_ = false;
  TGdiObject<HBRUSH> brush_;
  TBrush brushMade_;
  bool brushValid_ = false;
  std::optional<TRect> clip_;
};

// A 32-bit top-down DIB of `width` x `height` from 0xAARRGGBB pixels, alpha premultiplied
// (greyed when `grey`), for AlphaBlend and image lists.
HBITMAP MakeArgbBitmap(const std::uint32_t* pixels, int width, int height, bool grey);
// A monochrome mask of the same pictures: set (transparent) where alpha is below half.
HBITMAP MakeAlphaMask(const std::uint32_t* pixels, int width, int height);

}  // namespace vantrel
