#include "forms/vantrel_form.h"

#include <utility>

namespace vantrel {

TBankInfo& CurrentBank() {
  static TBankInfo bank;
  return bank;
}

TfrmVantrel::TfrmVantrel(std::uintptr_t owner, bool asDialog) : TfrmNoneForm(owner, asDialog, "frmVantrel") {
  SetCaption("客户端出入金");
  SetBounds(Left(), Top(), 782, 511);
}

void TfrmVantrel::SetTradeNo(std::string tradeNo) { tradeNo_ = std::move(tradeNo); }

}  // namespace vantrel
