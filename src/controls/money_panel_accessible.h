#pragma once

// The accessible tree of the money panel: one static text named by the row caption
// ("金额"), valued by the amount as the columns show it, in yuan with the point where it is
// drawn ("100.00"), followed by the formal numerals while the panel shows them.

#include "ui/accessible.h"

namespace vantrel {

class TQxMoneyPanel;

class TQxMoneyPanelAccessible final : public IAccessibleTree {
 public:
  explicit TQxMoneyPanelAccessible(TQxMoneyPanel& panel) : panel_(panel) {}
  TAccItem Item(const TAccPath& path) const override;

 private:
  TQxMoneyPanel& panel_;
};

}  // namespace vantrel
