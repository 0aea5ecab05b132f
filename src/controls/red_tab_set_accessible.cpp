#include "controls/red_tab_set_accessible.h"

#include <stdexcept>

#include "controls/red_tab_set.h"

namespace vantrel {

TAccItem TRedTabSetAccessible::Item(const TAccPath& path) const {
  TAccItem item;
  if (path.empty()) {
    item.Role = TAccRole::PageTabList;
    item.Name = strip_.Name();
    item.ChildCount = strip_.Tabs().Count();
    item.Bounds = strip_.ClientRect();
    item.States = (strip_.VisibleChain() ? 0 : asInvisible) | (strip_.EnabledChain() ? 0 : asUnavailable);
    return item;
  }
  const int tab = path[0];
  if (path.size() > 1 || tab < 0 || tab >= strip_.Tabs().Count()) throw std::out_of_range("no such tab");
  item.Role = TAccRole::PageTab;
  item.Name = ShownCaption(strip_.Tabs()[tab]);
  item.States = asSelectable | (tab == strip_.TabIndex() ? asSelected : 0);
  // The slots of the last layout: the tabs from TopTab on that were drawn.
  const int slot = tab - strip_.TopTab();
  const auto& slots = strip_.TabSlots();
  if (slot >= 0 && slot < static_cast<int>(slots.size())) {
    const auto& s = slots[static_cast<std::size_t>(slot)];
    item.Bounds = TRect{s.X, 0, s.X + s.Width, strip_.StripHeight()};
  } else {
    item.States |= asOffscreen;
  }
  item.DefaultAction = "切换";
  return item;
}

bool TRedTabSetAccessible::DoDefaultAction(const TAccPath& path) {
  if (path.size() != 1 || path[0] < 0 || path[0] >= strip_.Tabs().Count()) return false;
  const int tab = path[0];
  return RunAccessibleAction(strip_, [&] { strip_.SetTabIndex(tab); });
}

std::optional<int> TRedTabSetAccessible::SelectedChild() const {
  if (strip_.TabIndex() < 0) return std::nullopt;
  return strip_.TabIndex();
}

std::optional<int> TRedTabSetAccessible::FocusedChild() const {
  return strip_.Focused() ? SelectedChild() : std::nullopt;
}

}  // namespace vantrel
