#include "controls/on_screen_keyboard_accessible.h"

#include <algorithm>
#include <stdexcept>

#include "controls/on_screen_keyboard.h"

namespace vantrel {
namespace {

// The word a key's picture shows; the space bar shows nothing.
std::string GlyphName(const TSoftKeyButton& key) {
  switch (key.Glyph()) {
    case TSoftKeyButton::TGlyph::Backspace:
      return "Backspace";
    case TSoftKeyButton::TGlyph::Tab:
      return "Tab";
    case TSoftKeyButton::TGlyph::Enter:
      return "Enter";
    case TSoftKeyButton::TGlyph::Shift:
      return "Shift";
    case TSoftKeyButton::TGlyph::Ins:
      return "Ins";
    case TSoftKeyButton::TGlyph::Del:
      return "Del";
    case TSoftKeyButton::TGlyph::None:
      break;
  }
  return "Space";
}

}  // namespace

TAccItem TSoftKeyAccessible::KeyItem(const TSoftKeyButton& key, bool inKeyboard) {
  TAccItem item;
  item.Role = TAccRole::PushButton;
  item.Name = key.Caption().empty() ? GlyphName(key) : ShownCaption(key.Caption());
  item.States = (key.Latched() || key.Pressed() ? asPressed : 0) | (key.VisibleChain() ? 0 : asInvisible) |
                (key.EnabledChain() ? 0 : asUnavailable);
  item.Bounds = inKeyboard ? key.BoundsRect() : key.ClientRect();
  item.DefaultAction = "按下";
  return item;
}

TAccItem TSoftKeyAccessible::Item(const TAccPath& path) const {
  if (!path.empty()) throw std::out_of_range("a key has no children");
  return KeyItem(key_, false);
}

bool TSoftKeyAccessible::DoDefaultAction(const TAccPath& path) {
  if (!path.empty()) return false;
  return RunAccessibleAction(key_, [&] { key_.Click(); });
}

std::vector<TSoftKeyButton*> TSoftKeyboardAccessible::Keys() const {
  std::vector<TSoftKeyButton*> keys;
  for (TControl* c : keyboard_.Controls())
    if (auto* key = dynamic_cast<TSoftKeyButton*>(c)) keys.push_back(key);
  // Rows from the top, each left to right: the order a reader walks the keys.
  std::stable_sort(keys.begin(), keys.end(), [](const TSoftKeyButton* a, const TSoftKeyButton* b) {
    return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
  });
  return keys;
}

TAccItem TSoftKeyboardAccessible::Item(const TAccPath& path) const {
  const std::vector<TSoftKeyButton*> keys = Keys();
  if (path.empty()) {
    TAccItem item;
    item.Role = TAccRole::Grouping;
    item.Name = keyboard_.Caption().empty() ? keyboard_.Name() : keyboard_.Caption();
    item.ChildCount = static_cast<int>(keys.size());
    item.Bounds = keyboard_.ClientRect();
    return item;
  }
  if (path.size() > 1 || path[0] < 0 || path[0] >= static_cast<int>(keys.size()))
    throw std::out_of_range("no such key");
  return TSoftKeyAccessible::KeyItem(*keys[static_cast<std::size_t>(path[0])], true);
}

bool TSoftKeyboardAccessible::DoDefaultAction(const TAccPath& path) {
  const std::vector<TSoftKeyButton*> keys = Keys();
  if (path.size() != 1 || path[0] < 0 || path[0] >= static_cast<int>(keys.size())) return false;
  return TSoftKeyAccessible(*keys[static_cast<std::size_t>(path[0])]).DoDefaultAction({});
}

}  // namespace vantrel
