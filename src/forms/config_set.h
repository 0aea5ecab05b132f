#pragma once

// TfrmConfigSet (uConfigSet): the list of funds middleware servers kept in Bank.ini as
// [P] Count and [P1] ... [PCount] with ServerName, ServerIP and Port, P the section
// prefix the caller sets ("MoneyServer"). The list lives in the record set of the grid
// formatter dressing DBGrid4 (node "SetDBGrid4"), fields by position: 1 name, 2 address,
// 3 port. Every add, change and delete that ends with OK is saved at once, renumbered
// from 1; "测 速" saves and opens the speed test over the saved list.
//
// Created with TfrmNoneForm::Create<TfrmConfigSet>(owner, true), SectionPrefix set,
// then ShowModal: mrOk when closed with "应 用" (the caller then reloads its servers).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/format_db_grid.h"
#include "forms/control_rows.h"
#include "forms/none_form.h"
#include "net/socks_param.h"
#include "servers/server_list.h"
#include "ui/db_grid.h"

namespace vantrel {

class TfrmConfigSet : public TfrmNoneForm {
 public:
  // `net` serves the speed test the dialog opens; it outlives the dialog.
  TfrmConfigSet(std::uintptr_t owner, bool asDialog, TNetState& net);
  ~TfrmConfigSet() override;

  TNetState& Net;
  std::string SectionPrefix;

  TPanel& PanMain = RowControl<TPanel>(*this, "PanMain");
  TDBGrid& DBGrid4 = RowControl<TDBGrid>(*this, "DBGrid4");
  TButton& btnAdd = RowControl<TButton>(*this, "btnAdd");
  TButton& btnModi = RowControl<TButton>(*this, "btnModi");
  TButton& btnDel = RowControl<TButton>(*this, "btnDel");
  TButton& btnCheck = RowControl<TButton>(*this, "btnCheck");
  TButton& btnOk = RowControl<TButton>(*this, "btnOk");
  TButton& btnExit = RowControl<TButton>(*this, "btnExit");

  // Made when the dialog is shown, released when it closes; null otherwise.
  TFormatDBGrid* Formatter() const { return formatter_.get(); }
  // The list: the formatter's record set (null while the dialog is not shown).
  TRecordSet* DataSet() const;

  void FormShow(TComponent& Sender);
  void btnAddClick(TComponent& Sender);
  void btnModiClick(TComponent& Sender);
  void btnDelClick(TComponent& Sender);
  void btnCheckClick(TComponent& Sender);
  void btnOkClick(TComponent& Sender);
  void btnExitClick(TComponent& Sender);
  void FormClose(TComponent& Sender, TCloseAction& Action);

  // [SectionPrefix + i] for i = 1 ... Count into the record set, skipping blank names.
  void LoadList();
  // Erases the sections of the last save, then writes Count and the records as
  // [SectionPrefix + 1] ... in list order, followed by the servers LoadList could not
  // show, unchanged.
  void SaveList();

 private:
  // The grid's own four columns and fields, for a Bank.ini without a usable "SetDBGrid4".
  void UseDesignLayout();
  bool HasRecords() const;
  // Runs a handler body; an error is logged and shown.
  template <class F>
  void Guarded(const char* handler, F&& body);

  std::unique_ptr<TFormatDBGrid> formatter_;
  // Servers of Bank.ini whose values the list's fields cannot hold (a name longer than
  // its configured width): kept as read, so that a save never drops them.
  std::vector<TServerEntry> unshown_;
};

}  // namespace vantrel
