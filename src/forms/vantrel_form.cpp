#include "forms/vantrel_form.h"

#include <utility>

namespace vantrel {

TfrmVantrel::TfrmVantrel(std::uintptr_t owner, bool asDialog, TLibraryState& state)
    : TfrmNoneForm(owner, asDialog, "frmVantrel"), State(state) {
  SetCaption(DesignCaption());
  SetBounds(Left(), Top(), 782, 511);
}

void TfrmVantrel::SetTradeNo(std::string tradeNo) { tradeNo_ = std::move(tradeNo); }

}  // namespace vantrel
