#include "forms/dialog_rows.h"

#include <stdexcept>
#include <string>

#include "ui/form.h"
#include "ui/std_controls.h"

namespace vantrel {

namespace {

template <class T>
T& Taking(TControl& control, TDialogFlags flags) {
  if (auto* typed = dynamic_cast<T*>(&control)) return *typed;
  throw std::logic_error("switches " + std::to_string(flags) + " do not suit " + control.Name());
}

constexpr TDialogFlags LabelFlags = dfFixedSize | dfCentre | dfRight;
constexpr TDialogFlags EditFlags = dfReadOnly | dfPassword | dfUpper;
constexpr TDialogFlags ButtonFlags = dfFlat | dfDefault | dfCancel;

}  // namespace

void ApplyDialogRows(TForm& form, std::span<const TDialogRow> rows) {
  for (const TDialogRow& row : rows) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(row.Name));
    if (control == nullptr) throw std::logic_error("no control " + std::string(row.Name));
    // A label's size and alignment before its caption, which would size it otherwise.
    if (const TDialogFlags flags = row.Flags & LabelFlags) {
      auto& label = Taking<TLabel>(*control, flags);
      if (flags & dfFixedSize) label.SetAutoSize(false);
      if (flags & dfCentre) label.SetAlignment(TAlignment::Center);
      if (flags & dfRight) label.SetAlignment(TAlignment::RightJustify);
    }
    if (!row.Caption.empty()) control->SetCaption(std::string(row.Caption));
    control->SetBounds(row.Left, row.Top, row.Width, row.Height);
    if (row.TabOrder >= 0) control->SetTabOrder(row.TabOrder);
    if (row.Flags & dfHidden) control->SetVisible(false);
    if (row.Flags & dfDisabled) control->SetEnabled(false);
    if (const TDialogFlags flags = row.Flags & EditFlags; flags != 0 || row.MaxLength > 0) {
      auto& edit = Taking<TEdit>(*control, flags);
      if (flags & dfReadOnly) edit.SetReadOnly(true);
      if (flags & dfUpper) edit.SetCharCase(TEditCharCase::Upper);
      if (row.MaxLength > 0) edit.SetMaxLength(row.MaxLength);
      if (flags & dfPassword) {
        edit.SetPasswordChar(U'*');
        edit.SetImeDisabled(true);
      }
    }
    if (const TDialogFlags flags = row.Flags & ButtonFlags) {
      auto& button = Taking<TButton>(*control, flags);
      if (flags & dfFlat) {
        button.SetFlat(true);
        button.SetTabStop(false);
      }
      if (flags & dfDefault) button.SetDefault(true);
      if (flags & dfCancel) button.SetCancel(true);
    }
    if (row.Flags & dfChecked) Taking<TCheckBox>(*control, dfChecked).SetChecked(true);
    if (!row.Hint.empty()) {
      control->SetHint(std::string(row.Hint));
      control->SetShowHint(true);
    }
  }
}

}  // namespace vantrel
