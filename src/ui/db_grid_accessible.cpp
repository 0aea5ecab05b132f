#include "ui/db_grid_accessible.h"

#include <algorithm>
#include <stdexcept>

#include "ui/db_grid.h"

namespace vantrel {
namespace {

void Join(std::optional<TRect>& into, const std::optional<TRect>& r) {
  if (!r) return;
  if (!into) {
    into = r;
    return;
  }
  into->Left = std::min(into->Left, r->Left);
  into->Top = std::min(into->Top, r->Top);
  into->Right = std::max(into->Right, r->Right);
  into->Bottom = std::max(into->Bottom, r->Bottom);
}

}  // namespace

std::vector<int> TDBGridAccessible::VisibleColumns() const {
  std::vector<int> out;
  for (int c = 0; c < grid_.ColumnCount(); ++c)
    if (grid_.Column(c).Visible) out.push_back(c);
  return out;
}

// Header, the view's rows, the footer when the grid shows one.
int TDBGridAccessible::RowChildren() const {
  return 1 + grid_.FooterRow() + (grid_.FooterRowCount > 0 ? 1 : 0);
}

TAccItem TDBGridAccessible::Cell(int child, int column) const {
  TAccItem cell;
  const TGridColumn& col = grid_.Column(column);
  cell.Name = col.Title.Caption;
  const int rows = grid_.FooterRow();
  if (child == 0) {
    cell.Role = TAccRole::ColumnHeader;
    cell.Value = col.Title.Caption;
    cell.Bounds = grid_.ShowTitles ? grid_.FixedCellRect(column, false) : std::nullopt;
  } else if (child <= rows) {
    cell.Role = TAccRole::Cell;
    cell.Value = grid_.CellDisplayText(column, child - 1);
    cell.Bounds = grid_.CellRect(column, child - 1);
  } else {
    cell.Role = TAccRole::Cell;
    cell.Value = grid_.FooterText(column);
    cell.Bounds = grid_.FixedCellRect(column, true);
  }
  if (!cell.Bounds) cell.States |= asOffscreen;
  return cell;
}

TAccItem TDBGridAccessible::Row(int child, const std::vector<int>& columns) const {
  TAccItem row;
  row.Role = TAccRole::Row;
  row.ChildCount = static_cast<int>(columns.size());
  for (int column : columns) Join(row.Bounds, Cell(child, column).Bounds);
  // Every row is named by its first cell: the first title, the first text, the first sum.
  if (!columns.empty()) {
    const TAccItem first = Cell(child, columns.front());
    row.Name = child == 0 ? first.Name : first.Value;
  }
  if (!row.Bounds) row.States |= asOffscreen;
  if (child >= 1 && child <= grid_.FooterRow()) {
    row.States |= asSelectable | asFocusable;
    if (child - 1 == grid_.CurrentViewRow()) {
      row.States |= asSelected;
      if (grid_.Focused()) row.States |= asFocused;
    }
  }
  return row;
}

TAccItem TDBGridAccessible::Item(const TAccPath& path) const {
  if (path.empty()) {
    TAccItem table;
    table.Role = TAccRole::Table;
    table.Name = grid_.Name();
    table.ChildCount = RowChildren();
    table.Bounds = grid_.ClientRect();
    table.States = asFocusable | (grid_.Focused() ? asFocused : 0) |
                   (grid_.VisibleChain() ? 0 : asInvisible) | (grid_.EnabledChain() ? 0 : asUnavailable);
    return table;
  }
  const int child = path[0];
  if (child < 0 || child >= RowChildren() || path.size() > 2) throw std::out_of_range("no such grid row");
  const std::vector<int> columns = VisibleColumns();
  if (path.size() == 1) return Row(child, columns);
  const int cell = path[1];
  if (cell < 0 || cell >= static_cast<int>(columns.size())) throw std::out_of_range("no such grid cell");
  return Cell(child, columns[static_cast<std::size_t>(cell)]);
}

std::optional<int> TDBGridAccessible::SelectedChild() const {
  const int current = grid_.CurrentViewRow();
  if (current < 0) return std::nullopt;
  return 1 + current;
}

std::optional<int> TDBGridAccessible::FocusedChild() const {
  return grid_.Focused() ? SelectedChild() : std::nullopt;
}

TAccPath TDBGridAccessible::HitTest(TPoint p) const {
  const TDBGrid::TCellHit hit = grid_.MouseCoord(p.X, p.Y);
  int child = -1;
  if (hit.Title) child = 0;
  if (hit.Data) child = 1 + hit.Row;
  if (hit.Footer && grid_.FooterRowCount > 0) child = RowChildren() - 1;
  if (child < 0) return {};
  const std::vector<int> columns = VisibleColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == hit.Column) return {child, static_cast<int>(i)};
  return {child};
}

}  // namespace vantrel
