#pragma once

// TfrmConfig (uServerSet): the editor of one entry of the server list. It changes the
// current record of the list's record set, or appends new records (with "添加下一个"
// ticked it stays open for the next one). Fields by position: 1 the server name, 2 the
// address, 3 the port, all text.

#include <cstdint>

#include "common/record_set.h"
#include "forms/control_rows.h"
#include "forms/none_form.h"

namespace vantrel {

// The server list's record set fields, by position: 0 belongs to the grid's check box
// column, then the name, the address and the port, all text.
namespace server_fields {
inline constexpr int Name = 1;
inline constexpr int Address = 2;
inline constexpr int Port = 3;
}  // namespace server_fields

class TfrmConfig : public TfrmNoneForm {
 public:
  explicit TfrmConfig(std::uintptr_t owner = 0, bool asDialog = true);

  TLabel& lblServerName = RowControl<TLabel>(*this, "lblServerName");
  TEdit& txtServerName = RowControl<TEdit>(*this, "txtServerName");
  TLabel& lblServerIP = RowControl<TLabel>(*this, "lblServerIP");
  TEdit& txtServerIP = RowControl<TEdit>(*this, "txtServerIP");
  TLabel& lblIPHint = RowControl<TLabel>(*this, "lblIPHint");
  TLabel& lblPort = RowControl<TLabel>(*this, "lblPort");
  TEdit& txtPort = RowControl<TEdit>(*this, "txtPort");  // digits only, at most 10, may stay empty
  TCheckBox& chkNext = RowControl<TCheckBox>(*this, "chkNext");
  TButton& btnOk = RowControl<TButton>(*this, "btnOk");
  TButton& btnExit = RowControl<TButton>(*this, "btnExit");

  // Binds the editor to the list's record set before it is shown: EditMode changes the
  // current record (the boxes filled from it), otherwise new records are appended.
  void Initialize(TRecordSet& DataSet, bool EditMode);
  TRecordSet* DataSet() const { return dataSet_; }
  bool EditMode() const { return editMode_; }

  void btnOkClick(TComponent& Sender);
  void btnExitClick(TComponent& Sender);
  void txtServerNameKeyDown(TComponent& Sender, TKeyCode& Key, TShiftState Shift);
  void txtServerIPKeyDown(TComponent& Sender, TKeyCode& Key, TShiftState Shift);
  void txtPortKeyDown(TComponent& Sender, TKeyCode& Key, TShiftState Shift);
  void FormClose(TComponent& Sender, TCloseAction& Action);

 private:
  TRecordSet* dataSet_ = nullptr;
  bool editMode_ = false;
};

}  // namespace vantrel
