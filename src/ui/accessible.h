#pragma once

// What a control that paints itself tells screen readers and automation tools: a tree of
// items (a table of rows and cells, a list of tabs, a group of keys) made on demand from
// the same state the painting reads. The Win32 backend serves it as an accessible object
// of the control's window; headless tests read it directly.
//
// An item is addressed by its path: the indexes of its ancestors' children from the
// control down, empty for the control itself. Nothing is kept between calls, so a tree
// over a million rows costs one row per question.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_types.h"

namespace vantrel {

enum class TAccRole {
  Table,
  Row,
  ColumnHeader,
  Cell,
  PageTabList,
  PageTab,
  StaticText,
  Grouping,
  PushButton
};

using TAccStates = unsigned;
inline constexpr TAccStates asSelected = 1u << 0;
inline constexpr TAccStates asFocused = 1u << 1;
inline constexpr TAccStates asSelectable = 1u << 2;
inline constexpr TAccStates asFocusable = 1u << 3;
inline constexpr TAccStates asOffscreen = 1u << 4;  // scrolled out of view; still a child
inline constexpr TAccStates asUnavailable = 1u << 5;
inline constexpr TAccStates asPressed = 1u << 6;  // a latched key (Caps, Shift)
inline constexpr TAccStates asInvisible = 1u << 7;

using TAccPath = std::vector<int>;

struct TAccItem {
  TAccRole Role = TAccRole::StaticText;
  std::string Name;
  std::string Value;
  TAccStates States = 0;
  int ChildCount = 0;
  // In the control's client coordinates; none while not in view.
  std::optional<TRect> Bounds;
  // What DoDefaultAction does, as the user reads it; empty when it does nothing.
  std::string DefaultAction;
};

class IAccessibleTree {
 public:
  virtual ~IAccessibleTree() = default;
  // The item at `path`; a path that leads nowhere throws std::out_of_range.
  virtual TAccItem Item(const TAccPath& path) const = 0;
  // Runs the item's default action as the user's click does; false when it has none.
  virtual bool DoDefaultAction(const TAccPath& /*path*/) { return false; }
  // The child of the control that has the focus (the grid's current row) or is selected,
  // by index; none when no child is.
  virtual std::optional<int> FocusedChild() const { return std::nullopt; }
  virtual std::optional<int> SelectedChild() const { return std::nullopt; }
  // The deepest item whose bounds hold the client point; empty (the control) when no
  // child's do. The default looks through the children and theirs.
  virtual TAccPath HitTest(TPoint p) const;
};

class TControl;

// An accessibility tool's action on `control` goes the way of the user's click: only while
// the control is visible and enabled, as one operation of its form, its errors stopped
// and reported. False when it did not run.
bool RunAccessibleAction(TControl& control, const std::function<void()>& action);

}  // namespace vantrel
