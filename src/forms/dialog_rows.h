#pragma once

// A dialog's controls as data: one row per control with its kind, name, parent, design
// caption, bounds in 96-DPI pixels, tab order and a few switches. MakeDialogControls makes
// them in row order (each parent's creation order); ApplyDialogRows then sets what the
// design gives them, in the same order.

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class TForm;

enum class TDialogKind {
  Label,
  Edit,
  Button,
  CheckBox,
  RadioButton,
  GroupBox,
  Panel,
  ComboBox,
  SpinEdit,
  IPEdit,
  DBGrid,
  StringGrid,
};

using TDialogFlags = unsigned;
inline constexpr TDialogFlags dfHidden = 1u << 0;
inline constexpr TDialogFlags dfDisabled = 1u << 1;
inline constexpr TDialogFlags dfReadOnly = 1u << 2;
inline constexpr TDialogFlags dfPassword = 1u << 3;  // "*" shown, input method off
inline constexpr TDialogFlags dfUpper = 1u << 4;     // an edit that upper-cases what is typed
inline constexpr TDialogFlags dfFlat = 1u << 5;      // flat button outside the tab order
inline constexpr TDialogFlags dfDefault = 1u << 6;   // the button of Enter
inline constexpr TDialogFlags dfCancel = 1u << 7;    // the button of Escape
inline constexpr TDialogFlags dfChecked = 1u << 8;
inline constexpr TDialogFlags dfFixedSize = 1u << 9;  // a label that keeps its bounds
inline constexpr TDialogFlags dfCentre = 1u << 10;    // a label's text centred
inline constexpr TDialogFlags dfRight = 1u << 11;     // a label's text right-aligned

struct TDialogRow {
  TDialogKind Kind;
  std::string_view Name;
  std::string_view Parent;
  std::string_view Caption = {};  // empty: as made
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int TabOrder = -1;  // -1: as made
  TDialogFlags Flags = 0;
  int MaxLength = 0;           // edits; 0: none
  std::string_view Hint = {};  // shown as a tooltip
};

// Makes every row's control on `form` under its parent. A row whose parent does not
// exist (yet) or whose name is taken is a programming error and throws std::logic_error.
void MakeDialogControls(TForm& form, std::span<const TDialogRow> rows);

// The control `name` of `form` (made from its rows) as its kind; a name without such a
// control is a programming error and throws std::logic_error.
template <class T, class Form>
T& DialogControl(Form& form, std::string_view name) {
  if (auto* found = form.template Find<T>(name)) return *found;
  throw std::logic_error(form.Name() + " has no control " + std::string(name) + " of that kind");
}

// Applies every row to the control of its name on `form`. A row without its control, or
// with a switch its control's kind does not take, is a programming error and throws
// std::logic_error.
void ApplyDialogRows(TForm& form, std::span<const TDialogRow> rows);

}  // namespace vantrel
