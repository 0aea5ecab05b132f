#include "forms/login_money.h"

namespace vantrel {

TfrmLoginMoney::TfrmLoginMoney(std::uintptr_t owner, bool asDialog)
    : TfrmNoneForm(owner, asDialog, "frmLoginMoney") {
  SetCaption("登录资金划转");
  SetBounds(Left(), Top(), 331, 320);
}

}  // namespace vantrel
