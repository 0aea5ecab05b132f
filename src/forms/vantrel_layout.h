#pragma once

// The funds form's controls as rows (control_rows.h), in creation order (which is also
// each parent's tab order). BuildVantrelLayout makes them on a form whose base frame
// (PanMore, PanStatu, ilImages) already exists.

#include <span>
#include <string_view>
#include <vector>

#include "forms/control_rows.h"

namespace vantrel {

class TForm;

// Design items of the drop-down lists (and the values of the deposit method list).
struct TComboItemsRow {
  std::string_view Name;
  std::vector<std::string_view> Items;
  std::vector<std::string_view> Values;
  int ItemIndex = -1;
};

std::span<const TControlRow> VantrelControlRows();
std::span<const TComboItemsRow> VantrelComboRows();

// Makes every row's control on `form`; a row whose parent does not exist (yet) or
// whose name is taken is a programming error and throws std::logic_error.
void BuildVantrelLayout(TForm& form);

}  // namespace vantrel
