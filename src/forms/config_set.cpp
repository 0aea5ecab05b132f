#include "forms/config_set.h"

#include <array>
#include <exception>
#include <span>
#include <string>

#include "common/ini_file.h"
#include "common/paths.h"
#include "forms/control_rows.h"
#include "forms/server_set.h"
#include "forms/test_speed.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
// The smallest field count the list can work with: the check box field plus name, address and port
// at positions 1 to 3.
constexpr int FieldsUsed = 4;  // field 0 is the check box column's

using K = TRowKind;

// The grid fills the dialog (its rows give no bounds: the alignment lays it out); the
// buttons left to right 6 pixels apart, the last two at the bar's right end `right`
// (unknown while the controls are made: their bounds are applied once the bar is sized).
constexpr std::size_t GridRows = 2;
std::array<TControlRow, 8> Rows(int right) {
  return {{
      {K::Panel, "PanMain", "PanMore"},
      {K::DBGrid, "DBGrid4", "PanMain"},
      {K::Button, "btnAdd", "PanStatu", "添 加", 8, 7, 61, 25, 0, 0, 0},
      {K::Button, "btnModi", "PanStatu", "修 改", 8 + 67, 7, 61, 25, 0, 0, 1},
      {K::Button, "btnDel", "PanStatu", "删 除", 8 + 2 * 67, 7, 61, 25, 0, 0, 2},
      {K::Button, "btnCheck", "PanStatu", "测 速", 8 + 3 * 67, 7, 61, 25, 0, 0, 3},
      {K::Button, "btnOk", "PanStatu", "应 用", right - 61 - 6 - 61, 7, 61, 25, rfDefault, 0, 4},
      {K::Button, "btnExit", "PanStatu", "返 回", right - 61, 7, 61, 25, 0, 0, 5},
  }};
}

}  // namespace

TfrmConfigSet::TfrmConfigSet(std::uintptr_t owner, bool asDialog, TNetState& net)
    : TfrmNoneForm(owner, asDialog, "frmConfigSet", Rows(0)), Net(net) {
  SetDialogFrame(472, 276, 38);
  PanMain.SetBevelOuter(TBevelCut::None);
  PanMain.SetCaption("");
  PanMain.SetAlign(TAlign::Client);
  PanMain.SetTabOrder(0);
  DBGrid4.SetAlign(TAlign::Client);
  UseDesignLayout();  // the columns until the formatter dresses the grid

  const auto rows = Rows(PanStatu.ClientWidth() - 8);
  ApplyControlRows(*this, std::span(rows).subspan(GridRows));

  OnShow = [this](TComponent& sender) { FormShow(sender); };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  btnAdd.OnClick = [this](TComponent& sender) { btnAddClick(sender); };
  btnModi.OnClick = [this](TComponent& sender) { btnModiClick(sender); };
  DBGrid4.OnDblClick = [this](TComponent& sender) { btnModiClick(sender); };
  btnDel.OnClick = [this](TComponent& sender) { btnDelClick(sender); };
  btnCheck.OnClick = [this](TComponent& sender) { btnCheckClick(sender); };
  btnOk.OnClick = [this](TComponent& sender) { btnOkClick(sender); };
  btnExit.OnClick = [this](TComponent& sender) { btnExitClick(sender); };
}

TfrmConfigSet::~TfrmConfigSet() {
  // Before the grid it dresses.
  formatter_.reset();
}

TRecordSet* TfrmConfigSet::DataSet() const { return formatter_ ? formatter_->ClientDataSet() : nullptr; }

bool TfrmConfigSet::HasRecords() const {
  const TRecordSet* set = DataSet();
  return set != nullptr && set->Active() && !set->IsEmpty();
}

// Catches only what derives from std::exception; the rest of the body is skipped after a throw, so
// a failed step also prevents the steps after it.
template <class F>
void TfrmConfigSet::Guarded(const char* handler, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    WriteLog(std::string("uConfigSet ->  ") + handler + " -> " + e.what());
    ShowMessageBox(e.what(), 0, Title);
  }
}

// Works in two stages: the grid columns are always rebuilt, the record set only once a formatter
// exists. Calling it on a filled set would lose the records, so it has to run before LoadList.
void TfrmConfigSet::UseDesignLayout() {
  DBGrid4.BeginUpdate();
  DBGrid4.ClearColumns();
  const struct {
    const char* Field;
    const char* Caption;
    int Width;
  } columns[] = {
      {"Col0", "选择", 40}, {"Col1", "服务器名称", 140}, {"Col2", "服务器IP", 130}, {"Col3", "端口", 70}};
  for (const auto& c : columns) {
    TGridColumn& col = DBGrid4.AddColumn();
    col.FieldName = c.Field;
    col.Title.Caption = c.Caption;
    col.Width = c.Width;
  }
  TGridColumn& check = DBGrid4.Column(0);
  check.Checkboxes = true;
  check.KeyList = {"1", "0"};
  check.Title.TitleButton = false;
  DBGrid4.EndUpdate();

  if (!formatter_) return;
  TRecordSet& set = *formatter_->ClientDataSet();
  // The formatter may have left the set open or with too few fields, so it is closed and its
  // definitions cleared before the four new ones go in.
  set.Close();
  set.ClearFieldDefs();
  // Parallel to columns by index: Col1, the name, gets 50, Col2, the address, 64 and Col3, the
  // port, 10. Field order matters because records are read and written by position.
  const int sizes[] = {1, 50, 64, 10};
  for (int i = 0; i < FieldsUsed; ++i) set.AddFieldDef(columns[i].Field, TFieldType::String, sizes[i]);
  set.CreateDataSet();
  formatter_->DataSource()->SetDataSet(&set);
  DBGrid4.SetDataSource(formatter_->DataSource());
}

void TfrmConfigSet::FormShow(TComponent& /*Sender*/) {
  Guarded("FormShow", [&] {
    formatter_ = std::make_unique<TFormatDBGrid>(*this);
    formatter_->GridParam().SetFooterCountFlag(false);  // nothing in the list to add up
    formatter_->SetNodeHead("Set");
    formatter_->SetDBGrid(&DBGrid4);
    formatter_->SpaceColFlag = false;
    formatter_->ColumnResize = false;
    formatter_->FormatDBGrid(false, true);
    DBGrid4.ColumnResize = false;
    // Without a usable grid section in Bank.ini the list would have no fields to hold
    // the servers, and the next save would erase them all.
    const TRecordSet& set = *formatter_->ClientDataSet();
    if (!set.Active() || set.FieldCount() < FieldsUsed) {
      formatter_->WriteErrorLog("uConfigSet -> FormShow -> 服务器列表的表格配置不完整，使用缺省列");
      UseDesignLayout();
    }
    LoadList();
  });
}

// Appends without emptying the set first, relying on FormShow to call it right after making a new
// formatter.
void TfrmConfigSet::LoadList() {
  TRecordSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  const TServerList list = TServerList::Load(TIniFile(BankIniPath()), SectionPrefix);
  {
    TDisableControlsScope suspended(*set);
    for (const TServerEntry& server : list.Named()) {
      try {
        set->Append();
        set->SetText(server_fields::Name, server.Name);
        set->SetText(server_fields::Address, server.Address);
        set->SetText(server_fields::Port, server.Port);
        set->Post();
      } catch (const std::exception& e) {
        // The failure can come from Append, SetText or Post, so a record may be left half entered.
        // Cancelling it returns the set to browsing, and the loop goes on with the next server.
        if (set->State() != TDataSetState::Browse) set->Cancel();
        unshown_.push_back(server);
        WriteLog("uConfigSet ->  LoadList -> [" + ServerSection(SectionPrefix, server.Number) + "] " +
                 e.what());
      }
    }
    set->First();
  }
}

// Collects the complete list in memory before opening the file, so an exception while reading the
// records leaves Bank.ini untouched.
void TfrmConfigSet::SaveList() {
  TServerList list(SectionPrefix);
  TRecordSet* set = DataSet();
  // Without an open record set only the old sections go, as for an empty list.
  if (set != nullptr && set->Active()) {
    TDisableControlsScope suspended(*set);
    // The walk below moves the current record, so its number is kept and restored for the user's
    // selection.
    const int current = set->RecNo();
    for (set->First(); !set->Eof(); set->Next())
      list.Add(set->GetText(server_fields::Name), set->GetText(server_fields::Address),
               set->GetText(server_fields::Port));
    if (current > 0) set->SetRecNo(current);
    // These go last and take the numbers after the shown ones: with three records in the grid and
    // one server here, that server is saved as number 4.
    for (const TServerEntry& server : unshown_) list.Add(server.Name, server.Address, server.Port);
  }
  TIniFile ini(BankIniPath());
  const std::string problem = list.Save(ini);
  if (problem.empty()) return;
  WriteLog("uConfigSet ->  SaveList -> " + problem);
  // The list shown stays as edited; the file keeps the one before.
  ShowMessageBox("服务器列表未能保存到 Bank.ini：" + problem, 0, Title);
}

void TfrmConfigSet::btnAddClick(TComponent& /*Sender*/) {
  Guarded("btnAddClick", [&] {
    TRecordSet* set = DataSet();
    if (set == nullptr || !set->Active()) return;
    auto editor = TfrmNoneForm::Create<TfrmConfig>(0, true);
    editor->Initialize(*set, false);
    // Any other result skips the save, so the file keeps its previous list.
    if (editor->ShowModal() == mrOk) SaveList();
  });
}

void TfrmConfigSet::btnModiClick(TComponent& /*Sender*/) {
  Guarded("btnModiClick", [&] {
    // Also guards the double click on an empty grid, and guarantees that DataSet() below is not
    // null.
    if (!HasRecords()) return;
    auto editor = TfrmNoneForm::Create<TfrmConfig>(0, true);
    editor->Initialize(*DataSet(), true);
    if (editor->ShowModal() == mrOk) SaveList();
  });
}

void TfrmConfigSet::btnDelClick(TComponent& /*Sender*/) {
  Guarded("btnDelClick", [&] {
    if (!HasRecords()) return;
    if (ShowMessageBox("确定要删除吗?", 4, Title) != 6) return;
    DataSet()->Delete();
    SaveList();
  });
}

void TfrmConfigSet::btnCheckClick(TComponent& /*Sender*/) {
  Guarded("btnCheckClick", [&] {
    // The speed test receives only the prefix, not the records, so the list has to be in the file
    // first.
    SaveList();
    auto speed = TfrmNoneForm::Create<TfrmTestSpeed>(0, true, Net);
    speed->LoadServers(SectionPrefix);
    speed->ShowModal();
  });
}

void TfrmConfigSet::btnOkClick(TComponent& /*Sender*/) {
  Guarded("btnOkClick", [&] {
    SaveList();
    // Reached also when SaveList has reported a problem in a message box; only an exception keeps
    // the dialog open.
    SetModalResult(mrOk);
  });
}

void TfrmConfigSet::btnExitClick(TComponent& /*Sender*/) {
  Guarded("btnExitClick", [&] {
    // Leaving this way keeps the edits too; it differs from btnOk in not setting mrOk.
    SaveList();
    Close();
  });
}

// The grid is detached first because its data source comes from the formatter, which is freed
// next.
void TfrmConfigSet::FormClose(TComponent& /*Sender*/, TCloseAction& /*Action*/) {
  // The login dialog frees the dialog after its modal loop.
  DBGrid4.SetDataSource(nullptr);
  formatter_.reset();
}

}  // namespace vantrel
