#pragma once

// The funds form's controls as data: one row per control with its kind, name, parent,
// design caption, bounds in 96-DPI pixels and a few switches, in creation order (which
// is also each parent's tab order). BuildVantrelLayout makes them on a form whose base
// frame (PanMore, PanStatu) already exists.

#include <span>
#include <string_view>
#include <vector>

namespace vantrel {

class TForm;

enum class TRowKind {
  Panel,
  Label,
  Edit,
  Button,
  Combo,
  Pages,
  Sheet,
  Date,
  Rich,
  Grid,
  TabStrip,    // the direction strip
  MoneyPanel,  // the amount panel of page 0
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
inline constexpr TRowFlags rfPicker = 1u << 4;    // the account picker's side button
inline constexpr TRowFlags rfAmount = 1u << 5;    // a number shown as "0.00"
inline constexpr TRowFlags rfBold = 1u << 6;
inline constexpr TRowFlags rfFlat = 1u << 7;  // flat button outside the tab order
inline constexpr TRowFlags rfAlignTop = 1u << 8;
inline constexpr TRowFlags rfAlignBottom = 1u << 9;
inline constexpr TRowFlags rfAlignLeft = 1u << 10;
inline constexpr TRowFlags rfAlignRight = 1u << 11;
inline constexpr TRowFlags rfAlignClient = 1u << 12;
inline constexpr TRowFlags rfBare = 1u << 13;     // panel without bevels
inline constexpr TRowFlags rfToggle = 1u << 14;   // tool button that stays down until pressed again
inline constexpr TRowFlags rfGrouped = 1u << 15;  // one of the adjacent grouped tool buttons is down
inline constexpr TRowFlags rfDown = 1u << 16;     // tool button down at start

struct TControlRow {
  TRowKind Kind;
  std::string_view Name;
  std::string_view Parent;
  std::string_view Caption;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TRowFlags Flags = 0;
  int MaxLength = 0;  // edits; 0: none
  int Tag = 0;
  std::string_view Hint = {};  // shown as a tooltip
  int ImageIndex = -1;         // tool buttons: the picture in the form's image list
};

// Design items of the drop-down lists (and the values of the deposit method list).
struct TComboItemsRow {
  std::string_view Name;
  std::vector<std::string_view> Items;
  std::vector<std::string_view> Values;
  int ItemIndex = -1;
};

std::span<const TControlRow> VantrelControlRows();
std::span<const TComboItemsRow> VantrelComboRows();

// Makes every row's control on `form`; a row whose parent does not exist (yet) or
// whose name is taken is a programming error and throws std::logic_error.
void BuildVantrelLayout(TForm& form);

}  // namespace vantrel
