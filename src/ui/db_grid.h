#pragma once

// A painted data grid bound to a record set through a data source: a title row, the
// rows of the record set's current view (filter and index), an optional footer row with
// static text, count, sum and average, frozen columns, its own scroll bars, title-click
// sorting with sort markers, check-box and edit-button columns, code columns (a key
// stored, its pick-list text shown) and an owner-drawing hook.
//
// Only the rows and columns in view are read and drawn, so the cost of a repaint does
// not depend on the size of the record set. Footer values are computed over the rows of
// the view once per change of the record set and kept until the next one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_source.h"
#include "ui/painted_control.h"

namespace vantrel {

class TDBGrid;

enum class TFooterValueType { None, StaticText, Count, Sum, Average };
enum class TSortMarker { None, Ascending, Descending };

struct TColumnTitle {
  std::string Caption;
  std::string Hint;
  TAlignment Alignment = TAlignment::Center;
  bool TitleButton = true;  // a click sorts (with TDBGrid::SortOnTitleClick) and raises OnTitleClick
  bool ToolTips = false;    // the hint shows over the title
  TSortMarker SortMarker = TSortMarker::None;
};

struct TColumnFooter {
  TFooterValueType ValueType = TFooterValueType::None;
  std::string Value;  // the text of a static footer
  TAlignment Alignment = TAlignment::LeftJustify;
  std::optional<TFont> Font;    // none: the grid's FooterFont
  std::optional<TColor> Color;  // none: the grid's FooterColor
};

struct TColumnEditButton {
  bool Visible = false;
  bool AlwaysShow = false;  // drawn in every row, not only in the current one
  int Width = 0;            // 0: as wide as the column
  std::string GlyphFile;    // a bitmap shown on the button; empty or unreadable: "..."
};

// One column. Fields are set directly; a change made after the grid is shown needs
// TDBGrid::ColumnsChanged (or happens between BeginUpdate and EndUpdate).
struct TGridColumn {
  std::string FieldName;  // empty: a column without data (the grid draws it blank)
  TColumnTitle Title;
  TColumnFooter Footer;
  TColumnEditButton EditButton;
  int Width = 64;
  bool Visible = true;
  int Tag = 0;
  TAlignment Alignment = TAlignment::LeftJustify;
  std::string DisplayFormat;  // for numbers, as "0.00" or "#,##0.00"; empty: the text as stored
  TColor Color = clWindow;
  TFont Font;
  bool ReadOnly = true;
  bool WordWrap = false;
  bool Checkboxes = false;            // with KeyList: KeyList[0] checked, KeyList[1] unchecked
  std::vector<std::string> KeyList;   // codes as stored in the field
  std::vector<std::string> PickList;  // the text shown for the code at the same position
};

// How a cell is being drawn.
struct TGridDrawState {
  bool Selected = false;  // in the current row (whole-row selection) or the current cell
  bool Focused = false;   // the current cell while the grid has the focus
  bool Fixed = false;     // title, footer
};

class TDBGrid : public TPaintedControl, public TDataViewer {
 public:
  TDBGrid(TForm& owner, std::string name);
  ~TDBGrid() override;

  // --- columns -----------------------------------------------------------------------
  TGridColumn& AddColumn();
  void ClearColumns();
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TGridColumn& Column(int index);  // throws when out of range
  const TGridColumn& Column(int index) const;
  // Layout and painting wait until the matching EndUpdate; pairs nest.
  void BeginUpdate();
  void EndUpdate();
  // Columns were changed in place: lay out again, recompute the footer, repaint.
  void ColumnsChanged();

  // --- look --------------------------------------------------------------------------
  TFont TitleFont;
  int TitleHeight = 21;
  TColor FixedColor = clBtnFace;  // title background
  int RowHeight = 21;
  // The data font is TControl::Font(), the background TControl::Color().
  TFont FooterFont;
  TColor FooterColor = clBtnFace;
  int FooterRowCount = 0;  // 0 or 1
  TColor TitleLineColor = clGray;
  TColor DataLineColor = clSilver;
  int TitleTextMargin = 2;
  bool Fixed3D = true;  // raised title cells
  bool Flat = false;
  bool BorderSingle = true;

  // --- options -----------------------------------------------------------------------
  bool ShowTitles = true;
  bool ColLines = true;
  bool RowLines = true;
  bool RowSelect = false;           // whole-row selection
  bool AlwaysShowSelection = true;  // the current row stays marked without the focus
  bool HighlightFocus = true;
  bool RowHighlight = true;
  bool TabMovesCells = true;
  bool ColumnResize = true;       // the user may drag title borders
  bool MultiSortMarkers = false;  // markers on several columns at once
  bool SortOnTitleClick = false;  // a title click sorts the record set (indexes "<field>_DOWN"/"_UP")
  bool Editing = false;
  bool ReadOnly = true;
  bool VertScrollAlways = true;
  bool HorzScrollVisible = false;
  bool DefaultDrawing = true;  // without OnDrawColumnCell the grid draws cells; false: background only
  int FrozenCols = 0;          // leading visible columns that stay while scrolling sideways

  // --- view --------------------------------------------------------------------------
  // The 0-based view row at the top of the data area.
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);  // clamped
  // The first scrolled (not frozen) column shown; column indexes.
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int column);  // clamped to a visible column
  int VisibleRowCount() const;  // whole data rows the client area shows
  // The width the columns share without scrolling: the client width without the border
  // and the vertical scroll bar.
  int DataAreaWidth() const;
  // The current cell: the record set's current row and the selected column.
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int column);

  // Horizontal scroll requests, as the four scroll buttons of the funds form send them,
  // over the visible columns after the frozen ones. Scrolling right stops once the last
  // column is shown whole.
  enum class THorzScroll { LeftEnd, LineLeft, LineRight, RightEnd };
  void ScrollHorz(THorzScroll request);
  // Vertical scrolling by rows (negative: up); the current row is not moved.
  void ScrollRows(int delta);

  // The cell at a client point: column index (-1 outside any column) and row, where -1 is
  // the title row, 0.. the view rows, and FooterRow() the footer.
  struct TCellHit {
    int Column = -1;
    int Row = -1;
    bool Title = false;
    bool Footer = false;
    bool Data = false;  // on a data row
  };
  // Row is -2 in the data area below the last row.
  TCellHit MouseCoord(int x, int y) const;
  // The row number MouseCoord gives the footer: the view's row count, as if it were the
  // row after the last one.
  int FooterRow() const;
  // The rectangle of a column's cell in a view row, if it is in view (a row cut by the
  // bottom edge counts), with the grid lines on its right and bottom edge; the rectangle
  // given to OnDrawColumnCell is this one without those lines.
  std::optional<TRect> CellRect(int column, int viewRow) const;
  // The same for a column's title cell (footer: its footer cell), while shown.
  std::optional<TRect> FixedCellRect(int column, bool footer) const;
  // The view row of the record set's current row, -1 without one.
  int CurrentViewRow() const { return CurrentRow(); }

  // The text a data cell shows: the pick-list text for a code column, the display format
  // applied to numbers, else the field's text. Empty when the column has no field.
  std::string CellDisplayText(int column, int viewRow) const;
  // Whether a data cell's text (or, for FooterRow(), the footer's) fits its column on one
  // line in the column's font. A cut text is drawn ending in "…", and while the mouse
  // rests on the cell its whole text is the grid's hint (shown as a tooltip).
  bool CellTextFits(int column, int viewRow) const;
  // The view row being drawn while OnDrawColumnCell runs (-1 outside painting).
  int DrawingRow() const { return drawingRow_; }

  // The text shown in a column's footer cell, over the rows of the view (the filter
  // applied): the row count; the exact sum of the field's number texts; their average
  // (the sum over the count of number texts, rounded half up); or Footer.Value. Empty
  // texts and texts that are no number (display_format.h) are left out of the sum and
  // the average. With a DisplayFormat both are formatted by it; without one the sum has
  // as many decimals as the longest number had and the average 2. No rows: "0", "0.00".
  // Computed once after a change of the record set or the columns, not per paint.
  std::string FooterText(int column) const;
  // How many times the footer values have been computed over the rows: once per change of
  // the record set or the columns, never for a repaint or a scroll.
  int FooterComputations() const { return footerComputations_; }

  // --- events ------------------------------------------------------------------------
  // Called for every data cell in view instead of the grid's own drawing when set; the
  // handler sets the canvas's brush and font and calls DefaultDrawColumnCell.
  std::function<void(TDBGrid& sender, TCanvas& canvas, const TRect& rect, int dataCol, TGridColumn& column,
                     const TGridDrawState& state)>
      OnDrawColumnCell;
  // The grid's own drawing of a data cell with the canvas's current brush and font.
  void DefaultDrawColumnCell(TCanvas& canvas, const TRect& rect, int dataCol, TGridColumn& column,
                             const TGridDrawState& state);
  // A click on a title button (after the sorting of SortOnTitleClick).
  std::function<void(TDBGrid& sender, TGridColumn& column)> OnTitleClick;
  // A click on an edit button of a column.
  std::function<void(TDBGrid& sender, TGridColumn& column, bool& handled)> OnEditButtonClick;
  // A column width changed by the user or through SetColumnWidth.
  TNotifyEvent OnColWidthsChanged;
  // The current row or column moved.
  TNotifyEvent OnCellChanged;

  // Changes a width as a user drag does (raises OnColWidthsChanged).
  void SetColumnWidth(int column, int width);

  // --- painted control / viewer ------------------------------------------------------
  void Paint(TCanvas& canvas) override;
  void DataChanged() override;
  void CurrentMoved() override;
  void LayoutChanged() override;
  // A table of the header row, one row per view row and the footer row.
  std::unique_ptr<IAccessibleTree> MakeAccessibleTree() override;

  void KeyDown(TKeyCode& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Scrolls three rows per notch (120); the current row stays.
  void MouseWheel(int delta, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  // The arrows, and Tab while TabMovesCells.
  TWantedKeys WantedKeys() const override { return wkArrows | (TabMovesCells ? wkTab : 0); }

 protected:
  void BoundsChanged(bool resized) override;

 private:
  struct TState;
  struct TLayout;
  struct TSpan;
  struct TThumb {
    int TrackTop = 0;
    int TrackBottom = 0;
    int Top = 0;
    int Length = 0;
    bool Enabled = false;
  };

  int FieldOf(int column) const;
  int RowCount() const;
  int CurrentRow() const;
  TLayout Layout() const;
  std::vector<int> ScrollableColumns() const;
  std::vector<TSpan> Spans(const TLayout& l) const;
  int FrozenRight(const TLayout& l) const;
  int MaxLeftCol() const;
  void ScrollColumnIntoView(int column);
  void ScrollCurrentIntoView();
  std::string_view RawText(int column, int viewRow) const;
  bool CellChecked(int column, int viewRow) const;
  void ComputeFooter() const;
  void PaintTitleCell(TCanvas& canvas, int column, const TRect& cell);
  void PaintDataCell(TCanvas& canvas, int column, int row, bool currentRow, const TRect& cell);
  void PaintFooterCell(TCanvas& canvas, int column, const TRect& cell);
  void PaintEditButton(TCanvas& canvas, const TGridColumn& column, const TRect& r);
  TRect EditButtonRect(const TGridColumn& column, const TRect& inner) const;
  TThumb VertThumb(const TLayout& l) const;
  void PaintScrollBars(TCanvas& canvas, const TLayout& l);
  void MoveCurrent(int recNo);
  int NextVisibleColumn(int from, int step) const;
  void HandleLeftDown(int x, int y);
  int ResizeBorderAt(const TLayout& l, int x) const;
  void TitleClick(int column);
  // The hint of the spot under the mouse, or none to give the grid its own back.
  void ShowSpotHint(const std::optional<std::string>& hint);

  std::unique_ptr<TState> state_;
  std::vector<std::unique_ptr<TGridColumn>> columns_;
  int topRow_ = 0;
  int leftCol_ = 0;
  int selectedIndex_ = 0;
  int drawingRow_ = -1;
  int updateCount_ = 0;
  mutable int footerComputations_ = 0;
};

}  // namespace vantrel
