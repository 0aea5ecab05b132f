/*
 * Keeps the cell texts row by row, paints them and turns keys, clicks and wheel turns into a
 * selected row and a scroll position. Painting and hit testing both take their geometry from
 * CellRect, so a click lands on the cell that was drawn there. Title rows occupy the indexes below
 * fixedRows_; data rows follow them and scroll by topRow_. Keys and clicks go through SetRow,
 * which clamps, scrolls the row into view and repaints, while the wheel moves topRow_ alone.
 */
#include "ui/string_grid.h"

#include <algorithm>

namespace vantrel {

TStringGrid::TStringGrid(TForm& owner, std::string name) : TPaintedControl(owner, std::move(name)) {
  // Columns come first because SetRowCount gives each new row as many cells as there are columns.
  SetColCount(5);
  SetRowCount(5);
  SetColor(clWindow);
}

void TStringGrid::SetColCount(int count) {
  count = std::max(count, 1);
  colWidths_.resize(static_cast<std::size_t>(count), 64);
  for (auto& row : cells_) row.resize(colWidths_.size());
  Invalidate();
}

void TStringGrid::SetRowCount(int count) {
  count = std::max(count, fixedRows_);
  cells_.resize(static_cast<std::size_t>(count), std::vector<std::string>(colWidths_.size()));
  // Without data rows the selection is -1; otherwise it is pulled back into range. With one title
  // row, shrinking to 3 rows while row 4 is selected selects row 2.
  if (count <= fixedRows_)
    row_ = -1;
  else if (row_ < fixedRows_ || row_ >= count)
    row_ = row_ < fixedRows_ ? fixedRows_ : count - 1;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires, when only title rows are left.
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, count - 1));
  Invalidate();
}

void TStringGrid::SetFixedRows(int rows) {
  fixedRows_ = std::max(rows, 0);
  topRow_ = fixedRows_;
  // Setting the same count again grows the grid if it has fewer rows than titles and moves a
  // selection that now lies in a title row.
  SetRowCount(RowCount());
}

int TStringGrid::ColWidth(int col) const {
  return col >= 0 && col < ColCount() ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= ColCount()) return;
  colWidths_[static_cast<std::size_t>(col)] = std::max(width, 0);
  Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int height) {
  rowHeight_ = std::max(height, 1);
  Invalidate();
}

const std::string& TStringGrid::Cell(int col, int row) const {
  // Static, so the returned reference stays valid for a cell outside the grid.
  static const std::string empty;
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return empty;
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TStringGrid::SetCell(int col, int row, std::string text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
  std::string& cell = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  if (cell == text) return;
  cell = std::move(text);
  Invalidate();
}

void TStringGrid::SetRow(int row) {
  if (RowCount() <= fixedRows_) return;
  row = std::clamp(row, fixedRows_, RowCount() - 1);
  if (row == row_) return;
  row_ = row;
  ScrollIntoView();
  Invalidate();
}

int TStringGrid::VisibleDataRows() const {
  const int pitch = rowHeight_ + GridLineWidth;
  // Counts whole rows only: height 120 with a pitch of 25 and one title row gives (120 - 25) / 25
  // = 3. At least 1, so that paging still moves in a tiny grid.
  return std::max(1, (ClientHeight() - fixedRows_ * pitch) / pitch);
}

void TStringGrid::ScrollIntoView() {
  if (row_ < 0) return;
  if (row_ < topRow_) topRow_ = row_;
  const int visible = VisibleDataRows();
  // Makes the selected row the last whole one in view: row 7 with 3 visible rows gives top row 5.
  if (row_ >= topRow_ + visible) topRow_ = row_ - visible + 1;
}

std::optional<TRect> TStringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return std::nullopt;
  const int pitch = rowHeight_ + GridLineWidth;
  int y = 0;
  if (row < fixedRows_) {
    y = row * pitch;
  } else {
    if (row < topRow_) return std::nullopt;
    // Data rows start right below the titles: with one title row, top row 5 and pitch 25, row 6
    // lies at y = 50.
    y = (fixedRows_ + row - topRow_) * pitch;
  }
  if (y >= ClientHeight()) return std::nullopt;
  int x = 0;
  for (int c = 0; c < col; ++c) x += ColWidth(c) + GridLineWidth;
  if (x >= ClientWidth()) return std::nullopt;
  return TRect{x, y, x + ColWidth(col), y + rowHeight_};
}

bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
  for (int r = 0; r < RowCount(); ++r) {
    for (int c = 0; c < ColCount(); ++c) {
      const auto rect = CellRect(c, r);
      // The grid line right of and below a cell counts as part of it, so no gaps lie between
      // cells.
      if (rect && x >= rect->Left && x < rect->Right + GridLineWidth && y >= rect->Top &&
          y < rect->Bottom + GridLineWidth) {
        col = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

void TStringGrid::Paint(TCanvas& canvas) {
  canvas.Brush = {Color(), TBrushStyle::Solid};
  canvas.FillRect(ClientRect());
  canvas.Font = Font();
  for (int r = 0; r < RowCount(); ++r) {
    for (int c = 0; c < ColCount(); ++c) {
      const auto rect = CellRect(c, r);
      if (!rect) continue;
      const TStringGridDrawState state{.Selected = r == row_ && r >= fixedRows_, .Fixed = r < fixedRows_};
      canvas.Brush = {state.Fixed ? FixedColor : Color(), TBrushStyle::Solid};
      // Brush and font are set anew for each cell, so what a drawing handler changes does not
      // carry over to the next one.
      canvas.Font = Font();
      if (OnDrawCell) {
        OnDrawCell(*this, canvas, c, r, *rect, state);
      } else {
        canvas.FillRect(*rect);
        canvas.TextAt(rect->Left + 2, rect->Top + 2, Cell(c, r));
      }
      if (GridLineWidth > 0) {
        // The lines on the cell's right and bottom edges.
        canvas.Brush = {GridLineColor, TBrushStyle::Solid};
        canvas.FillRect({rect->Right, rect->Top, rect->Right + GridLineWidth, rect->Bottom + GridLineWidth});
        canvas.FillRect({rect->Left, rect->Bottom, rect->Right, rect->Bottom + GridLineWidth});
      }
    }
  }
}

void TStringGrid::KeyDown(TKeyCode& key, TShiftState shift) {
  TPaintedControl::KeyDown(key, shift);
  // A key of 0 was already consumed by the inherited handling.
  if (key == 0 || row_ < 0) return;
  const int page = VisibleDataRows();
  switch (key) {
    case vk::Up:
      SetRow(row_ - 1);
      break;
    case vk::Down:
      SetRow(row_ + 1);
      break;
    case vk::Prior:
      SetRow(row_ - page);
      break;
    case vk::Next:
      SetRow(row_ + page);
      break;
    case vk::Home:
      SetRow(fixedRows_);
      break;
    case vk::End:
      SetRow(RowCount() - 1);
      break;
    default:
      return;
  }
  // Marks the key as consumed; other keys left through the default branch unchanged.
  key = 0;
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TPaintedControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::Left) return;
  int col = 0;
  int row = 0;
  if (MouseToCell(x, y, col, row) && row >= fixedRows_) SetRow(row);
}

void TStringGrid::MouseWheel(int delta, TShiftState /*shift*/) {
  const int last = std::max(fixedRows_, RowCount() - VisibleDataRows());
  // One notch of 120 scrolls 3 rows, upwards when positive; the last position still fills the view
  // with data rows.
  const int top = std::clamp(topRow_ - delta / 120 * 3, fixedRows_, last);
  if (top == topRow_) return;
  topRow_ = top;
  Invalidate();
}

}  // namespace vantrel
