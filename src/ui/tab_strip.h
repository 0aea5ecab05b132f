#pragma once

// What the base form needs of a tab strip component: replacing its captions from the
// configuration. Own tab strips implement it besides being painted controls.

#include <string>
#include <vector>

namespace vantrel {

class ITabStrip {
 public:
  virtual ~ITabStrip() = default;
  // The captions are replaced by `captions` as a list assignment does: the strip is
  // cleared (no tab selected) and the new captions are added in order.
  virtual void ReplaceTabs(const std::vector<std::string>& captions) = 0;
  virtual std::vector<std::string> TabCaptions() const = 0;
};

}  // namespace vantrel
