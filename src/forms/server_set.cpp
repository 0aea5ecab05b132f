#include "forms/server_set.h"

#include <algorithm>
#include <exception>
#include <string>

#include "common/text.h"
#include "forms/control_rows.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

using K = TRowKind;

constexpr std::string_view Title = PromptCaption;
constexpr int PortMaxLength = 10;

// Labels right-aligned, ending 8 pixels before their boxes at 104; the hint right of the
// address box.
constexpr int BoxLeft = 104, LabelLeft = 16, LabelW = BoxLeft - 8 - LabelLeft;
const TControlRow kRows[] = {
    {K::Label, "lblServerName", "PanMore", "服务器名称", LabelLeft, 32, LabelW, 12, rfFixedSize | rfRight},
    {K::Edit, "txtServerName", "PanMore", "", BoxLeft, 28, 180, 21, 0, 0, 0},
    {K::Label, "lblServerIP", "PanMore", "服务器地址", LabelLeft, 66, LabelW, 12, rfFixedSize | rfRight},
    {K::Edit, "txtServerIP", "PanMore", "", BoxLeft, 62, 180, 21, 0, 0, 1},
    {K::Label, "lblIPHint", "PanMore", "IP地址或域名", BoxLeft + 180 + 8, 66, 72, 12},
    {K::Label, "lblPort", "PanMore", "端  口", LabelLeft, 100, LabelW, 12, rfFixedSize | rfRight},
    {K::Edit, "txtPort", "PanMore", "", BoxLeft, 96, 80, 21, 0, PortMaxLength, 2},
    {K::CheckBox, "chkNext", "PanStatu", "添加下一个", 16, 11, 96, 17, 0, 0, 0},
    {K::Button, "btnOk", "PanStatu", "应  用", 214, 7, 75, 25, 0, 0, 1},
    {K::Button, "btnExit", "PanStatu", "返  回", 300, 7, 75, 25, 0, 0, 2},
};

// What a string field of the list holds (0: no limit, as for a box).
int FieldLimit(const TRecordSet& set, int field) {
  if (field >= set.FieldCount()) return 0;
  const TFieldDef& def = set.FieldDef(field);
  return def.DataType == TFieldType::String ? def.Size : 0;
}

}  // namespace

TfrmConfig::TfrmConfig(std::uintptr_t owner, bool asDialog)
    : TfrmNoneForm(owner, asDialog, "frmConfig", kRows) {
  SetDialogFrame(399, 211, 38);

  TFont red = PanMore.Font();
  red.Color = clRed;
  lblIPHint.SetFont(red);
  ApplyControlRows(*this, kRows);
  txtPort.SetNumeric(TNumericKind::Integer);
  txtPort.SetAllowNegative(false);

  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  btnOk.OnClick = [this](TComponent& sender) { btnOkClick(sender); };
  btnExit.OnClick = [this](TComponent& sender) { btnExitClick(sender); };
  txtServerName.OnKeyDown = [this](TComponent& s, TKeyCode& k, TShiftState sh) {
    txtServerNameKeyDown(s, k, sh);
  };
  txtServerIP.OnKeyDown = [this](TComponent& s, TKeyCode& k, TShiftState sh) {
    txtServerIPKeyDown(s, k, sh);
  };
  txtPort.OnKeyDown = [this](TComponent& s, TKeyCode& k, TShiftState sh) { txtPortKeyDown(s, k, sh); };
}

void TfrmConfig::Initialize(TRecordSet& DataSet, bool EditMode) {
  dataSet_ = &DataSet;
  editMode_ = EditMode;
  chkNext.SetVisible(!EditMode);
  // The boxes take no more than the list's fields hold, as the grid's configuration sizes
  // them; the port box keeps its own limit when its field allows more.
  txtServerName.SetMaxLength(FieldLimit(DataSet, server_fields::Name));
  txtServerIP.SetMaxLength(FieldLimit(DataSet, server_fields::Address));
  const int portLimit = FieldLimit(DataSet, server_fields::Port);
  txtPort.SetMaxLength(portLimit > 0 ? std::min(portLimit, PortMaxLength) : PortMaxLength);
  if (EditMode) {
    txtServerName.SetText(DataSet.GetText(server_fields::Name));
    txtServerIP.SetText(DataSet.GetText(server_fields::Address));
    txtPort.SetText(DataSet.GetText(server_fields::Port));
  }
}

void TfrmConfig::btnOkClick(TComponent& /*Sender*/) {
  const std::string name(Trim(txtServerName.Text()));
  if (name.empty()) {
    ShowMessageBox("服务器名称不能为空!", 0, Title);
    txtServerName.SetFocus();
    return;
  }
  if (dataSet_ != nullptr) {
    TRecordSet& set = *dataSet_;
    try {
      if (editMode_)
        set.Edit();
      else
        set.Append();
      set.SetText(server_fields::Name, name);
      set.SetText(server_fields::Address, Trim(txtServerIP.Text()));
      set.SetText(server_fields::Port, txtPort.Text());
      set.Post();
    } catch (const std::exception& e) {
      // A value the record set refuses (a pasted text longer than its field) is not
      // stored: the pending row is given up, and the editor stays open with what was
      // typed so that the user can mend it.
      if (set.Active() && set.State() != TDataSetState::Browse) set.Cancel();
      WriteLog(std::string("uServerSet ->  btnOkClick -> ") + e.what());
      ShowMessageBox(std::string("服务器未能保存：") + e.what(), 0, Title);
      return;
    }
  }
  txtServerName.SetText("");
  txtServerIP.SetText("");
  txtPort.SetText("");
  if (!editMode_ && chkNext.Checked()) {
    txtServerName.SetFocus();
    return;
  }
  SetModalResult(mrOk);
}

void TfrmConfig::btnExitClick(TComponent& /*Sender*/) { Close(); }

void TfrmConfig::txtServerNameKeyDown(TComponent& /*Sender*/, TKeyCode& Key, TShiftState /*Shift*/) {
  if (Key != vk::Return) return;
  Key = 0;
  txtServerIP.SetFocus();
}

void TfrmConfig::txtServerIPKeyDown(TComponent& /*Sender*/, TKeyCode& Key, TShiftState /*Shift*/) {
  if (Key != vk::Return) return;
  Key = 0;
  txtPort.SetFocus();
}

void TfrmConfig::txtPortKeyDown(TComponent& Sender, TKeyCode& Key, TShiftState /*Shift*/) {
  if (Key != vk::Return) return;
  Key = 0;
  btnOkClick(Sender);
}

void TfrmConfig::FormClose(TComponent& /*Sender*/, TCloseAction& /*Action*/) {
  // Closing only ends the modal showing; the list dialog frees the editor.
}

}  // namespace vantrel
