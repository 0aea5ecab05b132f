#include "ui/canvas.h"

#include <cstdlib>

#include "common/utf8.h"

namespace vantrel {

// Height may be negative, so its absolute value counts. With Height -13 an "A" is 7 wide and a
// Chinese character 13, so both together measure 20 by 13. Empty text is 0 wide but still one line
// high.
TSize FixedTextExtent(const TFont& font, std::string_view text) {
  const int h = std::abs(font.Height);
  int width = 0;
  for (char32_t ch : utf8::Decode(text)) width += ch < 0x80 ? (h + 1) / 2 : h;
  return {width, h};
}

// A text 40 wide centred in 100 starts 30 from the left. The result is not cut to r: a text wider
// than r sticks out on both sides when centred. Center wins over Right if both are set.
TRect LayoutTextRect(const TRect& r, TSize extent, unsigned flags) {
  int x = r.Left;
  if (flags & tf::Center) {
    x = r.Left + (r.Width() - extent.Width) / 2;
  } else if (flags & tf::Right) {
    x = r.Right - extent.Width;
  }
  int y = r.Top;
  // Vertical placement works on single lines only, as DrawText does it.
  if (flags & tf::SingleLine) {
    if (flags & tf::VCenter) {
      y = r.Top + (r.Height() - extent.Height) / 2;
    } else if (flags & tf::Bottom) {
      y = r.Bottom - extent.Height;
    }
  }
  return {x, y, x + extent.Width, y + extent.Height};
}

std::string FitTextToWidth(std::string_view text, int width,
                           const std::function<int(std::string_view)>& widthOf) {
  if (widthOf(text) <= width) return std::string(text);
  // The longest beginning, in whole characters, that fits beside the ellipsis.
  std::size_t fits = 0;
  std::size_t tooMany = utf8::Length(text);
  std::string candidate;
  while (tooMany - fits > 1) {
    const std::size_t mid = fits + (tooMany - fits) / 2;
    candidate.assign(text.substr(0, utf8::Offset(text, mid)));
    candidate += kEllipsis;
    if (widthOf(candidate) <= width) {
      fits = mid;
    } else {
      tooMany = mid;
    }
  }
  std::string shown(text.substr(0, utf8::Offset(text, fits)));
  shown += kEllipsis;
  return shown;
}

// PenPos ends on the point that was not drawn, so the next LineTo starts with that pixel and a
// chain has no gaps.
void TCanvas::LineTo(int x, int y) {
  Line(PenPos, {x, y});
  PenPos = {x, y};
}

TCanvasCall TRecordingCanvas::Record(TCanvasOp op) const {
  TCanvasCall call;
  call.Op = op;
  call.Pen = Pen;
  call.Brush = Brush;
  call.Font = Font;
  call.Clip = clip_;
  return call;
}

void TRecordingCanvas::Line(TPoint from, TPoint to) {
  auto call = Record(TCanvasOp::Line);
  call.Points = {from, to};
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::Polyline(std::span<const TPoint> points) {
  auto call = Record(TCanvasOp::Polyline);
  call.Points.assign(points.begin(), points.end());
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::Polygon(std::span<const TPoint> points) {
  auto call = Record(TCanvasOp::Polygon);
  call.Points.assign(points.begin(), points.end());
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::Rectangle(const TRect& r) {
  auto call = Record(TCanvasOp::Rectangle);
  call.Rect = r;
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::FillRect(const TRect& r) {
  auto call = Record(TCanvasOp::FillRect);
  call.Rect = r;
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::FrameRect(const TRect& r) {
  auto call = Record(TCanvasOp::FrameRect);
  call.Rect = r;
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::SetPixel(int x, int y, TColor color) {
  auto call = Record(TCanvasOp::Pixel);
  call.Points = {{x, y}};
  call.Color = color;
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::TextAt(int x, int y, std::string_view text) {
  auto call = Record(TCanvasOp::Text);
  call.Points = {{x, y}};
  call.Text = std::string(text);
  calls_.push_back(std::move(call));
}

// The entry keeps the rectangle asked for, not the one returned. WordBreak and EndEllipsis are
// recorded but do not affect the result, which is measured as one line.
TRect TRecordingCanvas::TextRect(const TRect& r, std::string_view text, unsigned flags) {
  auto call = Record(TCanvasOp::TextRect);
  call.Rect = r;
  call.Text = std::string(text);
  call.Flags = flags;
  calls_.push_back(std::move(call));
  return LayoutTextRect(r, TextExtent(text), flags);
}

TSize TRecordingCanvas::TextExtent(std::string_view text) { return FixedTextExtent(Font, text); }

void TRecordingCanvas::DrawImage(const TImageList& /*images*/, int index, int x, int y, bool enabled) {
  auto call = Record(TCanvasOp::Image);
  call.Points = {{x, y}};
  call.ImageIndex = index;
  call.Enabled = enabled;
  calls_.push_back(std::move(call));
}

void TRecordingCanvas::SetClipRect(const std::optional<TRect>& clip) {
  // Set before Record, so that the entry's Clip is already the new one. After lifting the clip,
  // Clip is empty and Rect keeps its default.
  clip_ = clip;
  auto call = Record(TCanvasOp::Clip);
  if (clip) call.Rect = *clip;
  calls_.push_back(std::move(call));
}

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(TCanvasOp op) const {
  std::vector<TCanvasCall> out;
  for (const auto& call : calls_) {
    if (call.Op == op) out.push_back(call);
  }
  return out;
}

std::vector<std::string> TRecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const auto& call : calls_) {
    if (call.Op == TCanvasOp::Text || call.Op == TCanvasOp::TextRect) out.push_back(call.Text);
  }
  return out;
}

}  // namespace vantrel
