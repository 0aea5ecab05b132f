#pragma once

// A small painted grid of text cells, for tables that are no record set (the speed
// test's rows).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/painted_control.h"

namespace vantrel {

// How a cell of TStringGrid is being drawn.
struct TStringGridDrawState {
  bool Selected = false;  // in the selected row
  bool Fixed = false;     // a title row
};

// A small painted grid of text cells: fixed title rows at the top, whole-row selection,
// rows scrolled by the wheel and the arrow keys. Cells are drawn by OnDrawCell when set,
// else filled with the grid's colour and the text written 2 pixels in.
class TStringGrid : public TPaintedControl {
 public:
  TStringGrid(TForm& owner, std::string name);

  int ColCount() const { return static_cast<int>(colWidths_.size()); }
  void SetColCount(int count);
  int RowCount() const { return static_cast<int>(cells_.size()); }
  void SetRowCount(int count);  // at least FixedRows
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int rows);
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultRowHeight(int height);
  // Empty outside the grid.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);  // ignored outside the grid
  // The selected row: FixedRows ... RowCount - 1, or -1 with no data rows.
  int Row() const { return row_; }
  void SetRow(int row);
  int TopRow() const { return topRow_; }  // the first data row in view

  TColor GridLineColor = clSilver;
  TColor FixedColor = clBtnFace;
  int GridLineWidth = 1;

  // The rectangle of a cell within the client area, without its grid lines; none when
  // it is scrolled out of view or lies outside the grid.
  std::optional<TRect> CellRect(int col, int row) const;
  // The cell at a client point; false outside every cell.
  bool MouseToCell(int x, int y, int& col, int& row) const;

  std::function<void(TStringGrid& sender, TCanvas& canvas, int col, int row, const TRect& rect,
                     const TStringGridDrawState& state)>
      OnDrawCell;

  void Paint(TCanvas& canvas) override;
  void KeyDown(TKeyCode& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseWheel(int delta, TShiftState shift) override;
  TWantedKeys WantedKeys() const override { return wkArrows; }

 private:
  int VisibleDataRows() const;
  void ScrollIntoView();

  std::vector<int> colWidths_;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  int fixedRows_ = 1;
  int rowHeight_ = 24;
  int row_ = -1;
  int topRow_ = 1;
};

}  // namespace vantrel
