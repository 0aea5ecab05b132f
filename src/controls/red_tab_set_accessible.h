#pragma once

// The accessible tree of a tab strip: a page tab list with one page tab per tab, named by
// its caption as shown, selected for the strip's TabIndex, offscreen while scrolled out.
// A tab's default action selects it as a click does, so OnChange may refuse.

#include "ui/accessible.h"

namespace vantrel {

class TRedTabSet;

class TRedTabSetAccessible final : public IAccessibleTree {
 public:
  explicit TRedTabSetAccessible(TRedTabSet& strip) : strip_(strip) {}

  TAccItem Item(const TAccPath& path) const override;
  bool DoDefaultAction(const TAccPath& path) override;
  std::optional<int> FocusedChild() const override;
  std::optional<int> SelectedChild() const override;

 private:
  TRedTabSet& strip_;
};

}  // namespace vantrel
