#include "forms/dialog_rows.h"

#include <stdexcept>
#include <string>

#include "controls/ip_edit.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/std_controls.h"
#include "ui/string_grid.h"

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

TControl& MakeRow(TForm& form, TControl& parent, const TDialogRow& row) {
  std::string name(row.Name);
  switch (row.Kind) {
    case TDialogKind::Label:
      return form.Make<TLabel>(parent, std::move(name));
    case TDialogKind::Edit:
      return form.Make<TEdit>(parent, std::move(name));
    case TDialogKind::Button:
      return form.Make<TButton>(parent, std::move(name));
    case TDialogKind::CheckBox:
      return form.Make<TCheckBox>(parent, std::move(name));
    case TDialogKind::RadioButton:
      return form.Make<TRadioButton>(parent, std::move(name));
    case TDialogKind::GroupBox:
      return form.Make<TGroupBox>(parent, std::move(name));
    case TDialogKind::Panel:
      return form.Make<TPanel>(parent, std::move(name));
    case TDialogKind::ComboBox:
      return form.Make<TComboBox>(parent, std::move(name));
    case TDialogKind::SpinEdit:
      return form.Make<TSpinEdit>(parent, std::move(name));
    case TDialogKind::IPEdit:
      return form.Make<TIPEdit>(parent, std::move(name));
    case TDialogKind::DBGrid:
      return form.Make<TDBGrid>(parent, std::move(name));
    case TDialogKind::StringGrid:
      return form.Make<TStringGrid>(parent, std::move(name));
  }
  throw std::logic_error("unknown kind of " + name);
}

}  // namespace

void MakeDialogControls(TForm& form, std::span<const TDialogRow> rows) {
  for (const TDialogRow& row : rows) {
    auto* parent = dynamic_cast<TControl*>(form.FindComponent(row.Parent));
    if (parent == nullptr)
      throw std::logic_error("no parent " + std::string(row.Parent) + " for " + std::string(row.Name));
    if (form.FindComponent(row.Name) != nullptr) throw std::logic_error("a second " + std::string(row.Name));
    MakeRow(form, *parent, row);
  }
}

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
