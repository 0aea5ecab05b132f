#pragma once

// The painted components of the funds form, by the role the form gives them.

#include "controls/money_panel.h"
#include "controls/red_tab_set.h"

namespace vantrel {

using TDirectionTabs = TRedTabSet;
using TAmountPanel = TQxMoneyPanel;

}  // namespace vantrel
