#pragma once

// The drawing surface of painted controls. A painter sets Pen, Brush and Font, then
// draws; each call uses the state at that moment. Coordinates are logical pixels in the
// control's client area. Lines follow the Windows rule: the last point is not drawn.
//
// The Win32 backend realises it over GDI; TRecordingCanvas keeps the calls so that
// painting rules can be tested as geometry.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/font.h"
#include "ui/ui_types.h"

namespace vantrel {

class TImageList;

enum class TPenStyle { Solid, Dash, Dot, Clear };
enum class TBrushStyle { Solid, Clear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::Solid;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
  bool operator==(const TBrush&) const = default;
};

// Text layout flags of TextRect, as the Windows DT_ values.
namespace tf {
inline constexpr unsigned Left = 0x0;
inline constexpr unsigned Center = 0x1;
inline constexpr unsigned Right = 0x2;
inline constexpr unsigned Top = 0x0;
inline constexpr unsigned VCenter = 0x4;
inline constexpr unsigned Bottom = 0x8;
inline constexpr unsigned WordBreak = 0x10;
inline constexpr unsigned SingleLine = 0x20;
inline constexpr unsigned NoClip = 0x100;
inline constexpr unsigned NoPrefix = 0x800;
inline constexpr unsigned EndEllipsis = 0x8000;
}  // namespace tf

// Text measure of one font. The backends measure with the real font; the headless one
// (and TRecordingCanvas) with a fixed rule: an ASCII character is (|Height| + 1) / 2
// wide, any other |Height|; a line is |Height| high. "&" is not special to measuring.
TSize FixedTextExtent(const TFont& font, std::string_view text);

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  TPen Pen;
  TBrush Brush;  // fills; a Clear brush also makes text backgrounds transparent
  TFont Font;

  // The pen position for MoveTo and LineTo.
  TPoint PenPos;
  void MoveTo(int x, int y) { PenPos = {x, y}; }
  void LineTo(int x, int y);

  // From `from` to `to`, `to` itself not drawn.
  virtual void Line(TPoint from, TPoint to) = 0;
  virtual void Polyline(std::span<const TPoint> points) = 0;
  // Filled with Brush and outlined with Pen.
  virtual void Polygon(std::span<const TPoint> points) = 0;
  // Outlined with Pen, filled with Brush.
  virtual void Rectangle(const TRect& r) = 0;
  // Brush only.
  virtual void FillRect(const TRect& r) = 0;
  // A one-pixel frame in the brush colour.
  virtual void FrameRect(const TRect& r) = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;
  // Text with its top-left corner at (x, y), in Font.
  virtual void TextAt(int x, int y, std::string_view text) = 0;
  // Text laid out in `r` by the tf:: flags; returns the rectangle the text took.
  virtual TRect TextRect(const TRect& r, std::string_view text, unsigned flags) = 0;
  virtual TSize TextExtent(std::string_view text) = 0;
  int TextWidth(std::string_view text) { return TextExtent(text).Width; }
  int TextHeight(std::string_view text) { return TextExtent(text).Height; }
  // Image `index` of `images` with its top-left corner at (x, y), greyed when disabled.
  virtual void DrawImage(const TImageList& images, int index, int x, int y, bool enabled) = 0;
  // Drawing outside the rectangle is dropped from now on; none lifts the clip.
  virtual void SetClipRect(const std::optional<TRect>& clip) = 0;
  virtual std::optional<TRect> ClipRect() const = 0;
};

enum class TCanvasOp {
  Line,
  Polyline,
  Polygon,
  Rectangle,
  FillRect,
  FrameRect,
  Pixel,
  Text,
  TextRect,
  Image,
  Clip
};

// One recorded drawing call with the state it used.
struct TCanvasCall {
  TCanvasOp Op = TCanvasOp::Line;
  std::vector<TPoint> Points;  // Line: from, to; Polyline, Polygon: all; Pixel, Text, Image: the position
  TRect Rect;                  // Rectangle, FillRect, FrameRect, TextRect, Clip
  std::string Text;            // Text, TextRect
  unsigned Flags = 0;          // TextRect
  int ImageIndex = -1;         // Image
  bool Enabled = true;         // Image
  TColor Color = clNone;       // Pixel: its colour
  TPen Pen;
  TBrush Brush;
  TFont Font;
  std::optional<TRect> Clip;  // in force when the call was made; for Clip, the new one
};

class TRecordingCanvas final : public TCanvas {
 public:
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

  const std::vector<TCanvasCall>& Calls() const { return calls_; }
  // The calls of one kind, in order.
  std::vector<TCanvasCall> CallsOf(TCanvasOp op) const;
  // The texts drawn (TextAt and TextRect), in order.
  std::vector<std::string> Texts() const;
  void Clear() { calls_.clear(); }

 private:
  TCanvasCall Record(TCanvasOp op) const;

  std::vector<TCanvasCall> calls_;
  std::optional<TRect> clip_;
};

// Where TextRect puts a text of `extent` inside `r` by the flags (single line); what
// both canvases use so that recorded and real layouts agree.
TRect LayoutTextRect(const TRect& r, TSize extent, unsigned flags);

// The text as it is shown in `width` pixels on one line: the text itself when it fits,
// else its longest beginning that fits with "…" after it (only "…" when nothing does),
// so that a cut text never passes for a whole one. `widthOf` measures in the font used.
std::string FitTextToWidth(std::string_view text, int width,
                           const std::function<int(std::string_view)>& widthOf);
inline constexpr std::string_view kEllipsis = "…";

}  // namespace vantrel
