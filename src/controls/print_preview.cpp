/*
 * Shows laid-out pages one at a time, scaled into a window, and sends them to the print service.
 * The buttons and paging keys wired in the constructor lead to ShowPage, which clamps the index,
 * refreshes the toolbar and asks for a repaint; PaintView then wraps the window's canvas in a
 * scaling canvas and lets the print component paint the page on it. PrintAll hands the same
 * PaintPage to the print service, so preview and paper share one drawing routine. The print
 * component is held by reference and must outlive the form, while the form owns the pages.
 */
#include "controls/print_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/application.h"

namespace vantrel {
namespace {

constexpr int ViewMargin = 12;
constexpr TColor ViewBackground = clGray;

// Draws on another canvas with every coordinate and font scaled, so that a page laid out
// in paper units shows in a smaller window.
class TScaledCanvas final : public TCanvas {
 public:
  // The target is only referenced. The origin is in the target's coordinates: paper point (0, 0)
  // lands there.
  TScaledCanvas(TCanvas& target, double scale, TPoint origin) : t_(target), s_(scale), o_(origin) {}

  void Line(TPoint from, TPoint to) override {
    Sync();
    t_.Line(P(from), P(to));
  }
  void Polyline(std::span<const TPoint> points) override {
    Sync();
    const std::vector<TPoint> p = Ps(points);
    t_.Polyline(p);
  }
  void Polygon(std::span<const TPoint> points) override {
    Sync();
    const std::vector<TPoint> p = Ps(points);
    t_.Polygon(p);
  }
  void Rectangle(const TRect& r) override {
    Sync();
    t_.Rectangle(R(r));
  }
  void FillRect(const TRect& r) override {
    Sync();
    t_.FillRect(R(r));
  }
  void FrameRect(const TRect& r) override {
    Sync();
    t_.FrameRect(R(r));
  }
  void SetPixel(int x, int y, TColor color) override { t_.SetPixel(X(x), Y(y), color); }
  void TextAt(int x, int y, std::string_view text) override {
    Sync();
    t_.TextAt(X(x), Y(y), text);
  }
  TRect TextRect(const TRect& r, std::string_view text, unsigned flags) override {
    Sync();
    const TRect got = t_.TextRect(R(r), text, flags);
    // The target answers in window coordinates. The origin is taken off before dividing by the
    // scale, so the caller gets paper units, exact only to the rounding.
    return {Back(got.Left - o_.X), Back(got.Top - o_.Y), Back(got.Right - o_.X), Back(got.Bottom - o_.Y)};
  }
  TSize TextExtent(std::string_view text) override {
    Sync();
    // Measured with the scaled font and converted back, so a layout based on it agrees with the
    // text as drawn here. At scale 0.25 a text 13 pixels wide is reported as 52.
    const TSize e = t_.TextExtent(text);
    return {Back(e.Width), Back(e.Height)};
  }
  void DrawImage(const TImageList& images, int index, int x, int y, bool enabled) override {
    // Only the position is scaled; the picture keeps its own size.
    t_.DrawImage(images, index, X(x), Y(y), enabled);
  }
  void SetClipRect(const std::optional<TRect>& clip) override {
    // The clip is kept in paper units, so code that saves ClipRect and sets it again later gets
    // the same rectangle back without rounding loss.
    clip_ = clip;
    t_.SetClipRect(clip ? std::optional<TRect>(R(*clip)) : std::nullopt);
  }
  std::optional<TRect> ClipRect() const override { return clip_; }

 private:
  int Scale(int v) const { return static_cast<int>(std::lround(v * s_)); }
  int Back(int v) const { return static_cast<int>(std::lround(v / s_)); }
  int X(int x) const { return o_.X + Scale(x); }
  int Y(int y) const { return o_.Y + Scale(y); }
  TPoint P(TPoint p) const { return {X(p.X), Y(p.Y)}; }
  // The edges are scaled, not the width, so rectangles that touch on paper also touch in the
  // window. At scale 0.25, 0-10 and 10-20 become 0-3 and 3-5, without a gap.
  TRect R(const TRect& r) const { return {X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; }
  std::vector<TPoint> Ps(std::span<const TPoint> points) const {
    std::vector<TPoint> out;
    for (TPoint p : points) out.push_back(P(p));
    return out;
  }
  // Callers assign Pen, Brush and Font of this canvas directly and the target hears nothing of it,
  // so the drawing methods that depend on them copy them over first. The sign of the font height
  // is kept: at scale 0.1 a height of -96 becomes -10.
  void Sync() {
    t_.Pen = Pen;
    t_.Brush = Brush;
    t_.Font = Font;
    // Font heights scale with the page; a font never vanishes altogether.
    const int h = std::max(1, Scale(std::abs(Font.Height)));
    t_.Font.Height = Font.Height < 0 ? -h : h;
  }

  TCanvas& t_;
  double s_;
  TPoint o_;
  std::optional<TRect> clip_;
};

}  // namespace

TfrmPrintPreview::TfrmPrintPreview(const TPrintDBGrid& printer, std::vector<TPrintedPage> pages)
    : TForm("frmPrintPreview"),
      PanTool(Make<TPanel>(*this, "PanTool")),
      btnFirst(Make<TButton>(PanTool, "btnFirst")),
      btnPrior(Make<TButton>(PanTool, "btnPrior")),
      btnNext(Make<TButton>(PanTool, "btnNext")),
      btnLast(Make<TButton>(PanTool, "btnLast")),
      btnPrint(Make<TButton>(PanTool, "btnPrint")),
      btnClose(Make<TButton>(PanTool, "btnClose")),
      lblPage(Make<TLabel>(PanTool, "lblPage")),
      pbPage(Make<TPaintedControl>(*this, "pbPage")),
      printer_(printer),
      pages_(std::move(pages)) {
  SetCaption("打印预览");
  SetBorderStyle(TBorderStyle::Sizeable);
  SetPosition(TFormPosition::ScreenCenter);
  SetBounds(0, 0, 720, 900);
  TFont font;
  font.Name = "宋体";
  font.Height = -12;
  font.Charset = charset::Gb2312;
  font.Color = clWindowText;
  SetFont(font);
  // The form gets the keys before the focused button does, so paging works wherever the focus is.
  SetKeyPreview(true);

  PanTool.SetAlign(TAlign::Top);
  PanTool.SetHeight(36);
  PanTool.SetBevelOuter(TBevelCut::None);
  struct TButtonCaption {
    TButton& Button;
    const char* Caption;
  };
  int x = 8;
  for (const TButtonCaption& b : {TButtonCaption{btnFirst, "首页"}, TButtonCaption{btnPrior, "上一页"},
                                  TButtonCaption{btnNext, "下一页"}, TButtonCaption{btnLast, "末页"},
                                  TButtonCaption{btnPrint, "打印"}, TButtonCaption{btnClose, "关闭"}}) {
    b.Button.SetCaption(b.Caption);
    b.Button.SetBounds(x, 6, 64, 24);
    x += 70;
  }
  btnClose.SetCancel(true);
  btnClose.SetModalResult(mrCancel);
  // Six buttons at a pitch of 70 bring x from 8 to 428, so the label starts at 436.
  lblPage.SetBounds(x + 8, 11, 160, 14);

  pbPage.SetAlign(TAlign::Client);
  pbPage.SetColor(ViewBackground);
  pbPage.OnPaint = [this](TPaintedControl&, TCanvas& canvas) { PaintView(canvas); };

  // The handlers pass indexes such as -1 or PageCount() without a test, because ShowPage clamps
  // them.
  btnFirst.OnClick = [this](TComponent&) { ShowPage(0); };
  btnPrior.OnClick = [this](TComponent&) { ShowPage(pageIndex_ - 1); };
  btnNext.OnClick = [this](TComponent&) { ShowPage(pageIndex_ + 1); };
  btnLast.OnClick = [this](TComponent&) { ShowPage(PageCount() - 1); };
  btnPrint.OnClick = [this](TComponent&) { PrintAll(); };
  OnKeyDown = [this](TComponent&, TKeyCode& key, TShiftState) {
    switch (key) {
      case vk::Prior:
        ShowPage(pageIndex_ - 1);
        break;
      case vk::Next:
        ShowPage(pageIndex_ + 1);
        break;
      case vk::Home:
        ShowPage(0);
        break;
      case vk::End:
        ShowPage(PageCount() - 1);
        break;
      default:
        return;
    }
    // A zeroed key counts as handled, so the focused control does not act on it as well. Other
    // keys returned above and go on unchanged.
    key = 0;
  };
  // ShowPage(0) would return early, as pageIndex_ is already 0, so the label and buttons get their
  // first state here.
  UpdateState();
}

void TfrmPrintPreview::ShowPage(int index) {
  // The inner max keeps the upper bound at 0 when there are no pages; std::clamp needs a range
  // whose ends are in order. With 5 pages, index 5 becomes 4.
  index = std::clamp(index, 0, std::max(0, PageCount() - 1));
  if (index == pageIndex_) return;
  pageIndex_ = index;
  UpdateState();
  pbPage.Invalidate();
}

bool TfrmPrintPreview::PrintAll() {
  // An empty list never reaches the service and counts as not printed. Each call replaces the
  // earlier outcome, so a cancelled second print clears printed_.
  printed_ = !pages_.empty() &&
             Application().Services().PrintPages(
                 this, printer_.Title, printer_.PageSize, PageCount(),
                 [this](int index, TCanvas& canvas) { printer_.PaintPage(canvas, pages_.at(index)); });
  return printed_;
}

void TfrmPrintPreview::UpdateState() {
  const int count = PageCount();
  // Pages are counted from 1 for the user, and an empty preview shows 0 of 0. On page index 2 of
  // 3, 2 + 1 < 3 fails, so Next and Last are disabled below.
  lblPage.SetCaption("第 " + std::to_string(count ? pageIndex_ + 1 : 0) + " 页 / 共 " +
                     std::to_string(count) + " 页");
  btnFirst.SetEnabled(pageIndex_ > 0);
  btnPrior.SetEnabled(pageIndex_ > 0);
  btnNext.SetEnabled(pageIndex_ + 1 < count);
  btnLast.SetEnabled(pageIndex_ + 1 < count);
  btnPrint.SetEnabled(count > 0);
}

TRect TfrmPrintPreview::PageRectInView() const {
  const TSize page = printer_.PageSize;
  const int w = std::max(1, pbPage.ClientWidth() - 2 * ViewMargin);
  const int h = std::max(1, pbPage.ClientHeight() - 2 * ViewMargin);
  // The smaller ratio lets the whole page fit. A 1000 x 2000 page in a 524 x 824 client area has
  // 500 x 800 to fill; of 0.5 and 0.4 it takes 0.4, giving a 400 x 800 sheet at (62, 12). The page
  // size must not be zero.
  const double scale = std::min(static_cast<double>(w) / page.Width, static_cast<double>(h) / page.Height);
  const int pw = static_cast<int>(page.Width * scale), ph = static_cast<int>(page.Height * scale);
  const int left = (pbPage.ClientWidth() - pw) / 2, top = (pbPage.ClientHeight() - ph) / 2;
  return {left, top, left + pw, top + ph};
}

void TfrmPrintPreview::PaintView(TCanvas& canvas) {
  canvas.Brush = TBrush{ViewBackground, TBrushStyle::Solid};
  canvas.FillRect(pbPage.ClientRect());
  if (pages_.empty()) return;
  const TRect r = PageRectInView();
  canvas.Brush.Color = clBlack;  // a shadow under the sheet
  canvas.FillRect(r.Offset(3, 3));
  // The scale is taken from the sheet's whole-pixel width, so the page's right edge falls on that
  // of the rectangle.
  TScaledCanvas scaled(canvas, static_cast<double>(r.Width()) / printer_.PageSize.Width, {r.Left, r.Top});
  printer_.PaintPage(scaled, pages_[pageIndex_]);
}

}  // namespace vantrel
