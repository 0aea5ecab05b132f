// Page 2 of the funds form, change of funds password. The change asks neither the host
// nor the trader for confirmation; the middleware judges the old password.

#include <exception>
#include <string>

#include "common/errors.h"
#include "common/text.h"
#include "common/utf8.h"
#include "forms/vantrel_form.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
// The shortest new password the page lets go out.
constexpr std::size_t MinNewPasswordLength = 6;

}  // namespace

void TfrmVantrel::WirePasswordEvents() {
  btnOk4.OnClick = [this](TComponent& sender) { btnOk4Click(sender); };
}

void TfrmVantrel::btnOk4Click(TComponent& Sender) {
  try {
    // A failed check tells, moves the focus to its input and ends the handler.
    const std::string tradeNo(Trim(txtTradeNo4.Text()));
    const std::string oldPass(Trim(txtOldPass.Text()));
    const std::string newPass1(Trim(txtNewPass1.Text()));
    const std::string newPass2(Trim(txtNewPass2.Text()));
    if (tradeNo.empty()) return RefuseInput("请选择正确的银行账号!", txtTradeNo4);
    if (oldPass.empty()) return RefuseInput("旧密码不正确,请核实!", txtOldPass);
    if (utf8::Length(newPass1) < MinNewPasswordLength)
      return RefuseInput("为了您资金的安全,新密码不能小于6位!", txtNewPass1);
    if (newPass1 != newPass2) return RefuseInput("输入的两次新密码不匹配,请重试!", txtNewPass2);

    TModifyMoneyPassWord& request = *ModifyMoneyPassWord;
    // NotifyWnd stays the form's window, given when the request was made.
    request.Paras.CustTradeID = tradeNo_;
    request.BankID = State.Forms.CurrentBank.BankID;
    request.CustTradeID = tradeNo;
    request.CustMoneyPwd = UnmaskPassword(oldPass);
    request.NCustMoneyPwd = UnmaskPassword(newPass2);
    // A refused change leaves the session password and the inputs; the request has told.
    if (!request.Execute()) return;
    State.Forms.CurrentBank.MoneyPass = request.NCustMoneyPwd;
    btnClear1Click(Sender);
  } catch (...) {
    ShowHandlerError("uVantrel ->  btnOk4Click");
  }
}

}  // namespace vantrel
