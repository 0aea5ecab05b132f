#include "controls/money_panel_accessible.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "controls/money_panel.h"

namespace vantrel {
namespace {

// The column texts joined, blanks left out, the point after the units column (the third
// from the right) when the panel draws one.
std::string Joined(const std::vector<std::string>& columns) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns.size() >= 3 && i == columns.size() - 2) out += '.';
    if (columns[i] != " ") out += columns[i];
  }
  return out;
}

}  // namespace

TAccItem TQxMoneyPanelAccessible::Item(const TAccPath& path) const {
  if (!path.empty()) throw std::out_of_range("the money panel has no children");
  TAccItem item;
  item.Role = TAccRole::StaticText;
  item.Name = panel_.TitleStr().empty() ? panel_.Caption() : panel_.TitleStr().front();
  std::vector<std::string> digits;
  for (char c : panel_.ShownDigits()) digits.emplace_back(1, c);
  item.Value = Joined(digits);
  if (panel_.ConvertToChinese()) {
    const std::string numerals = Joined(panel_.ColumnTexts());
    item.Value.push_back(' ');
    item.Value.append(numerals);
  }
  item.Bounds = panel_.ClientRect();
  item.States = (panel_.VisibleChain() ? 0 : asInvisible) | (panel_.EnabledChain() ? 0 : asUnavailable);
  return item;
}

}  // namespace vantrel
