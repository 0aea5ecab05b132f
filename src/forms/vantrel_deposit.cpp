// Page 7 of the funds form, deposit registration application: a deposit made from another
// bank (cash or transfer) is registered for the signed account of the page.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/errors.h"
#include "common/money.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
constexpr std::string_view LineEnd = "\r\n\r";
constexpr int Yes = 6;
// Asked after an application whose reply did not arrive whole: it may have been filed.
constexpr std::string_view AskQueryAfterUnknown =
    "本笔入金登记申请已发出，但没有收到完整的应答，申请结果未知。\r\n\r"
    "是否现在查询入金登记申请，核实本笔申请是否已经受理?";

}  // namespace

void TfrmVantrel::btnOk8Click(TComponent& Sender) {
  const std::uint64_t runs = RunsOf(InMoneyApply.get());
  try {
    if (!State.Forms.HostVerify.CheckHostVerify(Handle())) return;

    // A failed check tells, moves the focus to its input and ends the handler.
    if (Trim(txtBankNo8.Text()).empty()) return RefuseInput("请选择正确的银行账号!", txtBankNo8);
    if (Trim(txtTradeNo8.Text()).empty()) return RefuseInput("请选择正确的银行账号!", txtTradeNo8);
    if (Trim(txtMoneyPass8.Text()).empty()) return RefuseInput("请输入正确的客户资金密码!", txtMoneyPass8);
    // The one exact amount: checks, summary and ChangeMoney all come from it.
    const std::optional<std::int64_t> amount = AcceptedAmount(txtMoney8);
    if (!amount) return;
    const std::int64_t fen = *amount;
    if (Trim(edtRelAccount.Text()).empty()) return RefuseInput("汇款账号不能为空!", edtRelAccount);
    if (Trim(edtRelBank.Text()).empty()) return RefuseInput("汇款银行不能为空!", edtRelBank);
    if (Trim(edtRelName.Text()).empty()) return RefuseInput("汇款姓名不能为空!", edtRelName);

    // The summary quotes the labels as they stand ([IOLabel] may have renamed them).
    std::string confirm = "确定要划转吗?" + std::string(LineEnd);
    const auto line = [&](const TLabel& label, std::string_view value) {
      confirm.append(Trim(label.Caption())).append(" : ").append(value).append(LineEnd);
    };
    line(lblBankNo8, txtBankNo8.Text());
    line(lblBankName8, txtBankName8.Text());
    line(lblTradeNo8, txtTradeNo8.Text());
    line(lblMoney8, FenToYuan(fen));
    line(lblRelAccount, edtRelAccount.Text());
    line(lblRelBank, edtRelBank.Text());
    line(lblRelName, edtRelName.Text());
    if (ShowMessageBox(confirm, 4, Title) != Yes) return;

    TInMoneyApply& apply = *InMoneyApply;
    // NotifyWnd stays the form's window, given when the request was made.
    apply.Paras.CustTradeID = tradeNo_;
    apply.BankID = std::string(Trim(txtBankID8.Text()));
    apply.CustBankAcctNo = std::string(Trim(txtBankNo8.Text()));
    apply.CustTradeID = std::string(Trim(txtTradeNo8.Text()));
    // The page has no bank password; one typed on the transfer page is not for this.
    apply.CustBankPass.clear();
    apply.CustMoneyPwd = UnmaskPassword(Trim(txtMoneyPass8.Text()));
    apply.InOutStart = txtIO8.Value();
    apply.RelName = std::string(Trim(edtRelName.Text()));
    apply.RelDate = FormatYmd(edtRelDate.DateTime());
    apply.RelBankName = std::string(Trim(edtRelBank.Text()));
    apply.RelAccount = std::string(Trim(edtRelAccount.Text()));
    // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
    VANTREL_STRING_COPY_BEGIN
    apply.MoneySty = "0";
    apply.MoneyType = "0";
    VANTREL_STRING_COPY_END
    apply.ChangeMoney = std::to_string(fen);
    const bool applied = apply.Execute();

    // The request has logged and told its outcome. One that may have been filed is never
    // sent again; the trader may look it up at once.
    if (apply.Outcome().Kind == TExecuteOutcome::Unknown) {
      if (ShowMessageBox(AskQueryAfterUnknown, 4, Title) == Yes) BitBtn3Click(BitBtn3);
    } else if (applied && State.Forms.Settings.AutoQueryFlag) {
      BitBtn3Click(BitBtn3);
    }
    btnClear1Click(Sender);
  } catch (...) {
    ShowHandlerError("uVantrel ->  btnOk8Click", SentNote(InMoneyApply.get(), runs));
  }
}

}  // namespace vantrel
