// Page 5 of the funds form, foreign exchange purchase and settlement: the kind list.

#include "forms/vantrel_form.h"

namespace vantrel {

void TfrmVantrel::txtRate6Change(TComponent& /*Sender*/) {
  const int item = txtRate6.ItemIndex();
  if (item < 0 || item >= static_cast<int>(txtRate6.Items().size())) return;
  btnOk6.SetCaption(txtRate6.Items()[static_cast<std::size_t>(item)]);
  if (item == 0 || item == 1) {
    PanBankPwdMask6.SetVisible(
        NeedBankPassword(item == 0 ? "90008" : "90009", State.Forms.CurrentBank.BankID));
  }
}

}  // namespace vantrel
