#pragma once

// The accessible tree of a result grid: a table whose rows are the header row, the rows
// of the record set in view order and the footer (sums) row last. A row's cells are the
// visible columns: named by the column's title, valued by the text the grid paints there.
// Rows scrolled out are children too, marked offscreen; the current row is selected, and
// focused while the grid has the focus.

#include "ui/accessible.h"

namespace vantrel {

class TDBGrid;

class TDBGridAccessible final : public IAccessibleTree {
 public:
  explicit TDBGridAccessible(TDBGrid& grid) : grid_(grid) {}

  TAccItem Item(const TAccPath& path) const override;
  std::optional<int> FocusedChild() const override;
  std::optional<int> SelectedChild() const override;
  TAccPath HitTest(TPoint p) const override;

 private:
  std::vector<int> VisibleColumns() const;
  int RowChildren() const;
  TAccItem Row(int child, const std::vector<int>& columns) const;
  TAccItem Cell(int child, int column) const;

  TDBGrid& grid_;
};

}  // namespace vantrel
