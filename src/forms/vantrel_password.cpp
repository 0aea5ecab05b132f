// Page 2 of the funds form, change of funds password. The change asks neither the host
// nor the trader for confirmation; the middleware judges the old password. When the reply
// to a change is lost, one read-only query with the new password finds out which holds.

#include <exception>
#include <string>

#include "common/errors.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "protocol/operation_checks.h"
#include "protocol/wire.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;

// Passes a request's log blocks on and keeps its messages back: the form tells the
// outcome of the check itself, in one message.
class TLogOnlySink final : public ITransferSink {
 public:
  explicit TLogOnlySink(ITransferSink& to) : to_(to) {}
  void Deliver(unsigned msg, const std::string& text, int level) override {
    if (msg == WM_TRANSFER_LOG) to_.Deliver(msg, text, level);
  }

 private:
  ITransferSink& to_;
};

}  // namespace

void TfrmVantrel::btnOk4Click(TComponent& Sender) {
  try {
    // A failed check tells, moves the focus to its input and ends the handler.
    const std::string tradeNo(Trim(txtTradeNo4.Text()));
    const std::string oldPass(Trim(txtOldPass.Text()));
    const std::string newPass1(Trim(txtNewPass1.Text()));
    const std::string newPass2(Trim(txtNewPass2.Text()));
    if (tradeNo.empty()) return RefuseInput("请选择正确的银行账号!", txtTradeNo4);
    if (oldPass.empty()) return RefuseInput("旧密码不正确,请核实!", txtOldPass);
    if (const std::string_view refusal = NewPasswordRefusal(newPass1, newPass2); !refusal.empty())
      return RefuseInput(refusal, refusal == NewPasswordTooShortRefusal ? txtNewPass1 : txtNewPass2);

    TModifyMoneyPassWord& request = *ModifyMoneyPassWord;
    // NotifyWnd stays the form's window, given when the request was made.
    request.Paras.CustTradeID = tradeNo_;
    request.BankID = State.Forms.CurrentBank.BankID;
    request.CustTradeID = tradeNo;
    request.CustMoneyPwd = UnmaskPassword(oldPass);
    request.NCustMoneyPwd = UnmaskPassword(newPass2);
    // A refused change leaves the session password and the inputs; the request has told.
    if (request.Execute()) {
      State.Forms.CurrentBank.MoneyPass = request.NCustMoneyPwd;
      btnClear1Click(Sender);
    } else if (request.Outcome().Kind == TExecuteOutcome::Unknown) {
      CheckUnknownPasswordChange(Sender);
    }
  } catch (...) {
    ShowHandlerError("uVantrel ->  btnOk4Click");
  }
}

void TfrmVantrel::CheckUnknownPasswordChange(TComponent& Sender) {
  const TModifyMoneyPassWord& change = *ModifyMoneyPassWord;
  TQueryMarketMoney& query = *QueryMarketMoney;
  PrepareQuery(query, change.BankID);
  query.CustTradeID = change.CustTradeID;
  query.CustMoneyPwd = change.NCustMoneyPwd;
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query.MoneySty = "0";
  query.MoneyType = "0";
  VANTREL_STRING_COPY_END
  query.Memo.clear();
  // Sent once and never again by itself: failed passwords lock the account.
  TLogOnlySink logOnly(sink_);
  struct TRestore {
    TBankTransfer& Request;
    ITransferSink* Sink;
    ~TRestore() { Request.NotifyWnd = Sink; }
  } restore{query, query.NotifyWnd};
  query.NotifyWnd = &logOnly;
  const bool taken = query.Execute();

  if (taken) {
    State.Forms.CurrentBank.MoneyPass = change.NCustMoneyPwd;
    BindQueryGrid(DBMarketGrid, query);
    ShowMessageBox(NewPasswordTaken, 0, Title);
    btnClear1Click(Sender);
  } else if (Trim(query.ReturnCode) == WrongFundsPasswordCode) {
    ShowMessageBox(OldPasswordKept, 0, Title);
  } else {
    // Neither password is known to hold: nothing more goes out with either of them.
    ShowMessageBox(std::string(LogInAgain) + "\r\n\r\n" + query.LastMsg, 0, Title);
    Close();
  }
}

}  // namespace vantrel
