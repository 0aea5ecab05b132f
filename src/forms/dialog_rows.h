#pragma once

// A dialog's controls as data: one row per control that the dialog made, with its design
// caption, bounds in 96-DPI pixels, tab order and a few switches, applied in row order
// (the order the tab orders are given in). The controls' kinds and parents stay with
// their members; the rows set what the design gives them.

#include <span>
#include <string_view>

namespace vantrel {

class TForm;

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
  std::string_view Name;
  std::string_view Caption;  // empty: as made
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int TabOrder = -1;  // -1: as made
  TDialogFlags Flags = 0;
  int MaxLength = 0;           // edits; 0: none
  std::string_view Hint = {};  // shown as a tooltip
};

// Applies every row to the control of its name on `form`. A row without its control, or
// with a switch its control's kind does not take, is a programming error and throws
// std::logic_error.
void ApplyDialogRows(TForm& form, std::span<const TDialogRow> rows);

}  // namespace vantrel
