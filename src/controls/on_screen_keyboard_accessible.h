#pragma once

// The accessible trees of the on-screen keyboard: the keyboard window is a grouping with
// one push button per key, in rows from the top, each left to right; a key's own window is
// that push button by itself. A key is named by what it shows (its caption, or the word
// of its picture) and its default action presses it exactly as a click does: the
// character goes to the focused input of the keyboard's target form.

#include "ui/accessible.h"

namespace vantrel {

class TfFormSK;
class TSoftKeyButton;

class TSoftKeyAccessible final : public IAccessibleTree {
 public:
  explicit TSoftKeyAccessible(TSoftKeyButton& key) : key_(key) {}
  TAccItem Item(const TAccPath& path) const override;
  bool DoDefaultAction(const TAccPath& path) override;

  // The push button of `key`; its bounds in its own client area, or in the keyboard's
  // when `inKeyboard`.
  static TAccItem KeyItem(const TSoftKeyButton& key, bool inKeyboard);

 private:
  TSoftKeyButton& key_;
};

class TSoftKeyboardAccessible final : public IAccessibleTree {
 public:
  explicit TSoftKeyboardAccessible(TfFormSK& keyboard) : keyboard_(keyboard) {}
  TAccItem Item(const TAccPath& path) const override;
  bool DoDefaultAction(const TAccPath& path) override;

 private:
  std::vector<TSoftKeyButton*> Keys() const;

  TfFormSK& keyboard_;
};

}  // namespace vantrel
