#pragma once

// The painted components of the funds form, by the role the form gives them. The
// direction strip is still a stand-in offering only the calls the form makes, so the
// real component replaces it by changing its alias below and nothing else.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/money_panel.h"
#include "ui/painted_control.h"
#include "ui/tab_strip.h"

namespace vantrel {

// The direction strip below the details grid: captions and the selected tab.
class TTabStripStandIn : public TPaintedControl, public ITabStrip {
 public:
  TTabStripStandIn(TForm& owner, std::string name) : TPaintedControl(owner, std::move(name)) {}

  void ReplaceTabs(const std::vector<std::string>& captions) override {
    tabs_ = captions;
    tabIndex_ = -1;
    Invalidate();
  }
  std::vector<std::string> TabCaptions() const override { return tabs_; }
  // -1 when none is selected; an index outside the tabs selects none.
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int index) {
    tabIndex_ = index >= 0 && index < static_cast<int>(tabs_.size()) ? index : -1;
    Invalidate();
  }

 private:
  std::vector<std::string> tabs_;
  int tabIndex_ = -1;
};

// What the form uses; pointing these at the real components swaps them in.
using TDirectionTabs = TTabStripStandIn;
using TAmountPanel = TQxMoneyPanel;

}  // namespace vantrel
