#pragma once

// TFormatDBGrid dresses one data grid from Bank.ini: the shared look of TGridParam, the
// columns of the grid's own section (widths, alignment, colours, visibility, footers,
// check-box and edit-button columns), an empty record set whose fields match them, a
// default sort index, title hints and a popup menu of export and print commands. After
// the set-up it serves the grid's events: it paints cells in the configured colours,
// switches the title colour with the focus, toggles check boxes, runs edit-button
// clicks and keeps the space column filling the rest of the grid's width.
//
// A grid section lists, by position, nine comma-separated lists (widths, footer kinds,
// visibility, tags, alignment, colours, styles, field sizes, field types; one item per
// column) and then one entry per column: key = field name (or free, in the numbered
// form, whose field names are "Col" + tag), value = title caption.
//
// Calling order: construct; set NodeHead (and, for the numbered form, SetDBGrid),
// SpaceColFlag and the popup menu to copy; call FormatDBGrid once. A formatter dresses
// one grid for its life and must be destroyed before that grid's form (the grid's
// events point at it). It owns its menu, print component, record set and data source,
// never the grid. Errors of the set-up and of the event handlers are written to the
// error log beside the host program and never shown to the user; a refused export is
// also shown in a message box, since the user named a file and expects one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/data_source.h"
#include "common/record_set.h"
#include "controls/grid_param.h"
#include "ui/db_grid.h"
#include "ui/menus.h"

namespace vantrel {

class TForm;
class TPrintDBGrid;

// Raised to the caller of FormatDBGrid when the grid or the record set is missing.
class TGridFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How InitGrid names the record set's fields.
enum class TGridFieldNaming {
  Numbered,  // "Col" + the column's tag; field types and sizes in ascending tag order
  Named,     // the keys of the column entries
};

class TFormatDBGrid {
 public:
  // Column tags with a meaning of their own.
  static constexpr int CheckBoxColumnTag = 97;
  static constexpr int SpaceColumnTag = 98;
  static constexpr int EditButtonColumnTag = 99;

  // Builds the owned objects (menu and items belong to `owner`), loads TGridParam and
  // reads the footer caption and the edit-button glyph from Bank.ini.
  explicit TFormatDBGrid(TForm& owner);
  ~TFormatDBGrid();
  TFormatDBGrid(const TFormatDBGrid&) = delete;
  TFormatDBGrid& operator=(const TFormatDBGrid&) = delete;

  // --- Properties ----------------------------------------------------------------------
  TDBGrid* DBGrid() const { return grid_; }
  // Hooks the grid's mouse-down event and sets NodeName := NodeHead + the grid's name.
  void SetDBGrid(TDBGrid* grid);
  const std::string& NodeHead() const { return nodeHead_; }
  // Also puts the value in front of the current NodeName.
  void SetNodeHead(std::string head);
  const std::string& NodeName() const { return nodeName_; }
  void SetNodeName(std::string name) { nodeName_ = std::move(name); }
  const TGridParam& GridParam() const { return *gridParam_; }
  TGridParam& GridParam() { return *gridParam_; }
  TRecordSet* ClientDataSet() const { return clientDataSet_; }
  void SetClientDataSet(TRecordSet* set);  // null is ignored
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);  // null is ignored
  TPopupMenu& GridPopupMenu() const { return *menu_; }
  TPrintDBGrid& PrintDBGrid() const { return *printDBGrid_; }
  // The data of the empty record set as InitGrid made it; null before.
  const TRecordSet* NullClientDataSet() const { return nullClientDataSet_.get(); }
  // The caption of static footer cells ("TotalCN").
  const std::string& TotalCaption() const { return totalCaption_; }

  bool SpaceColFlag = true;        // add the column that fills the rest of the width
  bool MultilevelSort = false;     // sort markers on several columns at once
  bool ColumnResize = true;        // the user may resize columns
  bool GridEditFlag = false;       // editing in the grid's options
  bool ChangeRowColorFlag = true;  // alternate row colours when painting cells
  bool CheckBoxFlag = false;       // a click in column CheckColFlag toggles the check box
  int CheckColFlag = 0;
  int HideColTag = -1;              // a "ColVisual" item equal to its decimal text hides
  std::string ButtonGlyphFileName;  // glyph file of edit buttons
  // A click on an edit button or an edit-button column; the sender is the grid.
  std::function<void(TComponent& sender, bool& handled)> EditButtonClick;
  // After the formatter painted a data cell.
  std::function<void(TDBGrid& sender, TCanvas& canvas, const TRect& rect, int dataCol, TGridColumn& column,
                     const TGridDrawState& state)>
      AfterDrawCell;
  // Printed before and after the grid.
  std::optional<std::vector<std::string>> BeforeGridStrings;
  std::optional<std::vector<std::string>> AfterGridStrings;
  // The time of the error log's lines and of the printed date; NowLocal when empty.
  LocalClock Clock;

  // The record set's current index; setting a blank name does nothing, a failure is ignored.
  std::string IndexName() const;
  void SetIndexName(std::string_view name);
  // The first check-box column: its field name (empty if none) and index (0 if none).
  std::string CheckBoxFieldName() const;
  int CheckBoxFieldIndex() const;
  bool ProcessFlag() const { return processFlag_; }
  bool CreateProcessFlag() const { return createProcessFlag_; }
  void SetCreateProcessFlag(bool on) { createProcessFlag_ = on; }

  // --- Set-up ----------------------------------------------------------------------------
  // Numbered form: the grid set through SetDBGrid. Throws TGridFormatError when the grid
  // or the record set is missing, before anything changes.
  void FormatDBGrid(bool withMenu, bool createFields);
  // Named form. attachOnly: the grid is stored without hooking its mouse-down event and
  // NodeName is left as it is.
  void FormatDBGrid(TDBGrid& grid, bool withMenu, bool createFields, bool attachOnly);
  // The look alone (fonts, colours, options, event handlers).
  void ApplyGridLook(TDBGrid& grid);
  // Columns, fields and the empty record set from the grid section.
  void InitGrid(TGridFieldNaming naming, bool createFields = true);
  // Copies the top-level items (name, caption, click, enabled) of `menu` into the own menu.
  void SetGridPopupMenu(TPopupMenu& menu);
  // The first top-level item of the own menu of that name (case ignored).
  void SetPopupItemEnabled(std::string_view name, bool enabled);
  void FitSpaceColumn();
  void CreateDefaultIndex();
  void ApplyColumnHints();
  // Appends the export submenu and the print item; false (nothing changes) unless
  // "GridMenu" has exactly ten entries.
  bool BuildGridMenu();

  // --- Grid events ---------------------------------------------------------------------
  void OwnerDrawColumnCell(TDBGrid& sender, TCanvas& canvas, const TRect& rect, int dataCol,
                           TGridColumn& column, const TGridDrawState& state);
  void OwnerMouseDown(TComponent& sender, TMouseButton button, TShiftState shift, int x, int y);
  void GridEnter(TComponent& sender);  // title background := TitleHotColor
  void GridExit(TComponent& sender);   // title background := TitleUpColor

  // --- Menu and commands ---------------------------------------------------------------
  // The own menu's popup event: item visibility, then the column list item.
  void PreparePopup();
  // Rebuilds the item's sub-items: one per column, checked when shown.
  void ADDPopupMenuCol(TMenuItem& item);
  // The click of "p0501", "p0502", "p0503" and "p06".
  void MenuCommand(TComponent& sender);
  // Save dialog, then the file; true when a file was written. A file that is refused
  // (too many rows, a character GBK lacks, a folder that cannot be written) is logged
  // and its reason shown to the user.
  bool ExportGridToExcel(TDBGrid& grid, bool allRows, const std::string& fileName);
  bool ExportGridToHTML(TDBGrid& grid, bool allRows, const std::string& fileName);
  bool ExportGridToText(TDBGrid& grid, bool allRows, const std::string& fileName);
  // Sets up the print component and shows its preview; true once it closed, whatever
  // was printed from it; false (and logged) on an error.
  bool Print(TPrintDBGrid& printer, const std::string& title);

  // Appends "yyyymmdd: text" to logs/yyyymmdd.txt beside the host executable (GBK, CR LF).
  // False when the line could not be written; never throws.
  bool WriteErrorLog(std::string_view text) const;

  // "yyyy-mm-dd" and the long weekday name ("星期一" ...) of a date.
  static std::string LongDateText(const LocalDateTime& when);

 private:
  void FinishFormat(TDBGrid& grid, bool withMenu);
  struct TExportKind;
  bool ExportGrid(const TExportKind& kind, TDBGrid& grid, bool allRows, const std::string& fileName);
  void InitGridColumns(TGridFieldNaming naming, const std::vector<std::vector<std::string>>& lists,
                       const std::vector<std::pair<std::string, std::string>>& columns, int& visibleWidth);
  void InitGridFields(TGridFieldNaming naming, bool createFields,
                      const std::vector<std::vector<std::string>>& lists,
                      const std::vector<std::pair<std::string, std::string>>& columns);
  void ToggleColumn(TMenuItem& item);
  LocalDateTime Now() const;
  void DestroyMenuItem(TMenuItem& item);

  TForm& form_;
  TDBGrid* grid_ = nullptr;
  std::string nodeHead_;
  std::string nodeName_;
  std::unique_ptr<TGridParam> gridParam_;
  std::unique_ptr<TRecordSet> ownDataSet_;
  std::unique_ptr<TDataSource> ownDataSource_;
  std::unique_ptr<TRecordSet> nullClientDataSet_;
  TRecordSet* clientDataSet_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  TPopupMenu* menu_ = nullptr;        // a component of form_, destroyed with the formatter
  std::vector<TMenuItem*> ownItems_;  // items made here, destroyed with the formatter
  std::unique_ptr<TPrintDBGrid> printDBGrid_;
  std::string totalCaption_;
  bool processFlag_ = false;
  bool createProcessFlag_ = false;
  bool fitting_ = false;
  bool editButtonPressed_ = false;
};

}  // namespace vantrel
