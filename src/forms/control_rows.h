#pragma once

// A form's controls as data: one row per control with its kind, name, parent, design
// caption, bounds in 96-DPI pixels, a few switches, and for some kinds a maximum length,
// a tag, a hint or a picture. MakeRowControls makes them in row order (each parent's
// creation order, which is its tab order unless a row gives one); ApplyControlRows then
// sets what the design gives them, in the same order. The funds form and the dialogs use
// the same rows.

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class TForm;

enum class TRowKind {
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
  Pages,
  Sheet,  // takes its page control's client area: its row's bounds are not used
  Date,
  Rich,
  TabStrip,    // the direction strip
  MoneyPanel,  // the amount panel
  ToolBar,     // pictures from the form's image list ilImages
  ToolButton,  // push button, or a toggle with rfToggle / rfGrouped
  ToolSpacer,  // a grooved gap between tool buttons
};

// Switches of a row.
using TRowFlags = unsigned;
inline constexpr TRowFlags rfHidden = 1u << 0;
inline constexpr TRowFlags rfDisabled = 1u << 1;
inline constexpr TRowFlags rfReadOnly = 1u << 2;
inline constexpr TRowFlags rfPassword = 1u << 3;  // "*" shown, input method off
inline constexpr TRowFlags rfUpper = 1u << 4;     // an edit that upper-cases what is typed
inline constexpr TRowFlags rfFlat = 1u << 5;      // flat button outside the tab order
inline constexpr TRowFlags rfDefault = 1u << 6;   // the button of Enter
inline constexpr TRowFlags rfCancel = 1u << 7;    // the button of Escape
inline constexpr TRowFlags rfChecked = 1u << 8;
inline constexpr TRowFlags rfFixedSize = 1u << 9;  // a label that keeps its bounds
inline constexpr TRowFlags rfCentre = 1u << 10;    // a label's text centred
inline constexpr TRowFlags rfRight = 1u << 11;     // a label's text right-aligned
inline constexpr TRowFlags rfNoPaste = 1u << 12;   // an edit that refuses pasted text
inline constexpr TRowFlags rfPicker = 1u << 13;    // an edit with a side button
inline constexpr TRowFlags rfAmount = 1u << 14;    // a number shown as "0.00"
inline constexpr TRowFlags rfList = 1u << 15;      // a drop-down list that the wheel leaves alone
inline constexpr TRowFlags rfBold = 1u << 16;      // a panel's caption in bold
inline constexpr TRowFlags rfBare = 1u << 17;      // panel without bevels
inline constexpr TRowFlags rfAlignTop = 1u << 18;
inline constexpr TRowFlags rfAlignBottom = 1u << 19;
inline constexpr TRowFlags rfAlignLeft = 1u << 20;
inline constexpr TRowFlags rfAlignRight = 1u << 21;
inline constexpr TRowFlags rfAlignClient = 1u << 22;
inline constexpr TRowFlags rfToggle = 1u << 23;   // tool button that stays down until pressed again
inline constexpr TRowFlags rfGrouped = 1u << 24;  // one of the adjacent grouped tool buttons is down
inline constexpr TRowFlags rfDown = 1u << 25;     // tool button down at start

struct TControlRow {
  TRowKind Kind;
  std::string_view Name;
  std::string_view Parent;
  std::string_view Caption = {};  // empty: as made
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TRowFlags Flags = 0;
  int MaxLength = 0;           // edits; 0: none
  int TabOrder = -1;           // -1: as made
  int Tag = 0;                 // what a shared handler tells its senders by
  std::string_view Hint = {};  // shown as a tooltip
  int ImageIndex = -1;         // tool buttons: the picture in the form's image list
};

// Makes every row's control on `form` under its parent. A row whose parent does not
// exist (yet) or whose name is taken is a programming error and throws std::logic_error.
void MakeRowControls(TForm& form, std::span<const TControlRow> rows);

// The control `name` of `form` (made from its rows) as its kind; a name without such a
// control is a programming error and throws std::logic_error.
template <class T, class Form>
T& RowControl(Form& form, std::string_view name) {
  if (auto* found = form.template Find<T>(name)) return *found;
  throw std::logic_error(form.Name() + " has no control " + std::string(name) + " of that kind");
}

// Applies every row to the control of its name on `form`. A row without its control, or
// with a switch its control's kind does not take, is a programming error and throws
// std::logic_error.
void ApplyControlRows(TForm& form, std::span<const TControlRow> rows);

}  // namespace vantrel
