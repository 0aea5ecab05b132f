#include "ui/accessible.h"

#include "ui/application.h"
#include "ui/control.h"
#include "ui/form.h"

namespace vantrel {

TAccPath IAccessibleTree::HitTest(TPoint p) const {
  TAccPath path;
  for (int depth = 0; depth < 2; ++depth) {
    const int count = Item(path).ChildCount;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
      path.push_back(i);
      const TAccItem child = Item(path);
      found = child.Bounds && child.Bounds->Contains(p);
      if (!found) path.pop_back();
    }
    if (!found) break;
  }
  return path;
}

bool RunAccessibleAction(TControl& control, const std::function<void()>& action) {
  bool ran = false;
  Application().Guard("AccessibleAction " + control.Name(), [&] {
    if (control.VisibleChain() && control.EnabledChain()) ran = control.OwnerForm().RunOperation(action);
  });
  return ran;
}

}  // namespace vantrel
