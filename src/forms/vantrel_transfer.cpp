// Page 0 of the funds form, transfer in and out: the direction list and the amount that
// the money panel shows.

#include "common/money.h"
#include "common/text.h"
#include "forms/vantrel_form.h"

namespace vantrel {

void TfrmVantrel::txtIO1Change(TComponent& /*Sender*/) { ApplyDirectionRules(true); }

void TfrmVantrel::txtMoney1Change(TComponent& /*Sender*/) {
  // The input holds at most two decimals, so whole fen are the panel's amount exactly; an
  // amount the panel cannot hold shows as zero.
  const std::int64_t fen = YuanToFen(Trim(txtMoney1.Text())).value_or(0);
  QxMoneyPanel.SetMoney(TCurrency::FromFen(fen).value_or(TCurrency{}));
}

}  // namespace vantrel
