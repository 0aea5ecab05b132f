/*
 * Builds a data grid's columns, record set, colours and menu from sections of Bank.ini, then
 * serves the grid's events. A grid is attached first; FormatDBGrid then applies the look, lets
 * InitGrid read the section named by nodeName_, sets the title hints and finishes with the menu.
 * In that section the first nine entries are comma-separated lists indexed by column, and each
 * later entry is one column. Column tags tell the space, check-box and edit-button columns apart
 * in the event handlers. Errors in the layout are logged and leave the grid as far as it was
 * built, while a missing grid or record set is thrown to the caller.
 */
#include "controls/format_db_grid.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

#include "common/bank_settings.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "controls/grid_export.h"
#include "controls/grid_print.h"
#include "ui/application.h"
#include "ui/form.h"

namespace vantrel {
namespace {

// Entries before the column entries of a grid section, and the lists they hold.
constexpr std::size_t kListCount = 9;
// The values are positions in the section, so the order of its first nine entries decides their
// meaning and their keys are not looked at. A new list needs a new kListCount too, because the
// column entries start right after the lists.
enum TList : std::size_t {
  lstWidth,
  lstTotal,
  lstVisual,
  lstTag,
  lstAlign,
  lstColor,
  lstStyle,
  lstDBWidth,
  lstDataType,
};
constexpr int kDefaultColumnWidth = 80;
constexpr std::string_view kSpaceFieldName = "tmp99";
constexpr std::string_view kNumberedFieldPrefix = "Col";
constexpr std::string_view kPromptTitle = PromptCaption;

using TColumnEntries = std::vector<std::pair<std::string, std::string>>;  // key, caption

// The index is zero-based. The callers' catch blocks turn this into a log line.
[[noreturn]] void ThrowMissingItem(std::size_t index) {
  throw TGridConfigError("列表索引越界 (" + std::to_string(index) + ")");
}

// Items split at every ","; not trimmed. An empty value holds no items.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  if (value.empty()) return items;
  std::size_t start = 0;
  // A comma at the end yields a last empty item: "80,60," gives "80", "60" and "". Empty items in
  // the middle are kept as well, so the later positions still match their columns.
  for (;;) {
    const std::size_t comma = value.find(',', start);
    items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// For lists that may be shorter than the number of columns: null lets the caller fall back to a
// default. The pointer refers into the list and must not outlive it.
const std::string* ItemOrNull(const std::vector<std::string>& list, std::size_t i) {
  return i < list.size() ? &list[i] : nullptr;
}

// For lists that must reach every column asked for: a short one is a configuration error instead
// of a default.
const std::string& Item(const std::vector<std::string>& list, std::size_t i) {
  if (i >= list.size()) ThrowMissingItem(i);
  return list[i];
}

int IntegerOf(const std::string& text) {
  int n = 0;
  // Bad text stops the caller here, so it cannot pass for a 0.
  if (!ParseIniInteger(text, n)) throw TGridConfigError("“" + text + "”不是有效的整数");
  return n;
}

TFieldType FieldTypeOf(const std::string& code) {
  // The codes are compared as text without trimming, so "01" or " 1" ends up as Unknown.
  if (code == "0") return TFieldType::String;
  if (code == "1") return TFieldType::Integer;
  if (code == "2") return TFieldType::Float;
  if (code == "3") return TFieldType::Date;
  return TFieldType::Unknown;  // refused when the record set is created
}

std::vector<TIniEntry> ReadSectionList(std::string_view section) {
  return TIniFile(BankIniPath()).ReadSectionEntries(section);
}

// Keeps a grid's layout suspended for a scope, also when it is left by an error.
class TGridUpdateScope {
 public:
  // The destructor makes the matching EndUpdate. Copying is deleted because a copy would end the
  // same update twice.
  explicit TGridUpdateScope(TDBGrid& grid) : grid_(grid) { grid_.BeginUpdate(); }
  ~TGridUpdateScope() { grid_.EndUpdate(); }
  TGridUpdateScope(const TGridUpdateScope&) = delete;
  TGridUpdateScope& operator=(const TGridUpdateScope&) = delete;

 private:
  TDBGrid& grid_;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day comes last.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero; the shift by 399 makes negative years round down to their own
  // 400-year era.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468
  // = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

// What differs between the export formats; ExportGrid does the rest. The views do not own their
// text, so they must refer to something that lasts, as the literals in the static objects below
// do.
struct TFormatDBGrid::TExportKind {
  std::string_view DefaultExt;
  std::string_view Filter;
  std::string_view ErrorPrefix;
  void (*Write)(const TDBGrid& grid, bool allRows, const std::string& path);
};

// --- Construction ------------------------------------------------------------------------

TFormatDBGrid::TFormatDBGrid(TForm& owner)
    : form_(owner),
      gridParam_(std::make_unique<TGridParam>()),
      ownDataSet_(std::make_unique<TRecordSet>()),
      ownDataSource_(std::make_unique<TDataSource>()),
      printDBGrid_(std::make_unique<TPrintDBGrid>()) {
  // The working pointers start at the formatter's own objects. SetClientDataSet and SetDataSource
  // can point them at the host's, which are not owned here and must outlive their use.
  clientDataSet_ = ownDataSet_.get();
  dataSource_ = ownDataSource_.get();
  // The form owns the menu, which is why the destructor removes it through the form.
  menu_ = &form_.MakeComponent<TPopupMenu>("GridPopupMenu");
  // Without any Bank.ini the footer caption takes its built-in value, empty.
  const TIniFile ini(BankIniPath());
  totalCaption_ = ReadSettingString(ini, "GridParam", "TotalCN");
  const std::string glyph = ReadSettingString(ini, "GridParam", "ButtonBMPFile");
  // A blank setting stays as it is, since with the resource path in front it would name a folder
  // instead of a picture.
  ButtonGlyphFileName = Trim(glyph).empty() ? glyph : gridParam_->ResourcePath() + glyph;
}

TFormatDBGrid::~TFormatDBGrid() {
  // The form normally outlives its formatters; if it has gone, so has everything it owned.
  const auto& forms = Application().Forms();
  // Only addresses are compared, so form_ is not touched until it is known to exist still.
  if (std::find(forms.begin(), forms.end(), &form_) == forms.end()) return;
  const auto components = form_.Components();
  // This too compares addresses alone, so it can be asked about a component that has already been
  // destroyed.
  auto alive = [&](const TComponent* c) {
    return std::find(components.begin(), components.end(), c) != components.end();
  };
  if (grid_ != nullptr && alive(grid_)) {
    // No event of the grid may reach a formatter that has gone.
    if (grid_->PopupMenu() == menu_) grid_->SetPopupMenu(nullptr);
    grid_->OnMouseDown = nullptr;
    grid_->OnEnter = nullptr;
    grid_->OnExit = nullptr;
    grid_->OnDrawColumnCell = nullptr;
    grid_->OnColWidthsChanged = nullptr;
    grid_->OnEditButtonClick = nullptr;
    // ownDataSource_ goes away with the formatter, so the grid must let go of it; a data source
    // supplied by the host stays attached.
    if (grid_->DataSource() == ownDataSource_.get()) grid_->SetDataSource(nullptr);
  }
  for (TMenuItem* item : ownItems_)
    if (alive(item)) form_.DestroyComponent(*item);
  if (alive(menu_)) form_.DestroyComponent(*menu_);
}

// --- Properties --------------------------------------------------------------------------

void TFormatDBGrid::SetDBGrid(TDBGrid* grid) {
  // Attaching a grid also takes over its mouse-down event and derives the section name from the
  // grid's name. A null grid only detaches and leaves nodeName_ as it was.
  grid_ = grid;
  if (grid_ == nullptr) return;
  grid_->OnMouseDown = [this](TComponent& sender, TMouseButton button, TShiftState shift, int x, int y) {
    OwnerMouseDown(sender, button, shift, x, y);
  };
  nodeName_ = nodeHead_ + grid_->Name();
}

void TFormatDBGrid::SetNodeHead(std::string head) {
  // The first head may be set before or after the grid: "A_" and "Grid1" give "A_Grid1" either
  // way, because SetDBGrid puts nodeHead_ in front as well. The name must be built before the head
  // is moved away on the next line.
  nodeName_ = head + nodeName_;
  nodeHead_ = std::move(head);
}

void TFormatDBGrid::SetClientDataSet(TRecordSet* set) {
  // Null is ignored, so a set assigned earlier stays in use.
  if (set != nullptr) clientDataSet_ = set;
}

void TFormatDBGrid::SetDataSource(TDataSource* source) {
  if (source != nullptr) dataSource_ = source;
}

std::string TFormatDBGrid::IndexName() const {
  return clientDataSet_ != nullptr ? clientDataSet_->IndexName() : std::string();
}

void TFormatDBGrid::SetIndexName(std::string_view name) {
  if (Trim(name).empty() || clientDataSet_ == nullptr) return;
  try {
    clientDataSet_->SetIndexName(name);
  } catch (...) {
    // an unknown index leaves the order as it was
  }
}

std::string TFormatDBGrid::CheckBoxFieldName() const {
  if (grid_ == nullptr) return {};
  for (int i = 0; i < grid_->ColumnCount(); ++i)
    if (grid_->Column(i).Checkboxes) return grid_->Column(i).FieldName;
  // Empty means that no column has check boxes; OwnerMouseDown gives up on that.
  return {};
}

// The result is 0 both for a check box in the first column and for none at all, so a caller has to
// test the column itself, as OwnerDrawColumnCell does through KeyList.
int TFormatDBGrid::CheckBoxFieldIndex() const {
  if (grid_ == nullptr) return 0;
  for (int i = 0; i < grid_->ColumnCount(); ++i)
    if (grid_->Column(i).Checkboxes) return i;
  return 0;
}

// Clock, when set, replaces the system time for the log and for the printed date.
LocalDateTime TFormatDBGrid::Now() const { return Clock ? Clock() : NowLocal(); }

// --- Set-up ------------------------------------------------------------------------------

// The common end of both set-ups: the menu (outside the guarded block, so its errors
// reach the caller), then the flag that lets the space column refit.
void TFormatDBGrid::FinishFormat(TDBGrid& grid, bool withMenu) {
  // BuildGridMenu runs only when a menu is wanted, and its false result leaves the grid's popup
  // menu untouched.
  if (withMenu && BuildGridMenu()) {
    grid.SetPopupMenu(menu_);
    menu_->OnPopup = [this](TComponent&) { PreparePopup(); };
  }
  // Set last, so that width changes during the set-up do not make FitSpaceColumn work on
  // half-built columns.
  createProcessFlag_ = true;
}

// Formats the grid given earlier to SetDBGrid, with fields named "Col" plus their tag. Without
// createFields InitGrid is skipped altogether, and the columns and the record set stay as they
// are. After a logged error neither the menu nor createProcessFlag_ is set.
void TFormatDBGrid::FormatDBGrid(bool withMenu, bool createFields) {
  if (grid_ == nullptr) throw TGridFormatError("没有指定要显示的DBGrid!");
  if (clientDataSet_ == nullptr) throw TGridFormatError("没有创建 ClientDataSet!");
  TDBGrid& grid = *grid_;
  ApplyGridLook(grid);
  printDBGrid_->DBGrid = &grid;
  try {
    if (createFields) InitGrid(TGridFieldNaming::Numbered);
    ApplyColumnHints();
    const int frozen = TIniFile(BankIniPath()).ReadInteger("FrozenCols", nodeName_, 0);
    // At least one column must be left to scroll: with 5 columns a setting of 4 is used and 5 is
    // ignored.
    if (frozen < grid.ColumnCount()) grid.FrozenCols = frozen;
  } catch (...) {
    WriteErrorLog("uQDBGrid -> FormatDBGrid -> 表格初始化失败!" + ErrorText(std::current_exception()));
    return;
  }
  FinishFormat(grid, withMenu);
}

// Here the entry keys are the field names, and createFields decides only whether field definitions
// are added; the columns are built in either case. With attachOnly the mouse handler and nodeName_
// are not renewed, so the section is the one that was named before.
void TFormatDBGrid::FormatDBGrid(TDBGrid& grid, bool withMenu, bool createFields, bool attachOnly) {
  if (attachOnly)
    grid_ = &grid;
  else
    SetDBGrid(&grid);
  printDBGrid_->DBGrid = &grid;
  ApplyGridLook(grid);
  try {
    InitGrid(TGridFieldNaming::Named, createFields);
    ApplyColumnHints();
  } catch (...) {
    WriteErrorLog("uQDBGrid -> FormatDBGrid -> 表格初始化失败!" + ErrorText(std::current_exception()));
    return;
  }
  FinishFormat(grid, withMenu);
}

void TFormatDBGrid::ApplyGridLook(TDBGrid& grid) {
  const TGridParam& p = *gridParam_;
  grid.TitleFont = p.HeaderStyle().Font;
  grid.TitleHeight = p.HeaderStyle().RowHeight;
  grid.FixedColor = p.HeaderStyle().Color;
  grid.SetFont(p.DataStyle().Font);  // also ends ParentFont
  grid.RowHeight = p.DataStyle().RowHeight;
  grid.SetColor(p.DataStyle().Color);
  grid.FooterFont = p.FooterStyle().Font;
  grid.FooterColor = p.FooterStyle().Color;

  grid.BorderSingle = true;
  grid.Fixed3D = p.Fixed3DFlag();

  // The options are replaced, then the switched ones added.
  grid.ShowTitles = true;
  grid.TabMovesCells = true;
  grid.AlwaysShowSelection = true;
  grid.HighlightFocus = true;
  grid.RowHighlight = true;
  grid.ColumnResize = ColumnResize;
  grid.MultiSortMarkers = MultilevelSort;
  grid.ColLines = p.LinesFlag();
  grid.RowLines = p.LinesFlag();
  grid.RowSelect = p.RowSelectFlag();
  grid.Editing = false;

  grid.FooterRowCount = p.FooterCountFlag() ? 1 : 0;
  grid.TitleLineColor = p.TitleLineColor();
  grid.DataLineColor = p.DataLineColor();

  grid.SortOnTitleClick = true;
  grid.HorzScrollVisible = false;
  grid.VertScrollAlways = true;
  grid.ReadOnly = true;
  grid.Flat = true;
  grid.TitleTextMargin = 5;
  grid.SetColor(p.DataStyle().Color);

  // Has to follow the assignment of false above, which would undo it.
  if (GridEditFlag) grid.Editing = true;

  // The handlers are installed only for features that are switched on; otherwise a handler the
  // grid already has stays in place.
  if (p.ChangeHeadColorFlag()) {
    grid.OnEnter = [this](TComponent& sender) { GridEnter(sender); };
    grid.OnExit = [this](TComponent& sender) { GridExit(sender); };
  }
  if (p.ChangeDataColorFlag()) {
    grid.OnDrawColumnCell = [this](TDBGrid& sender, TCanvas& canvas, const TRect& rect, int dataCol,
                                   TGridColumn& column, const TGridDrawState& state) {
      OwnerDrawColumnCell(sender, canvas, rect, dataCol, column, state);
    };
  }
  // The handler may be installed this early because FitSpaceColumn returns at once until
  // createProcessFlag_ is set.
  if (SpaceColFlag) grid.OnColWidthsChanged = [this](TComponent&) { FitSpaceColumn(); };
  // Called once at the end, after all the members above have their new values.
  grid.ColumnsChanged();
}

void TFormatDBGrid::InitGrid(TGridFieldNaming naming, bool createFields) {
  if (grid_ == nullptr) return;
  TDBGrid& grid = *grid_;
  const std::vector<TIniEntry> entries = ReadSectionList(nodeName_);
  if (entries.empty()) return;  // the grid keeps its designed columns

  std::vector<std::vector<std::string>> lists;
  // All nine lists must be there. A shorter section throws here, before ClearColumns, so the grid
  // still has its old columns when FormatDBGrid logs the error.
  for (std::size_t i = 0; i < kListCount; ++i) {
    if (i >= entries.size()) ThrowMissingItem(i);
    lists.push_back(SplitList(entries[i].Value));
  }
  TColumnEntries columns;
  for (std::size_t i = kListCount; i < entries.size(); ++i)
    columns.emplace_back(entries[i].Key, entries[i].Value);

  {
    TGridUpdateScope update(grid);
    grid.ClearColumns();
    int visibleWidth = 0;
    // Columns and fields are guarded separately, so a bad column entry does not keep the fields
    // from being defined. If the third width is "abc", two finished columns and an unfinished
    // third remain, and visibleWidth covers the first two.
    try {
      InitGridColumns(naming, lists, columns, visibleWidth);
    } catch (...) {
      WriteErrorLog("uQDBGrid -> InitGrid -> 表格配置文件有误!" + ErrorText(std::current_exception()));
    }
    try {
      InitGridFields(naming, createFields, lists, columns);
    } catch (...) {
      WriteErrorLog("uQDBGrid -> InitGrid -> 数据集创建失败!" + ErrorText(std::current_exception()));
    }
    if (SpaceColFlag) {
      TGridColumn& space = grid.AddColumn();
      // FitSpaceColumn and Print find the column by this tag, as it has neither a caption nor a
      // field name.
      space.Tag = SpaceColumnTag;
      space.Title.Caption.clear();
      space.Title.TitleButton = false;
      space.FieldName.clear();
      space.Font = grid.Font();
      space.Color = grid.Color();
      const int screenWidth = Application().Services().ScreenSize().Width;
      // Takes up the screen width left over, less 20 pixels: 1920 with 1500 in use gives 400. In
      // the last few pixels abs keeps the width from going negative: with 1910 in use it is 10,
      // not -10.
      space.Width = visibleWidth < screenWidth ? std::abs(screenWidth - visibleWidth - 20) : 0;
      clientDataSet_->AddFieldDef(kSpaceFieldName, TFieldType::String, 1);
    }
  }

  try {
    // All field definitions, the space field included, must be added before this call. The
    // structure is copied right after creation, before the grid is attached.
    clientDataSet_->CreateDataSet();
    auto copy = std::make_unique<TRecordSet>();
    copy->CopyFrom(*clientDataSet_);
    nullClientDataSet_ = std::move(copy);
    dataSource_->SetDataSet(clientDataSet_);
    grid.SetDataSource(dataSource_);
  } catch (...) {
    WriteErrorLog("uQDBGrid -> InitGrid ->" + ErrorText(std::current_exception()));
  }
  // The index needs the record set created above, so it comes after it.
  if (gridParam_->CreateIndexFlag()) CreateDefaultIndex();
  // Also reached when one of the guarded steps above has logged an error, but not when the section
  // is empty.
  processFlag_ = true;
}

void TFormatDBGrid::InitGridColumns(TGridFieldNaming naming,
                                    const std::vector<std::vector<std::string>>& lists,
                                    const TColumnEntries& columns, int& visibleWidth) {
  TDBGrid& grid = *grid_;
  const bool named = naming == TGridFieldNaming::Named;
  const std::string hideText = std::to_string(HideColTag);
  bool editButtons = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TGridColumn& col = grid.AddColumn();
    col.Tag = 0;
    col.WordWrap = false;
    col.Title.TitleButton = true;
    col.Font = grid.Font();
    col.Color = grid.Color();
    // In the numbered scheme a tag "7" binds the column to "Col7", the name InitGridFields gives
    // the field. This scheme needs a tag for every column and throws without one, while the tag
    // read below is optional.
    col.FieldName = named ? columns[i].first : std::string(kNumberedFieldPrefix) + Item(lists[lstTag], i);
    col.Title.Caption = columns[i].second;
    col.Title.Hint.clear();
    col.Title.Alignment = TAlignment::Center;
    const std::string* width = ItemOrNull(lists[lstWidth], i);
    // Only a missing item gives 80 pixels. An item that is present but empty or no number goes to
    // IntegerOf, which may throw.
    col.Width = width != nullptr ? IntegerOf(*width) : kDefaultColumnWidth;
    if (const std::string* tag = ItemOrNull(lists[lstTag], i)) col.Tag = IntegerOf(*tag);

    // One list carries three things: "C" and "D" align left and centre, "E" makes a check-box
    // column, and "0" changes nothing. Any other text is a display format and also aligns right,
    // as "#,##0.00" would.
    if (const std::string* align = ItemOrNull(lists[lstAlign], i)) {
      if (*align == "C") {
        col.Alignment = TAlignment::LeftJustify;
      } else if (*align == "D") {
        col.Alignment = TAlignment::Center;
      } else if (*align == "E") {
        col.Title.TitleButton = false;
        // Replaces the tag from the list, which is why the tag is read before this.
        col.Tag = CheckBoxColumnTag;
        col.ReadOnly = false;
        col.Checkboxes = true;
        // The first key is the checked value; OwnerDrawColumnCell compares the cell with it to
        // colour the row.
        col.KeyList = {"1", "0"};
      } else if (*align != "0") {
        col.Alignment = TAlignment::RightJustify;
        col.DisplayFormat = *align;
      }
    }

    if (const std::string* visual = ItemOrNull(lists[lstVisual], i)) {
      // The tag value for hidden columns is accepted here as text, besides "0".
      if (*visual == "0" || *visual == hideText) {
        col.Visible = false;
        col.Width = 0;
      } else {
        col.Visible = true;
        // Hidden columns are left out, so the sum is what InitGrid subtracts from the screen width
        // for the space column.
        visibleWidth += col.Width;
        // A visible column must have a footer kind.
        if (Item(lists[lstTotal], i) == "99") {
          col.Title.TitleButton = false;
          // The click handlers recognise the column by this tag, so it takes the place of the one
          // from the list.
          col.Tag = EditButtonColumnTag;
          col.EditButton.Visible = true;
          col.EditButton.AlwaysShow = true;
          col.EditButton.Width = 0;
          // A file that does not exist is replaced by an empty name, so the grid is not given a
          // picture it cannot load.
          col.EditButton.GlyphFile = FileExists(ButtonGlyphFileName) ? ButtonGlyphFileName : std::string();
          editButtons = true;
        }
      }
    }

    if (const std::string* color = ItemOrNull(lists[lstColor], i)) col.Color = GridColorOf(*color);

    if (const std::string* style = ItemOrNull(lists[lstStyle], i)) {
      if (*style == "0") {
        col.Font.Style = 0;
      } else if (*style == "1") {
        col.Font.Style = fsBold;
      } else if (*style == "2") {
        col.Font.Style = fsItalic;
      } else if (*style == "3") {
        col.Font.Style = fsUnderline;
      } else {
        col.Font.Style = fsBold;
        col.Font.Color = GridColorOf(*style);
      }
    }

    const std::string* total = ItemOrNull(lists[lstTotal], i);
    // Footer codes count only when the footer row is switched on. A code not listed in the branch
    // used leaves the footer as the new column has it: "99" sets a caption in the numbered scheme
    // and nothing in the named one.
    if (total != nullptr && gridParam_->FooterCountFlag()) {
      TColumnFooter& footer = col.Footer;
      if (named) {
        if (*total == "0") {
          footer.ValueType = TFooterValueType::None;
        } else if (*total == "1") {
          footer.ValueType = TFooterValueType::StaticText;
          footer.Value = totalCaption_;
          footer.Alignment = TAlignment::Center;
          // A copy, so that the maroon colour stays with this cell and does not reach the grid's
          // own footer font.
          TFont font = grid.FooterFont;
          font.Color = clMaroon;
          footer.Font = font;
        } else if (*total == "2") {
          footer.ValueType = TFooterValueType::Count;
          footer.Alignment = TAlignment::Center;
        } else if (*total == "3" || *total == "4") {
          footer.ValueType = *total == "3" ? TFooterValueType::Sum : TFooterValueType::Average;
          footer.Alignment = TAlignment::RightJustify;
        }
      } else {
        const TFont& font = gridParam_->FooterStyle().Font;
        if (*total == "0") {
          footer.ValueType = TFooterValueType::None;
        } else if (*total == "1" || *total == "99") {
          footer.ValueType = TFooterValueType::StaticText;
          footer.Value = totalCaption_;
          footer.Alignment = TAlignment::Center;
          footer.Font = font;
        } else if (*total == "2") {
          footer.ValueType = TFooterValueType::Count;
          footer.Alignment = TAlignment::Center;
          footer.Font = font;
        } else if (*total == "3" || *total == "4") {
          footer.ValueType = *total == "3" ? TFooterValueType::Sum : TFooterValueType::Average;
          footer.Alignment = TAlignment::RightJustify;
          footer.Font = font;
        }
      }
    }

    // Installed once, at the first edit-button column. A handler the grid already has is kept, and
    // later columns share it because it checks the tag of the column pressed.
    if (editButtons && !grid.OnEditButtonClick) {
      grid.OnEditButtonClick = [this](TDBGrid& sender, TGridColumn& column, bool& handled) {
        if (column.Tag != EditButtonColumnTag) return;
        // The grid reports a button press from inside its mouse-down, just before
        // OwnerMouseDown sees the same click; the click runs the event once.
        editButtonPressed_ = true;
        if (EditButtonClick) EditButtonClick(sender, handled);
      };
    }
  }
}

void TFormatDBGrid::InitGridFields(TGridFieldNaming naming, bool createFields,
                                   const std::vector<std::vector<std::string>>& lists,
                                   const TColumnEntries& columns) {
  TRecordSet& set = *clientDataSet_;
  if (naming == TGridFieldNaming::Named) {
    // The record set then has to bring its own field definitions; InitGrid still creates it
    // afterwards.
    if (!createFields) return;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TFieldType type = FieldTypeOf(Item(lists[lstDataType], i));
      // The size is read for strings only, but it is looked up by column position, so other types
      // still need a place in the list: types "0,1,0" go with sizes "20,,10".
      const int size = type == TFieldType::String ? IntegerOf(Item(lists[lstDBWidth], i)) : 0;
      set.AddFieldDef(columns[i].first, type, size);
    }
    return;
  }
  // Numbered: the tags, as text with one-digit tags padded, in ascending order; types and
  // sizes are listed in that order.
  std::vector<std::string> tags = lists[lstTag];
  // The padding makes text order equal number order up to two digits: "10", "2", "1" sort as "01",
  // "02", "10", where the bare texts would give "1", "10", "2".
  for (std::string& tag : tags)
    if (tag.size() == 1) tag.insert(0, "0");
  std::sort(tags.begin(), tags.end());
  for (std::size_t k = 0; k < tags.size(); ++k) {
    const int number = IntegerOf(tags[k]);
    const TFieldType type = FieldTypeOf(Item(lists[lstDataType], k));
    const int size = type == TFieldType::String ? IntegerOf(Item(lists[lstDBWidth], k)) : 0;
    // Going through the number drops the padding again, so "02" becomes "Col2", the name a column
    // with the tag "2" is bound to.
    set.AddFieldDef(std::string(kNumberedFieldPrefix) + std::to_string(number), type, size);
  }
}

void TFormatDBGrid::CreateDefaultIndex() {
  const std::vector<TIniEntry> entries = ReadSectionList(nodeName_ + "Index");
  // Three entries are needed, read by position: the index name, the second argument for AddIndex
  // and the direction. With fewer, the rows keep their order and nothing is logged.
  if (entries.size() < 3) return;
  try {
    const int direction = IntegerOf(std::string(Trim(entries[2].Value)));
    TRecordSet& set = *clientDataSet_;
    // 0 adds an ascending index and 1 a descending one. Another number adds none, and the name is
    // then merely selected below.
    if (direction == 0)
      set.AddIndex(entries[0].Value, entries[1].Value, {.Descending = false, .CaseInsensitive = true});
    else if (direction == 1)
      set.AddIndex(entries[0].Value, entries[1].Value, {.Descending = true, .CaseInsensitive = true});
    set.SetIndexName(entries[0].Value);
  } catch (...) {
    WriteErrorLog("uQDBGrid -> CreateDefaultIndex->索引创建失败" + ErrorText(std::current_exception()));
  }
}

void TFormatDBGrid::ApplyColumnHints() {
  // Must run after InitGrid, because the hints go to the columns that exist at this moment.
  if (!gridParam_->ColumnsHintFlag() || grid_ == nullptr) return;
  TDBGrid& grid = *grid_;
  grid.SetShowHint(true);
  const TIniFile ini(BankIniPath());
  const std::string section = "Hint" + nodeName_;
  for (int i = 0; i < grid.ColumnCount(); ++i) {
    TGridColumn& col = grid.Column(i);
    col.Title.ToolTips = true;
    // For the field "Col3" of the node "Grid1" this reads the key "Col3Hint" in the section
    // "HintGrid1"; without that key the hint is the column's caption.
    col.Title.Hint = ini.ReadString(section, col.FieldName + "Hint", col.Title.Caption);
  }
  grid.ColumnsChanged();
}

bool TFormatDBGrid::BuildGridMenu() {
  const std::vector<TIniEntry> entries = ReadSectionList("GridMenu");
  // The captions are taken by position, so a section with any other number of entries gives no
  // menu at all instead of shifted captions.
  if (entries.size() != 10) return false;
  const TIniFile ini(BankIniPath());
  // Gives an item the icon listed under its own name and records it in ownItems_, from which the
  // destructor removes it.
  auto dress = [&](TMenuItem& item) {
    item.SetImageIndex(ReadSettingInteger(ini, "GridMenuIcon", item.Name()));
    ownItems_.push_back(&item);
  };
  // Positions count from 1, as in the section: caption(5) reads entries[4].
  auto caption = [&](std::size_t position) { return std::string(Trim(entries[position - 1].Value)); };
  auto command = [this](TComponent& sender) { MenuCommand(sender); };

  TMenuItem& exports = menu_->AddItem("p05", caption(5));
  dress(exports);
  // MenuCommand tells the commands apart by these names, so both places must change together.
  const char* names[] = {"p0501", "p0502", "p0503"};
  for (std::size_t i = 0; i < 3; ++i) {
    TMenuItem& item = exports.AddItem(names[i], caption(6 + i));
    item.OnClick = command;
    dress(item);
  }
  TMenuItem& print = menu_->AddItem("p06", caption(9));
  print.OnClick = command;
  dress(print);
  return true;
}

void TFormatDBGrid::SetGridPopupMenu(TPopupMenu& menu) {
  // Copies the top-level items only, with the handler and the enabled state of this moment; later
  // changes to the host's menu are not followed.
  for (TMenuItem* source : menu.Items()) {
    TMenuItem& item = menu_->AddItem(source->Name(), source->Caption());
    item.OnClick = source->OnClick;
    item.SetEnabled(source->Enabled());
    ownItems_.push_back(&item);
  }
}

void TFormatDBGrid::SetPopupItemEnabled(std::string_view name, bool enabled) {
  // Looks at top-level items only, so "p06" can be reached but not "p0501". An unknown name does
  // nothing.
  for (TMenuItem* item : menu_->Items()) {
    if (EqualsNoCase(item->Name(), name)) {
      item->SetEnabled(enabled);
      return;
    }
  }
}

// --- Grid events -------------------------------------------------------------------------

void TFormatDBGrid::OwnerDrawColumnCell(TDBGrid& sender, TCanvas& canvas, const TRect& rect, int dataCol,
                                        TGridColumn& column, const TGridDrawState& state) {
  // The brush is set in several steps and the last one that applies wins: selection, then
  // striping, then the current record, then a checked row. An error is logged here and does not
  // escape into the grid's painting.
  try {
    const TGridParam& p = *gridParam_;
    TRecordSet* set = sender.DataSet();
    const bool hasRows = set != nullptr && set->Active() && !set->IsEmpty();
    if (column.Tag == EditButtonColumnTag && column.EditButton.Visible) {
      column.EditButton.AlwaysShow = hasRows;
      column.EditButton.Width = 0;
    }
    if (state.Selected) {
      canvas.Brush.Color = p.SelectColor();
      canvas.Font.Color = column.Font.Color;
    }
    const int row = sender.DrawingRow();
    // Rows count from 0: row 0 gives 1 % 2 == 1 and OldColor, row 1 gives EvenColor.
    if (ChangeRowColorFlag) canvas.Brush.Color = (row + 1) % 2 == 1 ? p.OldColor() : p.EvenColor();
    if (hasRows && row >= 0) {
      // RecNo counts from 1 and the drawing row from 0, hence the subtraction.
      if (set->RecNo() - 1 == row) canvas.Brush.Color = p.SelectColor();
      // The check-box column, or the first column when there is none.
      const int checkCol = CheckBoxFieldIndex();
      if (checkCol < sender.ColumnCount()) {
        const TGridColumn& check = sender.Column(checkCol);
        const int field = check.FieldName.empty() ? -1 : set->FieldIndex(check.FieldName);
        // When there is no check-box column, column 0 is examined; the test for an empty KeyList
        // keeps its ordinary values from being taken for a check mark.
        if (field >= 0 && !check.KeyList.empty() && set->CellText(row, field) == check.KeyList.front())
          canvas.Brush.Color = p.CheckedColor();
      }
    }
    // The colours must be on the canvas before this call. AfterDrawCell follows, so the host draws
    // on top of the finished cell.
    sender.DefaultDrawColumnCell(canvas, rect, dataCol, column, state);
    if (AfterDrawCell) AfterDrawCell(sender, canvas, rect, dataCol, column, state);
  } catch (...) {
    WriteErrorLog("uQDBGrid -> OwnerDrawColumnCell-> 绘制失败" + ErrorText(std::current_exception()));
  }
}

void TFormatDBGrid::OwnerMouseDown(TComponent& /*sender*/, TMouseButton /*button*/, TShiftState /*shift*/,
                                   int x, int y) {
  // Read and cleared before any return, so that a button press cannot swallow a later click.
  const bool buttonRan = std::exchange(editButtonPressed_, false);
  if (grid_ == nullptr) return;
  try {
    TDBGrid& grid = *grid_;
    const TDBGrid::TCellHit hit = grid.MouseCoord(x, y);
    if (hit.Column < 0 || hit.Column >= grid.ColumnCount()) return;
    if (grid.Column(hit.Column).Tag == EditButtonColumnTag) {
      // Runs the event for a click in the cell that the button itself did not report; buttonRan
      // keeps one click from running it twice.
      if (hit.Data && !buttonRan && EditButtonClick) {
        bool handled = false;
        EditButtonClick(grid, handled);
      }
      return;
    }
    // CheckColFlag is compared with a column index, although its name sounds like a switch. The
    // field changed below is that of the first check-box column.
    if (!CheckBoxFlag || hit.Column != CheckColFlag) return;
    TRecordSet* set = clientDataSet_;
    if (set == nullptr || !set->Active() || set->IsEmpty()) return;
    const std::string fieldName = CheckBoxFieldName();
    if (fieldName.empty()) return;
    TField field = set->FieldByName(fieldName);
    const std::int64_t value = field.AsInteger();
    set->Edit();
    // Turns 0 into 1 and 1 into 0, which presumes that the field holds one of the two.
    field.SetAsString(std::to_string(1 - value));
    set->Post();
  } catch (...) {
    WriteErrorLog("uQDBGrid -> OwnerMouseDown-> CheckBox状态更新失败" + ErrorText(std::current_exception()));
  }
}

void TFormatDBGrid::GridEnter(TComponent& /*sender*/) {
  if (grid_ == nullptr) return;
  // FixedColor takes the hot colour while the grid has the focus. GridExit puts TitleUpColor
  // there, not the header colour that ApplyGridLook had set.
  grid_->FixedColor = gridParam_->TitleHotColor();
  grid_->Invalidate();
}

void TFormatDBGrid::GridExit(TComponent& /*sender*/) {
  if (grid_ == nullptr) return;
  grid_->FixedColor = gridParam_->TitleUpColor();
  grid_->Invalidate();
}

void TFormatDBGrid::FitSpaceColumn() {
  if (!createProcessFlag_ || grid_ == nullptr || !SpaceColFlag || fitting_) return;
  TDBGrid& grid = *grid_;
  if (grid.Parent() == nullptr) return;
  const int parentWidth = grid.Parent()->ClientWidth();
  fitting_ = true;  // the width set below must not refit again
  try {
    int used = 0;
    TGridColumn* space = nullptr;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
      TGridColumn& col = grid.Column(i);
      // A column narrowed to nothing becomes hidden and no longer counts in the width used.
      if (col.Width == 0) col.Visible = false;
      if (col.Tag == SpaceColumnTag)
        space = &col;
      else if (col.Visible)
        used += col.Width;
    }
    // Leaves 30 pixels free: a parent of 1000 with 700 in use gives 270. With 980 in use abs turns
    // -10 into 10.
    if (space != nullptr) space->Width = used < parentWidth ? std::abs(parentWidth - used - 30) : 0;
    grid.ColumnsChanged();
  } catch (...) {
    // Without this reset an error would leave the guard set and block every later refit.
    fitting_ = false;
    throw;
  }
  fitting_ = false;
}

// --- Menu and commands -------------------------------------------------------------------

void TFormatDBGrid::PreparePopup() {
  try {
    const std::vector<TIniEntry> entries = ReadSectionList(nodeName_);
    if (entries.size() > lstVisual) {
      const std::vector<std::string> visual = SplitList(entries[lstVisual].Value);
      const auto& items = menu_->Items();
      for (std::size_t k = 0; k < items.size() && k < visual.size(); ++k)
        items[k]->SetVisible(visual[k] != "0");
    }
    const std::vector<TIniEntry> menuEntries = ReadSectionList("GridMenu");
    // The second entry is the caption of the item that lists the columns, so a shorter section has
    // none to look for.
    if (menuEntries.size() < 2) return;
    const std::string columnsCaption(Trim(menuEntries[1].Value));
    for (TMenuItem* item : menu_->Items()) {
      // The item is found by its caption, since it comes from the host's menu and its name is not
      // fixed here. Only the first match is filled.
      if (item->Caption() == columnsCaption) {
        ADDPopupMenuCol(*item);
        break;
      }
    }
  } catch (...) {
    // the menu opens as it is
  }
}

void TFormatDBGrid::DestroyMenuItem(TMenuItem& item) {
  // Taken off the list first, so that no pointer to a destroyed item stays in ownItems_.
  ownItems_.erase(std::remove(ownItems_.begin(), ownItems_.end(), &item), ownItems_.end());
  form_.DestroyComponent(item);
}

void TFormatDBGrid::ADDPopupMenuCol(TMenuItem& item) {
  const std::vector<TIniEntry> entries = ReadSectionList(nodeName_);
  if (entries.size() < kListCount) return;
  // Sub-items are never copied from the host's menu, so those here are the ones made below.
  const std::vector<TMenuItem*> old = item.Items();
  // Walks a copy of the list, because the calls below change the item's own list. Clearing it
  // first keeps repeated openings from piling up entries.
  for (TMenuItem* sub : old) {
    if (std::find(ownItems_.begin(), ownItems_.end(), sub) != ownItems_.end())
      DestroyMenuItem(*sub);
    else
      item.Remove(*sub);
  }
  const std::vector<std::string> widths = SplitList(entries[lstWidth].Value);
  const std::vector<std::string> visual = SplitList(entries[lstVisual].Value);
  for (std::size_t i = 0; i + kListCount < entries.size(); ++i) {
    TMenuItem* sub = nullptr;
    try {
      // A column with the width "0" gets no entry, so the user is not offered a column that would
      // stay invisible.
      if (const std::string* width = ItemOrNull(widths, i); width != nullptr && *width == "0") continue;
      // The number in the name starts at 7: the first column under an item "p02" becomes "p027".
      // Counting by column, skipped ones included, keeps the names distinct.
      sub = &item.AddItem(item.Name() + std::to_string(i + 7), entries[i + kListCount].Value);
      ownItems_.push_back(sub);
      const std::string* shown = ItemOrNull(visual, i);
      sub->SetChecked(shown == nullptr || *shown != "0");
      sub->OnClick = [this](TComponent& sender) { ToggleColumn(static_cast<TMenuItem&>(sender)); };
    } catch (...) {
      // Takes away a half-made entry; the loop then goes on with the next column.
      if (sub != nullptr) DestroyMenuItem(*sub);
      WriteErrorLog("uQDBGrid -> ADDPopupMenuCol-> 右键菜单[显示列]数据提取失败" +
                    ErrorText(std::current_exception()));
    }
  }
}

void TFormatDBGrid::ToggleColumn(TMenuItem& item) {
  // The check mark changes first and the column then follows it.
  item.SetChecked(!item.Checked());
  if (grid_ == nullptr) return;
  for (int i = 0; i < grid_->ColumnCount(); ++i) {
    TGridColumn& col = grid_->Column(i);
    // Item and column are tied by caption alone, so of two columns with the same title only the
    // first one reacts.
    if (col.Title.Caption == item.Caption()) {
      col.Visible = item.Checked();
      grid_->ColumnsChanged();
      return;
    }
  }
}

// The parent item "p05" has no handler, and other names fall through without effect. These
// commands always export all rows and suggest no file name.
void TFormatDBGrid::MenuCommand(TComponent& sender) {
  const std::string& name = sender.Name();
  if (grid_ == nullptr) return;
  if (name == "p0501")
    ExportGridToExcel(*grid_, true, "");
  else if (name == "p0502")
    ExportGridToHTML(*grid_, true, "");
  else if (name == "p0503")
    ExportGridToText(*grid_, true, "");
  else if (name == "p06")
    Print(*printDBGrid_, "");
}

bool TFormatDBGrid::ExportGrid(const TExportKind& kind, TDBGrid& grid, bool allRows,
                               const std::string& fileName) {
  TSaveDialogOptions options;
  options.DefaultExt = kind.DefaultExt;
  options.Filter = kind.Filter;
  options.FileName = fileName;
  const std::optional<TSaveDialogResult> chosen = Application().Services().SaveDialog(&form_, options);
  // Cancelling returns false just as a failed export does, but without a log line or a message.
  if (!chosen) return false;
  std::string path = chosen->FileName;
  const std::string tail = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  // The last three characters are compared without regard to case: "sales.XLS" stays as it is,
  // "sales" ends in "les" and becomes "sales.xls".
  if (AsciiUpper(tail) != AsciiUpper(kind.DefaultExt)) path += "." + std::string(kind.DefaultExt);
  try {
    kind.Write(grid, allRows, path);
    return true;
  } catch (...) {
    const std::string reason = ErrorText(std::current_exception());
    WriteErrorLog(std::string(kind.ErrorPrefix) + reason);
    // The user named a file: without a word they would take it as written.
    Application().Services().ShowMessageDialog(&form_, reason, std::string(kPromptTitle),
                                               mb::Ok | mb::IconInformation);
    return false;
  }
}

bool TFormatDBGrid::ExportGridToExcel(TDBGrid& grid, bool allRows, const std::string& fileName) {
  // The extension must be three characters long, because ExportGrid compares it with exactly that
  // many at the end of the path.
  static const TExportKind kind{"xls", "Excel 文档 (*.xls)|*.XLS", "uQDBGrid -> ExportGridToExcel ->",
                                &ExportGridToExcelFile};
  return ExportGrid(kind, grid, allRows, fileName);
}

bool TFormatDBGrid::ExportGridToHTML(TDBGrid& grid, bool allRows, const std::string& fileName) {
  static const TExportKind kind{"htm", "HTML 文件 (*.htm)|*.htm", "uQDBGrid -> ExportGridToHTML ->",
                                &ExportGridToHtmlFile};
  return ExportGrid(kind, grid, allRows, fileName);
}

bool TFormatDBGrid::ExportGridToText(TDBGrid& grid, bool allRows, const std::string& fileName) {
  static const TExportKind kind{"txt", "文本文件 (*.txt)|*.TXT", "uQDBGrid -> ExportGridToText ->",
                                &ExportGridToTextFile};
  return ExportGrid(kind, grid, allRows, fileName);
}

bool TFormatDBGrid::Print(TPrintDBGrid& printer, const std::string& title) {
  TGridColumn* space = nullptr;
  if (SpaceColFlag && grid_ != nullptr) {
    // The search is in grid_, the grid being formatted, whichever printer object was passed in.
    for (int i = 0; i < grid_->ColumnCount() && space == nullptr; ++i)
      if (grid_->Column(i).Tag == SpaceColumnTag) space = &grid_->Column(i);
  }
  // The space column stays off paper and comes back on screen however printing ends.
  struct TShowAgain {
    // Declared before the try block, so its destructor runs after a normal return and after a
    // logged error alike. The column must stay in the grid until then, since only its address is
    // kept.
    TDBGrid* Grid;
    TGridColumn* Column;
    ~TShowAgain() {
      if (Column == nullptr) return;
      Column->Visible = true;
      Grid->ColumnsChanged();
    }
  } showAgain{grid_, space};
  try {
    if (space != nullptr) {
      space->Visible = false;
      grid_->ColumnsChanged();
    }
    printer.ColorPrint = true;
    printer.FitColWidths = true;
    printer.PageHeader.CenterText = title;
    printer.PageHeader.LineType = TPageLineType::SingleLine;
    printer.PageFooter.CenterText = "第 &[Page] 页";
    printer.PageFooter.LineType = TPageLineType::SingleLine;
    // Set at each call, so the printed date is that of the current print.
    printer.SetSubstitution("%[Today]", LongDateText(Now()));
    // Without host text the printer keeps whatever it had before.
    if (BeforeGridStrings) printer.BeforeGridText = *BeforeGridStrings;
    if (AfterGridStrings) printer.AfterGridText = *AfterGridStrings;
    // The user prints, or not, from the preview; only an error fails the command.
    printer.Preview(&form_);
    return true;
  } catch (...) {
    WriteErrorLog("uQDBGrid -> Print -> 数据打印失败!" + ErrorText(std::current_exception()));
    return false;
  }
}

// --- Error log ---------------------------------------------------------------------------

bool TFormatDBGrid::WriteErrorLog(std::string_view text) const {
  try {
    // The log lies in a "logs" folder under the host program's path, with one file for each day.
    const std::string folder = HostExePath() + "logs" + PathDelimiter;
    CreateDirectoryLevel(folder);
    // Read once, so the date in the line and the date in the file name agree even at midnight.
    const LocalDateTime now = Now();
    std::string line = FormatYmd(now) + ": ";
    line += text;
    line += "\r\n";
    return AppendToFile(folder + FormatYmd(now) + ".txt", Utf8ToGbkEscaped(line));
  } catch (...) {
    return false;  // a log that cannot be written never stops the grid
  }
}

std::string TFormatDBGrid::LongDateText(const LocalDateTime& when) {
  static const char* const kWeekdays[] = {"星期日", "星期一", "星期二", "星期三",
                                          "星期四", "星期五", "星期六"};
  const long days = DaysFromCivil(when.Year, when.Month, when.Day);
  // Day 0 gives (0 + 7 + 4) % 7 = 4, the entry for Thursday, as the list starts with Sunday. The
  // added 7 serves dates before 1970, whose remainder is negative: day -1 gives 3, Wednesday.
  const long weekday = ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
  return FormatDateDashed(when) + " " + kWeekdays[weekday];
}

}  // namespace vantrel
