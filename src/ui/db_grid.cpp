/*
 * Draws a table over a record set onto a canvas and turns mouse and key input into scrolling, cell
 * selection, sorting and column resizing. No geometry is kept: Layout works it out from size,
 * options and row count, Spans places the columns in it, and painting and hit testing both use
 * these two, so they agree. The scroll position lives in topRow_ and leftCol_, which SetTopRow and
 * SetLeftCol clamp; code that changes rows, widths or size passes them their present values again.
 * The current row belongs to the record set, the selected column to the grid. Between BeginUpdate
 * and EndUpdate, painting and notifications are held back, and the outermost EndUpdate catches up.
 */
#include "ui/db_grid.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "common/file_system.h"
#include "common/record_set.h"
#include "ui/application.h"
#include "ui/db_grid_accessible.h"
#include "ui/display_format.h"

namespace vantrel {

namespace {

// Thickness of both bars and also the side of their square arrow buttons, so a vertical bar's
// track is its height less 32.
constexpr int kScrollBarSize = 16;
constexpr int kResizeSlop = 3;  // pixels either side of a title border that start a drag
constexpr int kCellMargin = 2;  // text inset of data cells
constexpr int kCheckBoxSize = 13;
constexpr int kMarkerSize = 4;    // half the base of the sort triangle
constexpr int kWheelDelta = 120;  // one notch
constexpr int kRowsPerNotch = 3;
// The least thumb length; a vertical track shorter than this gets no thumb, and a horizontal one
// needs twice as much.
constexpr int kMinThumb = 8;

unsigned AlignFlags(TAlignment a) {
  switch (a) {
    case TAlignment::RightJustify:
      return tf::Right;
    case TAlignment::Center:
      return tf::Center;
    default:
      return tf::Left;
  }
}

// The right and bottom edges are exclusive, so rectangles that merely touch have no common part
// and give nullopt.
std::optional<TRect> Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.Left >= r.Right || r.Top >= r.Bottom) return std::nullopt;
  return r;
}

// Right and bottom are outside, so of two adjoining rectangles just one claims a point on their
// shared edge.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A raised (or sunken) one-pixel edge inside `r`.
void DrawEdge(TCanvas& canvas, const TRect& r, bool raised) {
  // Anything less than two pixels wide or high has no room for two opposite edges and is left
  // undrawn.
  if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2) return;
  TColor light = raised ? clBtnHighlight : clBtnShadow;
  TColor dark = raised ? clBtnShadow : clBtnHighlight;
  canvas.Pen = TPen{light, 1, TPenStyle::Solid};
  canvas.Line({r.Left, r.Bottom - 1}, {r.Left, r.Top});
  canvas.Line({r.Left, r.Top}, {r.Right - 1, r.Top});
  // The second pair of lines is drawn over the ends of the first, so the top-right and bottom-left
  // corners take this colour.
  canvas.Pen = TPen{dark, 1, TPenStyle::Solid};
  canvas.Line({r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1});
  canvas.Line({r.Right - 1, r.Bottom - 1}, {r.Left - 1, r.Bottom - 1});
}

// A picture of an edit button, from a Windows bitmap file.
struct TGlyph {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;   // rows from the top
  TColor Transparent = clNone;  // the bottom-left pixel's colour, as button glyphs have it
};

// Reads `bytes` bytes, the lowest first: 36 04 (hex) gives 0x0436. There is no bounds check here;
// callers compare the range with the file size beforehand. The cast to unsigned char keeps bytes
// above 0x7F from being sign-extended into the result.
std::uint32_t ReadLe(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

// An uncompressed bitmap of 1, 4, 8, 24 or 32 bits per pixel; anything else (or a
// damaged file) gives none, and the button shows "..." instead.
std::optional<TGlyph> ReadBitmapFile(const std::string& path) {
  constexpr int kMaxSide = 256;
  auto data = ReadWholeFile(path);
  // 54 bytes are the 14 of the file header and the 40 of the smallest info header accepted below,
  // so the fixed header fields can be read without further size checks.
  if (!data || data->size() < 54 || data->compare(0, 2, "BM") != 0) return std::nullopt;
  const std::string& b = *data;
  const std::uint32_t offset = ReadLe(b, 10, 4);
  const std::uint32_t headerSize = ReadLe(b, 14, 4);
  const auto width = static_cast<std::int32_t>(ReadLe(b, 18, 4));
  const auto rawHeight = static_cast<std::int32_t>(ReadLe(b, 22, 4));
  const int bpp = static_cast<int>(ReadLe(b, 28, 2));
  const std::uint32_t compression = ReadLe(b, 30, 4);
  // A negative height marks rows stored from the top; a positive one means the bottom row comes
  // first.
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  if (headerSize < 40 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return std::nullopt;
  if (compression != 0 && !(compression == 3 && bpp == 32)) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  std::vector<TColor> palette;
  if (bpp <= 8) {
    std::uint32_t used = ReadLe(b, 46, 4);
    // A count of 0, or one larger than the depth can index, stands for the full palette: at 4 bits
    // per pixel both give 16 entries.
    std::size_t count = used != 0 && used <= (1u << bpp) ? used : (1u << bpp);
    std::size_t at = 14 + headerSize;
    if (at + count * 4 > b.size()) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k, at += 4) {
      palette.push_back(static_cast<TColor>(ReadLe(b, at, 3)) & 0xFFFFFF);  // stored B, G, R
    }
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes of which 15 carry pixels.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  // The whole pixel area has to lie within the file, because the loops below index into it without
  // checks.
  if (offset + stride * static_cast<std::size_t>(height) > b.size()) return std::nullopt;
  TGlyph g;
  g.Width = width;
  g.Height = height;
  g.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Turns the file's row order into rows from the top: with 16 rows stored bottom-up, y = 0
    // reads stored row 15.
    std::size_t row = offset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t rgb = 0;  // 0x00RRGGBB
      if (bpp >= 24) {
        rgb = ReadLe(b, row + static_cast<std::size_t>(x) * (bpp / 8), 3);
      } else {
        std::size_t bit = static_cast<std::size_t>(x) * bpp;
        auto byte = static_cast<unsigned char>(b[row + bit / 8]);
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 1 gives bit 4 and
        // a shift of 8 - 4 - 4 = 0, the low half; at 1 bit, x = 0 gives a shift of 7.
        unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // A short palette may not cover an index found in the pixels; such a pixel becomes black.
        rgb = index < palette.size() ? palette[index] : 0;
      }
      // The colour layout of the model is 0x00BBGGRR.
      TColor c = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
      g.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          c;
    }
  }
  // Pixels are held from the top by now, whatever the file's order, so the bottom-left one is the
  // first of the last row.
  g.Transparent = g.Pixels[static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(width)];
  return g;
}

// Sets the drawing row for the time of a cell handler, also when it throws.
class TDrawingRowScope {
 public:
  TDrawingRowScope(int& slot, int row) : slot_(slot) { slot_ = row; }
  // -1 means that no row is being drawn; DefaultDrawColumnCell then leaves out text and tick. The
  // former value is not restored, so these scopes must not be nested.
  ~TDrawingRowScope() { slot_ = -1; }
  TDrawingRowScope(const TDrawingRowScope&) = delete;
  TDrawingRowScope& operator=(const TDrawingRowScope&) = delete;

 private:
  int& slot_;
};

}  // namespace

// The parts of the grid the header does not show: resolved fields, the footer cache and
// the state of a mouse drag.
struct TDBGrid::TState {
  // One column's remembered field lookup: Name, Set and FieldCount are what it was made from,
  // Index is the answer. A fresh link equals the state "no set, no name", for which Index -1 is
  // already right.
  struct TFieldLink {
    std::string Name;
    const TRecordSet* Set = nullptr;
    int FieldCount = -1;
    int Index = -1;
  };
  std::vector<TFieldLink> fields;  // per column, re-resolved when its name or record set changes

  // Set when rows or columns change, cleared by ComputeFooter; the sums are worked out at the next
  // FooterText, not at the change.
  bool footerDirty = true;
  std::vector<std::string> footerTexts;

  enum class TDrag { None, Resize, VertThumb };
  TDrag drag = TDrag::None;
  // The column being resized, with the mouse x and the width at the press. The width during the
  // drag is worked out from these starting values.
  int dragColumn = -1;
  int dragStartX = 0;
  int dragStartWidth = 0;
  int thumbGrab = 0;  // pixels from the thumb's top to the point grabbed

  std::map<std::string, std::optional<TGlyph>> glyphs;  // by file, read once

  int wheelRest = 0;  // part of a notch not yet scrolled
  // While the mouse is over a title with a hint or a cut cell, the control's hint is
  // that one; its own hint and ShowHint come back when the mouse leaves.
  bool spotHint = false;
  std::string ownHint;
  bool ownShowHint = false;

  // Compared by address to notice a change of record set; it is not dereferenced.
  const TRecordSet* shownSet = nullptr;  // the record set of the last layout
  // Remembers that CurrentMoved came during an update, however often, so EndUpdate reports it
  // once.
  bool currentMovedInUpdate = false;
};

// Where everything sits in the client area for the current size, options and row count.
struct TDBGrid::TLayout {
  TRect Inner;       // inside the border
  int TitleTop = 0;  // title row: TitleTop .. DataTop
  int DataTop = 0;
  int DataBottom = 0;  // data rows end here; the footer row follows
  int FooterBottom = 0;
  int DataRight = 0;  // cells end here; the vertical bar follows
  bool VertBar = false;
  bool HorzBar = false;
  // A row cut off at the bottom is not counted here, though Paint draws it and MouseCoord finds
  // it.
  int VisibleRows = 0;  // whole rows
  int RowCount = 0;
  // The vertical bar runs beside title and footer as well as the data rows and ends where the
  // horizontal bar begins, which leaves a square at the corner when both show.
  TRect VertBarRect() const { return {DataRight, Inner.Top, DataRight + kScrollBarSize, FooterBottom}; }
  TRect HorzBarRect() const { return {Inner.Left, FooterBottom, DataRight, FooterBottom + kScrollBarSize}; }
};

// The horizontal place of one visible column, by its index in columns_ with hidden columns
// counted. Spans lists them from left to right, and just the last can reach past DataRight, so
// users of a span cut it there.
struct TDBGrid::TSpan {
  int Column = -1;
  int Left = 0;
  int Right = 0;  // unclipped
};

TDBGrid::TDBGrid(TForm& owner, std::string name)
    : TPaintedControl(owner, std::move(name)), state_(std::make_unique<TState>()) {
  // Setting a colour also ends ParentColor, so a colour change of the form does not reach the
  // grid.
  SetColor(clWindow);
  SetTabStop(true);
}

TDBGrid::~TDBGrid() = default;

// --- columns -----------------------------------------------------------------------------

TGridColumn& TDBGrid::AddColumn() {
  // Columns are held by pointer, so the reference returned stays good when later columns make the
  // vector grow; ClearColumns ends it.
  columns_.push_back(std::make_unique<TGridColumn>());
  ColumnsChanged();
  return *columns_.back();
}

void TDBGrid::ClearColumns() {
  columns_.clear();
  // Reset here and not left to ColumnsChanged, which does nothing during an update and would leave
  // both indexes pointing at columns that are gone.
  leftCol_ = 0;
  selectedIndex_ = 0;
  ColumnsChanged();
}

TGridColumn& TDBGrid::Column(int index) {
  if (index < 0 || index >= ColumnCount()) throw std::out_of_range("TDBGrid::Column: index out of range");
  return *columns_[static_cast<std::size_t>(index)];
}

const TGridColumn& TDBGrid::Column(int index) const {
  if (index < 0 || index >= ColumnCount()) throw std::out_of_range("TDBGrid::Column: index out of range");
  return *columns_[static_cast<std::size_t>(index)];
}

void TDBGrid::BeginUpdate() { ++updateCount_; }

void TDBGrid::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored; otherwise the count would go negative and upset
  // later pairs. Nested pairs take effect at the outermost end.
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0) return;
  // Comes first, so the scroll position fits the new columns and rows before CurrentMoved scrolls
  // the current row into view.
  ColumnsChanged();
  if (state_->currentMovedInUpdate || state_->shownSet != DataSet()) CurrentMoved();
}

void TDBGrid::ColumnsChanged() {
  if (updateCount_ > 0) return;
  state_->footerDirty = true;
  // With 3 columns left, a selected index of 5 becomes 2; with none it becomes 0. OnCellChanged is
  // not raised for this.
  if (selectedIndex_ >= ColumnCount()) selectedIndex_ = std::max(0, ColumnCount() - 1);
  // Passing the present values looks idle, but the setters clamp them again to the new columns,
  // widths and room.
  SetLeftCol(leftCol_);
  SetTopRow(topRow_);
  Invalidate();
}

// Gives the field index for a column, or -1 when the column is out of range, has no field name or
// there is no record set. Painting calls this for each cell, so the lookup by name is repeated
// only when the name, the set or its field count differs from the remembered one.
int TDBGrid::FieldOf(int column) const {
  if (column < 0 || column >= ColumnCount()) return -1;
  auto& links = state_->fields;
  if (links.size() < columns_.size()) links.resize(columns_.size());
  auto& link = links[static_cast<std::size_t>(column)];
  const TRecordSet* set = DataSet();
  const std::string& name = columns_[static_cast<std::size_t>(column)]->FieldName;
  int fieldCount = set != nullptr ? set->FieldCount() : -1;
  if (link.Set != set || link.FieldCount != fieldCount || link.Name != name) {
    link.Set = set;
    link.FieldCount = fieldCount;
    link.Name = name;
    link.Index = set != nullptr && !name.empty() ? set->FieldIndex(name) : -1;
  }
  return link.Index;
}

// A missing or closed record set counts as empty, so callers need no test of their own before
// looping over rows.
int TDBGrid::RowCount() const {
  const TRecordSet* set = DataSet();
  return set != nullptr && set->Active() ? set->RecordCount() : 0;
}

// The footer takes the row index just after the data: with rows 0 to 9 it is row 10. MouseCoord
// reports it and CellTextFits recognises it by this number.
int TDBGrid::FooterRow() const { return RowCount(); }

// Record numbers start at 1 and rows at 0, so record 1 is row 0; without an open record set the
// answer is -1.
int TDBGrid::CurrentRow() const {
  const TRecordSet* set = DataSet();
  return set != nullptr && set->Active() ? set->RecNo() - 1 : -1;
}

// --- layout ------------------------------------------------------------------------------

TDBGrid::TLayout TDBGrid::Layout() const {
  TLayout l;
  int border = BorderSingle ? 1 : 0;
  // A client area smaller than the border would turn the rectangle inside out; the lower limit
  // makes it empty instead.
  l.Inner = {border, border, std::max(border, ClientWidth() - border),
             std::max(border, ClientHeight() - border)};
  l.RowCount = RowCount();
  // At least 1, since the height is divided by it below. Painting and hit testing apply the same
  // limit, so rows stay where this layout counts them.
  int rowHeight = std::max(1, RowHeight);
  int titleHeight = ShowTitles ? std::max(0, TitleHeight) : 0;
  int footerHeight = FooterRowCount > 0 ? rowHeight : 0;
  int totalWidth = 0;
  for (const auto& c : columns_) {
    if (c->Visible) totalWidth += std::max(0, c->Width);
  }
  l.VertBar = VertScrollAlways;
  // Each bar takes room from the other, hence two passes. With 300 x 200 inside, a 20 high title,
  // 20 high rows, 10 rows and 290 of columns: pass one sees 9 rows and turns on the vertical bar;
  // pass two has 284 of width, turns on the horizontal bar and is left with 164 / 20 = 8 rows. A
  // bar can only increase the need for the other, so a third pass would change nothing.
  for (int pass = 0; pass < 2; ++pass) {
    int width = l.Inner.Right - l.Inner.Left - (l.VertBar ? kScrollBarSize : 0);
    l.HorzBar = HorzScrollVisible && totalWidth > width;
    int height = l.Inner.Bottom - l.Inner.Top - titleHeight - footerHeight - (l.HorzBar ? kScrollBarSize : 0);
    l.VisibleRows = std::max(0, height / rowHeight);
    if (!VertScrollAlways) l.VertBar = l.RowCount > l.VisibleRows;
  }
  // The lower limits from here on keep TitleTop, DataTop, DataBottom and FooterBottom in order, so
  // a grid that is too small gets empty areas, not negative heights.
  l.DataRight = std::max(l.Inner.Left, l.Inner.Right - (l.VertBar ? kScrollBarSize : 0));
  l.TitleTop = l.Inner.Top;
  l.DataTop = l.TitleTop + titleHeight;
  l.FooterBottom = std::max(l.DataTop, l.Inner.Bottom - (l.HorzBar ? kScrollBarSize : 0));
  l.DataBottom = std::max(l.DataTop, l.FooterBottom - footerHeight);
  return l;
}

// Indexes of the visible columns after the frozen ones, in rising order, which the binary searches
// in SetLeftCol and ScrollColumnIntoView need. Hidden columns do not use up FrozenCols: with one
// frozen column and column 0 hidden, column 1 is the frozen one and the list starts at 2.
std::vector<int> TDBGrid::ScrollableColumns() const {
  std::vector<int> out;
  int frozen = 0;
  for (int c = 0; c < ColumnCount(); ++c) {
    if (!columns_[static_cast<std::size_t>(c)]->Visible) continue;
    if (frozen < FrozenCols) {
      ++frozen;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::vector<TDBGrid::TSpan> TDBGrid::Spans(const TLayout& l) const {
  std::vector<TSpan> spans;
  int x = l.Inner.Left;
  int frozen = 0;
  int c = 0;
  // Frozen columns are placed whatever the scroll position. Afterwards `c` stands just behind the
  // last of them, the earliest place where the scrolled part may begin.
  for (; c < ColumnCount() && frozen < FrozenCols; ++c) {
    const auto& col = *columns_[static_cast<std::size_t>(c)];
    if (!col.Visible) continue;
    ++frozen;
    if (x < l.DataRight) spans.push_back({c, x, x + std::max(0, col.Width)});
    x += std::max(0, col.Width);
  }
  // Columns between the frozen ones and leftCol_ are skipped without using any width, and that is
  // the whole of horizontal scrolling. A column of width 0 still gets a span, which ResizeBorderAt
  // needs to find its border.
  for (c = std::max(c, leftCol_); c < ColumnCount() && x < l.DataRight; ++c) {
    const auto& col = *columns_[static_cast<std::size_t>(c)];
    if (!col.Visible) continue;
    spans.push_back({c, x, x + std::max(0, col.Width)});
    x += std::max(0, col.Width);
  }
  return spans;
}

int TDBGrid::FrozenRight(const TLayout& l) const {
  int x = l.Inner.Left;
  int frozen = 0;
  for (const auto& col : columns_) {
    if (frozen >= FrozenCols) break;
    if (!col->Visible) continue;
    ++frozen;
    x += std::max(0, col->Width);
  }
  // Frozen columns wider than the data area are cut off at its end, so the room left for scrolling
  // is never negative.
  return std::min(x, l.DataRight);
}

// The last left column at which the scrolled columns still fill the width: scrolling
// further right would only show empty space.
int TDBGrid::MaxLeftCol() const {
  std::vector<int> cols = ScrollableColumns();
  if (cols.empty()) return 0;
  TLayout l = Layout();
  int room = l.DataRight - FrozenRight(l);
  int used = 0;
  std::size_t k = cols.size();
  // Adds up widths from the last column backwards until the next would not fit. With 250 of room
  // and four columns of 100, the last two use 200 and a third would make 300, so the answer is the
  // third column, index 2.
  while (k > 0) {
    int w = std::max(0, columns_[static_cast<std::size_t>(cols[k - 1])]->Width);
    // The last column is accepted even when it is wider than the room; otherwise no column could
    // stand at the left.
    if (used + w > room && k < cols.size()) break;
    used += w;
    --k;
  }
  return cols[std::min(k, cols.size() - 1)];
}

int TDBGrid::VisibleRowCount() const { return Layout().VisibleRows; }

int TDBGrid::DataAreaWidth() const {
  const TLayout l = Layout();
  return l.DataRight - l.Inner.Left;
}

void TDBGrid::SetTopRow(int row) {
  TLayout l = Layout();
  // The last top row that still fills the view: 100 rows with 9 visible give 91.
  int maxTop = std::max(0, l.RowCount - l.VisibleRows);
  row = std::clamp(row, 0, maxTop);
  // Nothing changed, so no repaint; this also makes it cheap to call with the present value just
  // for the clamping.
  if (row == topRow_) return;
  topRow_ = row;
  Invalidate();
}

void TDBGrid::SetLeftCol(int column) {
  std::vector<int> cols = ScrollableColumns();
  int wanted = 0;
  if (!cols.empty()) {
    int maxLeft = MaxLeftCol();
    // A hidden or frozen column is moved on to the next scrollable one: with 2, 3 and 5
    // scrollable, asking for 4 gives 5. Beyond the end it is the last one, and in either case
    // MaxLeftCol has the final word.
    auto it = std::lower_bound(cols.begin(), cols.end(), column);
    wanted = it == cols.end() ? cols.back() : *it;
    wanted = std::min(wanted, maxLeft);
  }
  if (wanted == leftCol_) return;
  leftCol_ = wanted;
  Invalidate();
}

void TDBGrid::SetSelectedIndex(int column) {
  if (ColumnCount() == 0) return;
  column = std::clamp(column, 0, ColumnCount() - 1);
  if (column != selectedIndex_) {
    selectedIndex_ = column;
    Invalidate();
    if (OnCellChanged) OnCellChanged(*this);
  }
  // Runs even when the selection stays, because the user may have scrolled the selected column out
  // of view.
  ScrollColumnIntoView(column);
}

void TDBGrid::ScrollColumnIntoView(int column) {
  std::vector<int> cols = ScrollableColumns();
  // Frozen columns do not scroll and hidden ones have no place, so there is nothing to do for
  // either.
  if (std::find(cols.begin(), cols.end(), column) == cols.end()) return;
  if (column < leftCol_) {
    SetLeftCol(column);
    return;
  }
  TLayout l = Layout();
  // Move the left column right until `column` ends inside the data area.
  for (;;) {
    int x = FrozenRight(l);
    bool fits = false;
    for (int c = leftCol_; c < ColumnCount(); ++c) {
      const auto& col = *columns_[static_cast<std::size_t>(c)];
      if (!col.Visible) continue;
      x += std::max(0, col.Width);
      if (c == column) {
        // A column wider than the room can never end inside it; standing at the left is then taken
        // as good enough.
        fits = x <= l.DataRight || c == leftCol_;
        break;
      }
    }
    if (fits) return;
    int before = leftCol_;
    auto it = std::upper_bound(cols.begin(), cols.end(), leftCol_);
    if (it == cols.end()) return;
    SetLeftCol(*it);
    // SetLeftCol caps at MaxLeftCol, so it may refuse to move; without this test the loop would
    // not end.
    if (leftCol_ == before) return;
  }
}

void TDBGrid::ScrollHorz(THorzScroll request) {
  std::vector<int> cols = ScrollableColumns();
  if (cols.empty()) return;
  auto it = std::find(cols.begin(), cols.end(), leftCol_);
  // Steps are counted in places within the scrollable list and not in column indexes, so one step
  // passes over hidden columns. RightEnd asks for the last column and SetLeftCol reduces that to
  // the last useful one.
  std::size_t pos = it == cols.end() ? 0 : static_cast<std::size_t>(it - cols.begin());
  switch (request) {
    case THorzScroll::LeftEnd:
      SetLeftCol(cols.front());
      break;
    case THorzScroll::LineLeft:
      if (pos > 0) SetLeftCol(cols[pos - 1]);
      break;
    case THorzScroll::LineRight:
      if (pos + 1 < cols.size()) SetLeftCol(cols[pos + 1]);
      break;
    case THorzScroll::RightEnd:
      SetLeftCol(cols.back());
      break;
  }
}

void TDBGrid::ScrollRows(int delta) { SetTopRow(topRow_ + delta); }

void TDBGrid::ScrollCurrentIntoView() {
  int current = CurrentRow();
  if (current < 0) return;
  TLayout l = Layout();
  if (current < topRow_) {
    SetTopRow(current);
  } else if (l.VisibleRows > 0 && current >= topRow_ + l.VisibleRows) {
    // Moves no further than needed, so the row becomes the last whole one: row 20 with 9 visible
    // gives top row 12, showing 12 to 20.
    SetTopRow(current - l.VisibleRows + 1);
  }
}

TDBGrid::TCellHit TDBGrid::MouseCoord(int x, int y) const {
  TCellHit hit;
  TLayout l = Layout();
  // The scroll bars and the border lie outside these limits and leave the hit as it was made.
  if (x < l.Inner.Left || x >= l.DataRight || y < l.Inner.Top || y >= l.FooterBottom) return hit;
  for (const TSpan& s : Spans(l)) {
    // A point right of the last column matches no span: the row is still reported below, but
    // Column keeps its initial value, so callers test it.
    if (x >= s.Left && x < std::min(s.Right, l.DataRight)) {
      hit.Column = s.Column;
      break;
    }
  }
  if (y < l.DataTop) {
    hit.Title = true;
    hit.Row = -1;
  } else if (y >= l.DataBottom) {
    hit.Footer = true;
    hit.Row = FooterRow();
  } else {
    // With DataTop 21, rows 20 high and topRow_ 5, y = 65 gives 5 + 44 / 20 = row 7. A row cut off
    // at the bottom is found too.
    int row = topRow_ + (y - l.DataTop) / std::max(1, RowHeight);
    if (row < l.RowCount) {
      hit.Data = true;
      hit.Row = row;
    } else {
      hit.Row = -2;  // below the last row
    }
  }
  return hit;
}

// Gives the whole cell with its grid lines, even where part of it reaches past the data area;
// nullopt means that the cell is scrolled out of view, hidden or not there.
std::optional<TRect> TDBGrid::CellRect(int column, int viewRow) const {
  if (column < 0 || column >= ColumnCount() || viewRow < topRow_) return std::nullopt;
  TLayout l = Layout();
  if (viewRow >= l.RowCount) return std::nullopt;
  int top = l.DataTop + (viewRow - topRow_) * std::max(1, RowHeight);
  if (top >= l.DataBottom) return std::nullopt;
  for (const TSpan& s : Spans(l)) {
    if (s.Column == column) return TRect{s.Left, top, s.Right, top + std::max(1, RowHeight)};
  }
  return std::nullopt;
}

std::optional<TRect> TDBGrid::FixedCellRect(int column, bool footer) const {
  if (column < 0 || column >= ColumnCount()) return std::nullopt;
  TLayout l = Layout();
  const int top = footer ? l.DataBottom : l.TitleTop;
  const int bottom = footer ? l.FooterBottom : l.DataTop;
  // The strip has no height when titles or the footer are switched off, or when the grid is too
  // low for it.
  if (bottom <= top) return std::nullopt;
  for (const TSpan& s : Spans(l)) {
    if (s.Column == column) return TRect{s.Left, top, s.Right, bottom};
  }
  return std::nullopt;
}

// --- texts -------------------------------------------------------------------------------

std::string_view TDBGrid::RawText(int column, int viewRow) const {
  int field = FieldOf(column);
  // A field index of 0 or more implies a record set, and a row below RowCount an open one, so
  // DataSet() can be followed without another test.
  if (field < 0 || viewRow < 0 || viewRow >= RowCount()) return {};
  return DataSet()->CellText(viewRow, field);
}

std::string TDBGrid::CellDisplayText(int column, int viewRow) const {
  std::string_view raw = RawText(column, viewRow);
  const TGridColumn& col = Column(column);
  // The key list translates stored values to labels by position: with keys 0, 1 and labels No,
  // Yes, a stored 1 shows Yes. A value without key or label shows as stored, and DisplayFormat is
  // not applied in such a column. Check box columns use their keys in CellChecked instead.
  if (!col.Checkboxes && !col.KeyList.empty()) {
    for (std::size_t i = 0; i < col.KeyList.size(); ++i) {
      if (col.KeyList[i] == raw) return i < col.PickList.size() ? col.PickList[i] : std::string(raw);
    }
    return std::string(raw);
  }
  if (!col.DisplayFormat.empty()) return FormatNumberText(raw, col.DisplayFormat);
  return std::string(raw);
}

bool TDBGrid::CellChecked(int column, int viewRow) const {
  const TGridColumn& col = Column(column);
  // In a check box column the first key is the checked value; a cell holding anything else, or a
  // column without keys, counts as unchecked.
  return !col.KeyList.empty() && RawText(column, viewRow) == col.KeyList.front();
}

// Fills the text of each footer cell in one go. Sums and averages read every row of the record
// set, which is why the result is cached and painting goes through FooterText.
void TDBGrid::ComputeFooter() const {
  ++footerComputations_;
  auto& texts = state_->footerTexts;
  texts.assign(columns_.size(), std::string());
  int rows = RowCount();
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const TGridColumn& col = *columns_[c];
    switch (col.Footer.ValueType) {
      case TFooterValueType::None:
        break;
      case TFooterValueType::StaticText:
        texts[c] = col.Footer.Value;
        break;
      case TFooterValueType::Count:
        texts[c] = std::to_string(rows);
        break;
      case TFooterValueType::Sum:
      case TFooterValueType::Average: {
        int field = FieldOf(static_cast<int>(c));
        // Without a field there is nothing to add up, and the text stays empty.
        if (field < 0) break;
        const TRecordSet& set = *DataSet();
        TDecimalSum sum;
        for (int r = 0; r < rows; ++r) sum.Add(set.CellText(r, field));
        // The footer follows the column's number format when it can be parsed; without one the sum
        // is shown as TDecimalSum writes it.
        auto format = ParseNumberFormat(col.DisplayFormat);
        if (col.Footer.ValueType == TFooterValueType::Sum) {
          texts[c] = format ? FormatNumberText(sum.Text(), col.DisplayFormat) : sum.Text();
        } else {
          // Divides by the number of values the sum counted, not by the row count, and by at least
          // 1 so that a sum that counted nothing does not divide by zero. The decimals are those
          // of the column's format, or 2 without one.
          std::string avg =
              sum.Quotient(std::max<std::int64_t>(1, sum.Count()), format ? format->Decimals : 2);
          texts[c] = format ? FormatNumberText(avg, col.DisplayFormat) : avg;
        }
        break;
      }
    }
  }
  state_->footerDirty = false;
}

std::string TDBGrid::FooterText(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  // The size is compared too because columns added or cleared during an update do not set the
  // dirty flag; ColumnsChanged returns before that.
  if (state_->footerDirty || state_->footerTexts.size() != columns_.size()) ComputeFooter();
  return state_->footerTexts[static_cast<std::size_t>(column)];
}

void TDBGrid::SetColumnWidth(int column, int width) {
  TGridColumn& col = Column(column);
  width = std::max(0, width);
  if (col.Width == width) return;
  col.Width = width;
  // Another width can move MaxLeftCol, so the left column is clamped again before the repaint.
  SetLeftCol(leftCol_);
  Invalidate();
  if (OnColWidthsChanged) OnColWidthsChanged(*this);
}

// --- painting ----------------------------------------------------------------------------

void TDBGrid::Paint(TCanvas& canvas) {
  // Columns may be half set up during an update, so nothing is drawn; ColumnsChanged asks for the
  // paint once the update ends.
  if (updateCount_ > 0) return;
  TLayout l = Layout();
  std::vector<TSpan> spans = Spans(l);
  const std::optional<TRect> outerClip = canvas.ClipRect();
  // Narrows drawing to one cell within the clip region the canvas came with. False means that the
  // cell lies outside it, and the callers then skip the cell altogether.
  auto clipTo = [&](const TRect& r) -> bool {
    std::optional<TRect> clip = outerClip ? Intersect(r, *outerClip) : std::optional<TRect>(r);
    if (!clip) return false;
    canvas.SetClipRect(clip);
    return true;
  };
  int frozenRight = FrozenRight(l);
  auto cellClip = [&](const TSpan& s, int top, int bottom) {
    int left = s.Left;
    // Scrolled columns never draw over the frozen ones.
    bool frozen = s.Left < frozenRight && s.Right <= frozenRight;
    if (!frozen) left = std::max(left, frozenRight);
    return TRect{left, top, std::min(s.Right, l.DataRight), bottom};
  };

  // Background where no cell is.
  int cellsRight = spans.empty() ? l.Inner.Left : std::min(spans.back().Right, l.DataRight);
  canvas.Brush = TBrush{Color(), TBrushStyle::Solid};
  if (cellsRight < l.DataRight) canvas.FillRect({cellsRight, l.Inner.Top, l.DataRight, l.FooterBottom});
  int rowHeight = std::max(1, RowHeight);
  // One more than the whole rows, for a row cut off at the bottom; the lower limit covers a top
  // row beyond the present row count.
  int rowsDrawn = std::clamp(l.RowCount - topRow_, 0, l.VisibleRows + 1);
  int rowsBottom = std::min(l.DataTop + rowsDrawn * rowHeight, l.DataBottom);
  if (rowsBottom < l.DataBottom && cellsRight > l.Inner.Left)
    canvas.FillRect({l.Inner.Left, rowsBottom, cellsRight, l.DataBottom});

  // Title row.
  if (l.DataTop > l.TitleTop) {
    for (const TSpan& s : spans) {
      if (!clipTo(cellClip(s, l.TitleTop, l.DataTop))) continue;
      PaintTitleCell(canvas, s.Column, TRect{s.Left, l.TitleTop, s.Right, l.DataTop});
    }
  }

  // Data rows in view only, their memory asked for at once.
  if (const TRecordSet* set = DataSet(); set != nullptr && rowsDrawn > 0)
    set->PrefetchRows(topRow_, rowsDrawn);
  int current = CurrentRow();
  for (int i = 0; i < rowsDrawn; ++i) {
    int row = topRow_ + i;
    int top = l.DataTop + i * rowHeight;
    // When the rows fit the height exactly, the extra row would start at DataBottom, so it is
    // dropped here.
    if (top >= l.DataBottom) break;
    for (const TSpan& s : spans) {
      if (!clipTo(cellClip(s, top, std::min(top + rowHeight, l.DataBottom)))) continue;
      // Passes the full cell and lets the clip region do the cutting; a trimmed rectangle would
      // shift centred or right-aligned text in cells that are partly in view.
      PaintDataCell(canvas, s.Column, row, row == current, TRect{s.Left, top, s.Right, top + rowHeight});
    }
  }

  // Footer row.
  if (l.FooterBottom > l.DataBottom) {
    for (const TSpan& s : spans) {
      if (!clipTo(cellClip(s, l.DataBottom, l.FooterBottom))) continue;
      PaintFooterCell(canvas, s.Column, TRect{s.Left, l.DataBottom, s.Right, l.FooterBottom});
    }
  }

  // The bars and the border lie outside the last cell's clip region and would not show without
  // this.
  canvas.SetClipRect(outerClip);
  PaintScrollBars(canvas, l);
  if (BorderSingle) {
    TRect outer = ClientRect();
    if (Fixed3D && !Flat) {
      DrawEdge(canvas, outer, false);
    } else {
      canvas.Brush = TBrush{clWindowFrame, TBrushStyle::Solid};
      canvas.FrameRect(outer);
    }
  }
}

void TDBGrid::PaintTitleCell(TCanvas& canvas, int column, const TRect& cell) {
  TGridColumn& col = Column(column);
  canvas.Brush = TBrush{FixedColor, TBrushStyle::Solid};
  canvas.FillRect(cell);
  TRect face = cell;
  canvas.Pen = TPen{TitleLineColor, 1, TPenStyle::Solid};
  if (ColLines) {
    canvas.Line({cell.Right - 1, cell.Top}, {cell.Right - 1, cell.Bottom});
    // The grid lines are taken off the face, so the raised edge is drawn beside them and not over
    // them.
    face.Right -= 1;
  }
  if (RowLines) {
    canvas.Line({cell.Left, cell.Bottom - 1}, {cell.Right, cell.Bottom - 1});
    face.Bottom -= 1;
  }
  if (Fixed3D) DrawEdge(canvas, face, true);
  TRect text = cell.Inflate(-std::max(0, TitleTextMargin), 0);
  if (col.Title.SortMarker != TSortMarker::None) {
    // With a marker size of 4 the centre is 8 pixels from the right, so the triangle covers 12 to
    // 4 pixels from it. The text ends 14 pixels from the right, which leaves a gap of 2.
    int cx = cell.Right - 4 - kMarkerSize * 2 + kMarkerSize;
    int cy = (cell.Top + cell.Bottom) / 2;
    text.Right = std::max(text.Left, cell.Right - 6 - kMarkerSize * 2);
    std::vector<TPoint> tri;
    // Ascending points up, with the base 2 pixels below the middle and the tip 3 above it; the
    // other marker is its mirror image.
    if (col.Title.SortMarker == TSortMarker::Ascending) {
      tri = {{cx - kMarkerSize, cy + kMarkerSize / 2},
             {cx + kMarkerSize, cy + kMarkerSize / 2},
             {cx, cy - kMarkerSize / 2 - 1}};
    } else {
      tri = {{cx - kMarkerSize, cy - kMarkerSize / 2},
             {cx + kMarkerSize, cy - kMarkerSize / 2},
             {cx, cy + kMarkerSize / 2 + 1}};
    }
    canvas.Pen = TPen{clBtnShadow, 1, TPenStyle::Solid};
    canvas.Brush = TBrush{clBtnShadow, TBrushStyle::Solid};
    canvas.Polygon(tri);
  }
  canvas.Font = TitleFont;
  canvas.Brush = TBrush{FixedColor, TBrushStyle::Clear};
  canvas.TextRect(text, col.Title.Caption,
                  AlignFlags(col.Title.Alignment) | tf::VCenter | tf::SingleLine | tf::NoPrefix);
}

void TDBGrid::PaintDataCell(TCanvas& canvas, int column, int row, bool currentRow, const TRect& cell) {
  TGridColumn& col = Column(column);
  TRect inner = cell;
  if (ColLines) inner.Right -= 1;
  if (RowLines) inner.Bottom -= 1;

  TGridDrawState state;
  // The selection shows while the grid has the focus, or at any time with AlwaysShowSelection. It
  // covers the whole current row with RowSelect and otherwise one cell, while Focused is for that
  // one cell in either case.
  bool showSelection = AlwaysShowSelection || Focused();
  state.Selected = currentRow && showSelection && (RowSelect || column == selectedIndex_);
  state.Focused = currentRow && column == selectedIndex_ && Focused();

  canvas.Brush = TBrush{col.Color, TBrushStyle::Solid};
  canvas.Font = col.Font;
  {
    TDrawingRowScope scope(drawingRow_, row);
    // A handler takes over the whole cell, selection colours included: it finds the column's own
    // brush and font on the canvas and learns of the selection from `state`. The scope above tells
    // DefaultDrawColumnCell which row is meant, as its parameters do not carry one.
    if (OnDrawColumnCell) {
      OnDrawColumnCell(*this, canvas, inner, column, col, state);
    } else {
      if (state.Selected) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
      }
      if (DefaultDrawing) {
        DefaultDrawColumnCell(canvas, inner, column, col, state);
      } else {
        canvas.FillRect(inner);
      }
    }
  }

  // Drawn after the cell's content, so the button covers it. Without AlwaysShow just the current
  // row has one.
  if (col.EditButton.Visible && (col.EditButton.AlwaysShow || currentRow)) {
    PaintEditButton(canvas, col, EditButtonRect(col, inner));
  }
  // The lines come last and belong to the cell's outer edge, which `inner` left out.
  canvas.Pen = TPen{DataLineColor, 1, TPenStyle::Solid};
  if (ColLines) canvas.Line({cell.Right - 1, cell.Top}, {cell.Right - 1, cell.Bottom});
  if (RowLines) canvas.Line({cell.Left, cell.Bottom - 1}, {cell.Right, cell.Bottom - 1});
}

TRect TDBGrid::EditButtonRect(const TGridColumn& column, const TRect& inner) const {
  // A width of 0 or less makes the button fill the cell, and a width larger than the cell is cut
  // down to it. Painting and clicking both pass the cell without its grid lines, so the picture
  // and the area that reacts are the same.
  int width = column.EditButton.Width > 0 ? std::min(column.EditButton.Width, inner.Right - inner.Left)
                                          : inner.Right - inner.Left;
  return {inner.Right - width, inner.Top, inner.Right, inner.Bottom};
}

void TDBGrid::PaintEditButton(TCanvas& canvas, const TGridColumn& column, const TRect& r) {
  canvas.Brush = TBrush{clBtnFace, TBrushStyle::Solid};
  canvas.FillRect(r);
  DrawEdge(canvas, r, true);
  if (!column.EditButton.GlyphFile.empty()) {
    // A file that gave no picture stays in the map as an empty entry, so it is not read again at
    // each paint; changing the file later has no effect on this grid.
    auto [it, added] = state_->glyphs.try_emplace(column.EditButton.GlyphFile);
    if (added) it->second = ReadBitmapFile(column.EditButton.GlyphFile);
    if (const auto& glyph = it->second) {
      int left = (r.Left + r.Right - glyph->Width) / 2;
      int top = (r.Top + r.Bottom - glyph->Height) / 2;
      for (int y = 0; y < glyph->Height; ++y) {
        for (int x = 0; x < glyph->Width; ++x) {
          TColor c = glyph->Pixels[static_cast<std::size_t>(y * glyph->Width + x)];
          // Pixels in the transparent colour are left out, so the button face shows through. A
          // picture larger than the button starts left of or above it, and the test against `r`
          // crops it on all sides.
          if (c != glyph->Transparent && Inside(r, left + x, top + y)) canvas.SetPixel(left + x, top + y, c);
        }
      }
      return;
    }
  }
  canvas.Font = Font();
  canvas.Font.Color = clBtnText;
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.TextRect(r, "...", tf::Center | tf::VCenter | tf::SingleLine | tf::NoPrefix);
}

void TDBGrid::DefaultDrawColumnCell(TCanvas& canvas, const TRect& rect, int dataCol, TGridColumn& column,
                                    const TGridDrawState& /*state*/) {
  // Fills with whatever brush the canvas holds, which is how selection colours, or those a handler
  // has set, reach the cell.
  canvas.FillRect(rect);
  if (column.Checkboxes) {
    int cx = (rect.Left + rect.Right) / 2;
    int cy = (rect.Top + rect.Bottom) / 2;
    // The box is 13 pixels wide around the middle, from 6 left of it to 7 right of it, and the
    // tick below is placed relative to its corner.
    TRect box = RectOfSize(cx - kCheckBoxSize / 2, cy - kCheckBoxSize / 2, kCheckBoxSize, kCheckBoxSize);
    TBrush keep = canvas.Brush;
    canvas.Pen = TPen{clBtnShadow, 1, TPenStyle::Solid};
    canvas.Brush = TBrush{clWindow, TBrushStyle::Solid};
    canvas.Rectangle(box);
    if (drawingRow_ >= 0 && CellChecked(dataCol, drawingRow_)) {
      canvas.Pen = TPen{clWindowText, 2, TPenStyle::Solid};
      TPoint mark[] = {
          {box.Left + 3, box.Top + 6}, {box.Left + 5, box.Top + 9}, {box.Left + 10, box.Top + 3}};
      canvas.Polyline(mark);
    }
    // Puts the caller's brush back, since the box needed its own; the text branch does the same.
    canvas.Brush = keep;
    return;
  }
  std::string text = drawingRow_ >= 0 ? CellDisplayText(dataCol, drawingRow_) : std::string();
  if (text.empty()) return;
  TBrush keep = canvas.Brush;
  canvas.Brush.Style = TBrushStyle::Clear;
  const TRect textRect = rect.Inflate(-kCellMargin, 0);
  unsigned lines = column.WordWrap ? tf::WordBreak : tf::VCenter | tf::SingleLine;
  // Single-line text is shortened to the room before drawing. Wrapped text is broken over several
  // lines instead and so is not shortened.
  if (!column.WordWrap)
    text = FitTextToWidth(text, textRect.Width(), [&](std::string_view t) { return canvas.TextWidth(t); });
  canvas.TextRect(textRect, text, AlignFlags(column.Alignment) | lines | tf::NoPrefix);
  canvas.Brush = keep;
}

void TDBGrid::PaintFooterCell(TCanvas& canvas, int column, const TRect& cell) {
  const TGridColumn& col = Column(column);
  // Colour and font of a footer cell are optional in the column; without them the grid's common
  // ones apply.
  canvas.Brush = TBrush{col.Footer.Color.value_or(FooterColor), TBrushStyle::Solid};
  canvas.FillRect(cell);
  // The raised edge already separates the cells, so the column line is drawn only in the flat
  // look.
  if (Fixed3D) {
    DrawEdge(canvas, cell, true);
  } else if (ColLines) {
    canvas.Pen = TPen{TitleLineColor, 1, TPenStyle::Solid};
    canvas.Line({cell.Right - 1, cell.Top}, {cell.Right - 1, cell.Bottom});
  }
  std::string text = FooterText(column);
  if (text.empty()) return;
  canvas.Font = col.Footer.Font.value_or(FooterFont);
  canvas.Brush.Style = TBrushStyle::Clear;
  const TRect textRect = cell.Inflate(-kCellMargin, 0);
  text = FitTextToWidth(text, textRect.Width(), [&](std::string_view t) { return canvas.TextWidth(t); });
  canvas.TextRect(textRect, text,
                  AlignFlags(col.Footer.Alignment) | tf::VCenter | tf::SingleLine | tf::NoPrefix);
}

// Works out the track and thumb for painting, clicks and dragging alike. With a track of 200, 100
// rows and 10 visible, the thumb is 200 * 10 / 100 = 20 long; at top row 45 of at most 90 it
// starts 180 * 45 / 90 = 90 below the track's top.
TDBGrid::TThumb TDBGrid::VertThumb(const TLayout& l) const {
  TRect bar = l.VertBarRect();
  TThumb t;
  t.TrackTop = bar.Top + kScrollBarSize;
  t.TrackBottom = std::max(t.TrackTop, bar.Bottom - kScrollBarSize);
  int track = t.TrackBottom - t.TrackTop;
  int maxTop = std::max(0, l.RowCount - l.VisibleRows);
  // When the rows fit or the track is too short, the result stays not enabled: no thumb is drawn,
  // and a click in the track does nothing.
  if (maxTop == 0 || track < kMinThumb) return t;
  // The products are formed in 64 bits, because pixels times a large row count can exceed an int.
  t.Length =
      std::clamp(static_cast<int>(static_cast<long long>(track) * l.VisibleRows / std::max(1, l.RowCount)),
                 kMinThumb, track);
  t.Top = t.TrackTop + static_cast<int>(static_cast<long long>(track - t.Length) * topRow_ / maxTop);
  t.Enabled = true;
  return t;
}

void TDBGrid::PaintScrollBars(TCanvas& canvas, const TLayout& l) {
  auto button = [&](const TRect& r, int dir) {  // dir: 0 up, 1 down, 2 left, 3 right
    canvas.Brush = TBrush{clBtnFace, TBrushStyle::Solid};
    canvas.FillRect(r);
    DrawEdge(canvas, r, true);
    int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    std::vector<TPoint> tri;
    switch (dir) {
      case 0:
        tri = {{cx - 3, cy + 2}, {cx + 3, cy + 2}, {cx, cy - 2}};
        break;
      case 1:
        tri = {{cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy + 2}};
        break;
      case 2:
        tri = {{cx + 2, cy - 3}, {cx + 2, cy + 3}, {cx - 2, cy}};
        break;
      default:
        tri = {{cx - 2, cy - 3}, {cx - 2, cy + 3}, {cx + 2, cy}};
        break;
    }
    canvas.Pen = TPen{clBtnText, 1, TPenStyle::Solid};
    canvas.Brush = TBrush{clBtnText, TBrushStyle::Solid};
    canvas.Polygon(tri);
  };
  if (l.VertBar) {
    TRect bar = l.VertBarRect();
    canvas.Brush = TBrush{clScrollBar, TBrushStyle::Solid};
    canvas.FillRect(bar);
    button({bar.Left, bar.Top, bar.Right, bar.Top + kScrollBarSize}, 0);
    button({bar.Left, bar.Bottom - kScrollBarSize, bar.Right, bar.Bottom}, 1);
    TThumb t = VertThumb(l);
    if (t.Enabled) {
      TRect thumb{bar.Left, t.Top, bar.Right, t.Top + t.Length};
      canvas.Brush = TBrush{clBtnFace, TBrushStyle::Solid};
      canvas.FillRect(thumb);
      DrawEdge(canvas, thumb, true);
    }
  }
  if (l.HorzBar) {
    TRect bar = l.HorzBarRect();
    canvas.Brush = TBrush{clScrollBar, TBrushStyle::Solid};
    canvas.FillRect(bar);
    button({bar.Left, bar.Top, bar.Left + kScrollBarSize, bar.Bottom}, 2);
    button({bar.Right - kScrollBarSize, bar.Top, bar.Right, bar.Bottom}, 3);
    std::vector<int> cols = ScrollableColumns();
    int track = bar.Right - bar.Left - 2 * kScrollBarSize;
    if (cols.size() > 1 && track >= kMinThumb * 2) {
      auto pos = std::find(cols.begin(), cols.end(), leftCol_) - cols.begin();
      // The horizontal thumb counts columns, not pixels: with 5 scrollable columns and a track of
      // 200 it is 40 long, and the third column at the left puts it at 160 * 2 / 4 = 80.
      int len = std::max(kMinThumb, track / static_cast<int>(cols.size()));
      int left = bar.Left + kScrollBarSize +
                 static_cast<int>((track - len) * pos / static_cast<long>(cols.size() - 1));
      TRect thumb{left, bar.Top, left + len, bar.Bottom};
      canvas.Brush = TBrush{clBtnFace, TBrushStyle::Solid};
      canvas.FillRect(thumb);
      DrawEdge(canvas, thumb, true);
    }
  }
  // The corner square belongs to neither bar and would otherwise keep its old pixels.
  if (l.VertBar && l.HorzBar) {
    canvas.Brush = TBrush{clBtnFace, TBrushStyle::Solid};
    canvas.FillRect(
        {l.DataRight, l.FooterBottom, l.DataRight + kScrollBarSize, l.FooterBottom + kScrollBarSize});
  }
}

// --- notifications -------------------------------------------------------------------

void TDBGrid::DataChanged() {
  if (updateCount_ > 0) return;
  try {
    state_->footerDirty = true;
    // Clamps first, as rows may have gone, and then follows the current row from a valid position.
    SetTopRow(topRow_);
    ScrollCurrentIntoView();
    Invalidate();
    Changed(TProp::Items);  // other rows, for accessibility tools
  } catch (...) {
    // A viewer must not throw into the record set; the next paint shows what it can.
  }
}

void TDBGrid::CurrentMoved() {
  // Only noted during an update: rows and columns may not fit together yet, and many moves end in
  // one OnCellChanged.
  if (updateCount_ > 0) {
    state_->currentMovedInUpdate = true;
    return;
  }
  state_->currentMovedInUpdate = false;
  try {
    ScrollCurrentIntoView();
    Invalidate();
    Changed(TProp::ItemIndex);  // the selected row, for accessibility tools
    if (OnCellChanged) OnCellChanged(*this);
  } catch (...) {
  }
}

std::unique_ptr<IAccessibleTree> TDBGrid::MakeAccessibleTree() {
  return std::make_unique<TDBGridAccessible>(*this);
}

void TDBGrid::LayoutChanged() {
  if (updateCount_ > 0) return;
  try {
    // FieldOf compares set, name and field count, which does not reveal fields that merely changed
    // places; emptying the cache makes each column look its field up again.
    state_->fields.clear();
    state_->footerDirty = true;
    if (state_->shownSet != DataSet()) {
      // Another record set: start at its top, with its current row in view.
      state_->shownSet = DataSet();
      topRow_ = 0;
    }
    SetTopRow(topRow_);
    SetLeftCol(leftCol_);
    ScrollCurrentIntoView();
    Invalidate();
  } catch (...) {
  }
}

// --- keys ----------------------------------------------------------------------------

void TDBGrid::MoveCurrent(int recNo) {
  TRecordSet* set = DataSet();
  if (set == nullptr || !set->Active() || set->RecordCount() == 0) return;
  // `recNo` starts at 1 and may be out of range, which lets callers do plain sums: a page of 10 up
  // from record 3 asks for -7 and gets 1.
  set->SetRecNo(std::clamp(recNo, 1, set->RecordCount()));
  // Needed even when the record stays the same, since the user may have scrolled it out of view
  // with the wheel or the bar.
  ScrollCurrentIntoView();
}

// Starts looking beside `from`, which is not tested itself. So -1 with step 1 finds the first
// visible column, ColumnCount() with step -1 the last, and -1 is returned when there is none.
int TDBGrid::NextVisibleColumn(int from, int step) const {
  for (int c = from + step; c >= 0 && c < ColumnCount(); c += step) {
    if (columns_[static_cast<std::size_t>(c)]->Visible) return c;
  }
  return -1;
}

void TDBGrid::KeyDown(TKeyCode& key, TShiftState shift) {
  TPaintedControl::KeyDown(key, shift);
  // The base raises OnKeyDown first; a handler that used the key sets it to 0, and the grid then
  // leaves it alone.
  if (key == 0) return;
  // At least one row, so paging still moves in a grid too low to show a whole row.
  int page = std::max(1, VisibleRowCount());
  int recNo = CurrentRow() + 1;
  switch (key) {
    case vk::Up:
      MoveCurrent(recNo - 1);
      break;
    case vk::Down:
      MoveCurrent(recNo + 1);
      break;
    case vk::Prior:
      MoveCurrent(recNo - page);
      break;
    case vk::Next:
      MoveCurrent(recNo + page);
      break;
    case vk::Home:
      MoveCurrent(1);
      break;
    case vk::End:
      MoveCurrent(RowCount());
      break;
    case vk::Left:
    case vk::Right: {
      int next = NextVisibleColumn(selectedIndex_, key == vk::Left ? -1 : 1);
      if (next >= 0) SetSelectedIndex(next);
      break;
    }
    case vk::Tab: {
      // Returns without clearing the key, which leaves Tab to the form for moving between
      // controls.
      if (!TabMovesCells || (shift & ssCtrl)) return;
      bool back = (shift & ssShift) != 0;
      int next = NextVisibleColumn(selectedIndex_, back ? -1 : 1);
      if (next >= 0) {
        SetSelectedIndex(next);
      } else if (back ? recNo > 1 : recNo < RowCount()) {
        // Wrap to the other end of the neighbouring row.
        int wrap = NextVisibleColumn(back ? ColumnCount() : -1, back ? -1 : 1);
        // The row moves before the column, so an OnCellChanged raised by the column change finds
        // the new row current.
        MoveCurrent(recNo + (back ? -1 : 1));
        if (wrap >= 0) SetSelectedIndex(wrap);
      }
      break;
    }
    default:
      return;
  }
  // Zero marks the key as used; keys the switch does not know return earlier and keep their value.
  key = 0;
}

// --- mouse ---------------------------------------------------------------------------

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Focus comes before the click is handled, and the base call comes last, so OnMouseDown finds
  // the clicked row and column already current.
  if (CanFocus() && !Focused()) SetFocus();
  if (button == TMouseButton::Left) HandleLeftDown(x, y);
  TPaintedControl::MouseDown(button, shift, x, y);
}

// Tests the areas from the outside in, bars, title, then data cells, and stops at the first that
// matches. A click in the footer or below the last row does nothing here.
void TDBGrid::HandleLeftDown(int x, int y) {
  TLayout l = Layout();
  if (l.VertBar && Inside(l.VertBarRect(), x, y)) {
    TRect bar = l.VertBarRect();
    TThumb t = VertThumb(l);
    if (y < bar.Top + kScrollBarSize) {
      ScrollRows(-1);
    } else if (y >= bar.Bottom - kScrollBarSize) {
      ScrollRows(1);
    } else if (t.Enabled && y < t.Top) {
      ScrollRows(-std::max(1, l.VisibleRows));
    } else if (t.Enabled && y >= t.Top + t.Length) {
      ScrollRows(std::max(1, l.VisibleRows));
    } else if (t.Enabled) {
      state_->drag = TState::TDrag::VertThumb;
      // Keeps the distance from the thumb's top to the mouse, so the thumb does not jump to the
      // pointer at the first move. The capture keeps moves coming when the pointer leaves the
      // grid.
      state_->thumbGrab = y - t.Top;
      SetMouseCapture(true);
    }
    return;
  }
  if (l.HorzBar && Inside(l.HorzBarRect(), x, y)) {
    TRect bar = l.HorzBarRect();
    // The horizontal thumb cannot be dragged; a click in the left half steps one column left, one
    // in the right half one column right.
    bool left = x < (bar.Left + bar.Right) / 2;
    if (x < bar.Left + kScrollBarSize) left = true;
    if (x >= bar.Right - kScrollBarSize) left = false;
    ScrollHorz(left ? THorzScroll::LineLeft : THorzScroll::LineRight);
    return;
  }

  TCellHit hit = MouseCoord(x, y);
  if (hit.Title) {
    if (ColumnResize) {
      // The border is tried before the title click, so a press close to a border starts a resize
      // and does not sort.
      int border = ResizeBorderAt(l, x);
      if (border >= 0) {
        state_->drag = TState::TDrag::Resize;
        state_->dragColumn = border;
        state_->dragStartX = x;
        state_->dragStartWidth = Column(border).Width;
        SetMouseCapture(true);
        return;
      }
    }
    if (hit.Column >= 0) TitleClick(hit.Column);
    return;
  }
  if (!hit.Data) return;
  MoveCurrent(hit.Row + 1);
  if (hit.Column < 0) return;
  SetSelectedIndex(hit.Column);
  TGridColumn& col = Column(hit.Column);
  if (!col.EditButton.Visible) return;
  bool onButton = col.EditButton.AlwaysShow;
  if (!onButton) {
    std::optional<TRect> cell = CellRect(hit.Column, hit.Row);
    if (cell) {
      // The same trimming as in PaintDataCell, so the area tested is the button as painted.
      TRect inner = *cell;
      if (ColLines) inner.Right -= 1;
      if (RowLines) inner.Bottom -= 1;
      onButton = Inside(EditButtonRect(col, inner), x, y);
    }
  }
  if (onButton && OnEditButtonClick) {
    bool handled = false;
    OnEditButtonClick(*this, col, handled);
  }
}

int TDBGrid::ResizeBorderAt(const TLayout& l, int x) const {
  // Later spans overwrite earlier matches. If one column ends at 100 and the next has width 0,
  // both borders are at 100 and the hidden-away one is chosen, so it can be dragged open again.
  int found = -1;
  for (const TSpan& s : Spans(l)) {
    // A column that ends well outside the data area has no border to grab there.
    if (s.Right > l.DataRight + kResizeSlop) continue;
    if (x >= s.Right - kResizeSlop && x <= s.Right + kResizeSlop)
      found = s.Column;  // the last wins for 0-wide
  }
  return found;
}

void TDBGrid::TitleClick(int column) {
  TGridColumn& col = Column(column);
  if (!col.Title.TitleButton) return;
  TRecordSet* set = DataSet();
  int field = FieldOf(column);
  // Sorting is optional and needs an open set and a known field; OnTitleClick below is raised
  // either way for a title that acts as a button.
  if (SortOnTitleClick && set != nullptr && set->Active() && field >= 0) {
    const std::string& name = set->FieldDef(field).Name;
    // Drops the indexes first, so that repeated clicks do not try to add one under a name already
    // in use.
    set->ClearIndexes();
    // The marker shown decides what comes next. For a field PRICE without a marker the first click
    // builds PRICE_DOWN and shows Ascending; the second builds PRICE_UP and shows Descending; the
    // third is like the first.
    if (col.Title.SortMarker == TSortMarker::Ascending) {
      set->AddIndex(name + "_UP", name, TIndexOptions{true, false});
      set->SetIndexName(name + "_UP");
      col.Title.SortMarker = TSortMarker::Descending;
    } else {
      set->AddIndex(name + "_DOWN", name);
      set->SetIndexName(name + "_DOWN");
      col.Title.SortMarker = TSortMarker::Ascending;
    }
    if (!MultiSortMarkers) {
      for (auto& other : columns_) {
        if (other.get() != &col) other->Title.SortMarker = TSortMarker::None;
      }
    }
    Invalidate();
  }
  if (OnTitleClick) OnTitleClick(*this, col);
}

void TDBGrid::MouseMove(TShiftState shift, int x, int y) {
  switch (state_->drag) {
    case TState::TDrag::Resize: {
      // Measured from the press and not from the last move, so rounding at 0 does not add up: from
      // 80 wide, 100 pixels left gives 0, and coming back 50 gives 30. OnColWidthsChanged waits
      // for the release.
      int width = std::max(0, state_->dragStartWidth + x - state_->dragStartX);
      TGridColumn& col = Column(state_->dragColumn);
      if (col.Width != width) {
        col.Width = width;
        Invalidate();
      }
      break;
    }
    case TState::TDrag::VertThumb: {
      TLayout l = Layout();
      TThumb t = VertThumb(l);
      int room = t.TrackBottom - t.TrackTop - t.Length;
      int maxTop = std::max(0, l.RowCount - l.VisibleRows);
      if (room > 0) {
        long long offset = std::clamp(y - state_->thumbGrab - t.TrackTop, 0, room);
        // The reverse of VertThumb, rounded to the nearest row: with 180 of room and at most top
        // row 90, an offset of 91 gives (8190 + 90) / 180 = 46.
        SetTopRow(static_cast<int>((offset * maxTop + room / 2) / room));
      }
      break;
    }
    case TState::TDrag::None: {
      TCellHit hit = MouseCoord(x, y);
      // Title hints need ToolTips; data and footer cells show their full text only when it is cut
      // off. Anywhere else the control's own hint returns.
      if (hit.Column >= 0 && hit.Title && Column(hit.Column).Title.ToolTips) {
        ShowSpotHint(Column(hit.Column).Title.Hint);
      } else if (hit.Column >= 0 && (hit.Data || hit.Footer) && !CellTextFits(hit.Column, hit.Row)) {
        ShowSpotHint(hit.Footer ? FooterText(hit.Column) : CellDisplayText(hit.Column, hit.Row));
      } else {
        ShowSpotHint(std::nullopt);
      }
      break;
    }
  }
  TPaintedControl::MouseMove(shift, x, y);
}

bool TDBGrid::CellTextFits(int column, int viewRow) const {
  if (column < 0 || column >= ColumnCount()) return true;
  const TGridColumn& col = Column(column);
  const bool footer = FooterRowCount > 0 && viewRow == FooterRow();
  // Wrapped text is not shortened and a check box has no text, so neither counts as cut; the
  // footer is a single line whatever its column does.
  if (!footer && (col.WordWrap || col.Checkboxes)) return true;
  const std::string text = footer ? FooterText(column) : CellDisplayText(column, viewRow);
  if (text.empty()) return true;
  // The room painting gives the text: the column less its grid line and the margins.
  const int room = col.Width - (ColLines && !footer ? 1 : 0) - 2 * kCellMargin;
  const TFont& font = footer ? col.Footer.Font.value_or(FooterFont) : col.Font;
  // Measured through the backend because there is no canvas outside painting.
  return Application().Backend().TextExtent(font, text).Width <= room;
}

void TDBGrid::ShowSpotHint(const std::optional<std::string>& hint) {
  if (hint) {
    // Saves the control's hint on the first spot only. Going straight from one spot to another
    // must not save again, or the spot's text would replace the control's own.
    if (!state_->spotHint) {
      state_->ownHint = Hint();
      state_->ownShowHint = ShowHint();
      state_->spotHint = true;
    }
    SetHint(*hint);
    SetShowHint(true);
  } else if (state_->spotHint) {
    state_->spotHint = false;
    SetShowHint(state_->ownShowHint);
    SetHint(state_->ownHint);
  }
}

void TDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::Left && state_->drag != TState::TDrag::None) {
    TState::TDrag drag = state_->drag;
    // Cleared before the capture is released and the event raised, so whatever these call finds
    // the drag already over.
    state_->drag = TState::TDrag::None;
    SetMouseCapture(false);
    if (drag == TState::TDrag::Resize) {
      // The drag itself changed just the width; the left column is brought back into range now
      // that the width is final.
      SetLeftCol(leftCol_);
      Invalidate();
      if (Column(state_->dragColumn).Width != state_->dragStartWidth && OnColWidthsChanged)
        OnColWidthsChanged(*this);
    }
  }
  TPaintedControl::MouseUp(button, shift, x, y);
}

void TDBGrid::MouseWheel(int delta, TShiftState shift) {
  int total = state_->wheelRest + delta;
  // Fine wheels send less than a notch at a time: three turns of 50 add up to 150, which scrolls
  // one notch and keeps 30. Division rounds toward zero, so -150 scrolls one notch the other way
  // and keeps -30.
  int notches = total / kWheelDelta;
  state_->wheelRest = total - notches * kWheelDelta;
  // A positive delta is a turn away from the user and moves toward the first row, hence the minus
  // sign.
  if (notches != 0) ScrollRows(-notches * kRowsPerNotch);
  TPaintedControl::MouseWheel(delta, shift);
}

void TDBGrid::DoEnter() {
  // The look of the selection depends on the focus, so gaining it needs a repaint, as does losing
  // it in DoExit.
  Invalidate();
  TPaintedControl::DoEnter();
}

void TDBGrid::DoExit() {
  Invalidate();
  TPaintedControl::DoExit();
}

void TDBGrid::BoundsChanged(bool resized) {
  TPaintedControl::BoundsChanged(resized);
  // A larger grid may have room left after the last row or column; clamping again pulls the
  // content back to fill it. A mere move changes none of this.
  if (resized) {
    SetTopRow(topRow_);
    SetLeftCol(leftCol_);
  }
}

}  // namespace vantrel
