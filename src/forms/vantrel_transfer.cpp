// Page 0 of the funds form, transfer in and out: the transfer button with its checks,
// the commission line and the confirmation, the details query that follows it, the
// direction list and the amount that the money panel shows.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/money.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
// The line end of the confirmation texts.
constexpr std::string_view ConfirmLineEnd = "\r\n\r";
// Asked after a transfer whose outcome the reply did not tell.
constexpr std::string_view UnknownOutcomeQuestion =
    "划转结果未知,可能已经划转成功,请勿重复划转!\r\n\r是否现在查询转账明细?";
constexpr int MbYesNo = 4;
constexpr std::string_view NoDirection = "请选择正确的划转方向!";

}  // namespace

void TfrmVantrel::btnOk1Click(TComponent& /*Sender*/) {
  const std::uint64_t runs = RunsOf(Vantrel.get());
  try {
    RunTransfer();
  } catch (...) {
    ShowHandlerError("uVantrel ->  btnOk1Click", SentNote(Vantrel.get(), runs));
  }
}

void TfrmVantrel::RunTransfer() {
  // Nothing is checked, asked or sent before the host allows it; a refusal shows itself.
  if (!State.Forms.HostVerify.CheckHostVerify(Handle())) return;

  if (Trim(txtBankNo1.Text()).empty()) return RefuseInput("请选择正确的银行账号!", txtBankNo1);
  if (Trim(txtTradeNo1.Text()).empty()) return RefuseInput("请选择正确的银行账号!", txtTradeNo1);
  // With the bank password panel the bank password replaces the funds password input,
  // and the session funds password goes out in its place.
  const bool bankPanel = PanBankPwdMask1.Visible();
  if (!bankPanel && Trim(txtMoneyPass1.Text()).empty())
    return RefuseInput("请输入正确的客户资金密码!", txtMoneyPass1);
  if (bankPanel && Trim(txtBankPass1.Text()).empty())
    return RefuseInput("请输入正确的客户银行密码!", txtBankPass1);
  // The amount is parsed once into whole fen; this one value is checked, shown and sent.
  const std::optional<std::int64_t> amount = AcceptedAmount(txtMoney1);
  if (!amount) return;
  const std::int64_t fen = *amount;

  const TSecret moneyPwd =
      bankPanel ? State.Forms.CurrentBank.MoneyPass : UnmaskPassword(Trim(txtMoneyPass1.Text()));
  const int direction = txtIO1.ItemIndex();
  // Without a direction neither the commission nor the transfer can go out.
  if (direction != 0 && direction != 1) return RefuseInput(NoDirection, txtIO1);

  const bool withCommission = State.Forms.Permissions.IfRate;
  std::string commission;
  if (withCommission) {
    TQueryIOCommValue& query = *QueryIOCommValue;
    query.Paras.CustTradeID = tradeNo_;
    query.BankID = std::string(Trim(txtBankID1.Text()));
    query.CustTradeID = std::string(Trim(txtTradeNo1.Text()));
    query.CustMoneyPwd = moneyPwd;
    query.Memo = std::to_string(fen);
    query.Direction = static_cast<std::uint8_t>(direction);
    // Its notifications are off: the form tells the failure itself.
    if (!query.Execute()) {
      ShowMessageBox(query.LastMsg, 0, Title);
      return;
    }
    commission = query.CommissionText();
  }

  // The summary quotes the labels, so captions from [IOLabel] show in it. The direction
  // comes first: a list left at the wrong item must not be confirmed unseen.
  std::string confirm = "确定要划转吗?";
  confirm += ConfirmLineEnd;
  const auto line = [&](const TLabel& label, std::string_view value, bool last) {
    confirm += Trim(label.Caption());
    confirm += " : ";
    confirm += value;
    if (!last) confirm += ConfirmLineEnd;
  };
  line(lblIO1, txtIO1.Text(), false);
  line(lblBankNo1, txtBankNo1.Text(), false);
  line(lblBankName1, txtBankName1.Text(), false);
  line(lblTradeNo1, txtTradeNo1.Text(), false);
  line(lblMoney1, FenToYuan(fen), !withCommission);
  if (withCommission) confirm += QueryIOCommValue->Caption + " : " + commission;
  if (ShowMessageBox(confirm, MbYesNo, Title) != mrYes) return;

  // NotifyWnd is the form's window since the start-up.
  TVantrel& transfer = *Vantrel;
  transfer.Paras.CustTradeID = tradeNo_;
  transfer.BankID = std::string(Trim(txtBankID1.Text()));
  transfer.CustBankAcctNo = std::string(Trim(txtBankNo1.Text()));
  transfer.CustTradeID = std::string(Trim(txtTradeNo1.Text()));
  transfer.CustBankPass = UnmaskPassword(Trim(txtBankPass1.Text()));
  transfer.CustMoneyPwd = moneyPwd;
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  transfer.MoneySty = "0";
  transfer.MoneyType = "0";
  VANTREL_STRING_COPY_END
  transfer.ChangeMoney = std::to_string(fen);
  transfer.Memo = std::string(Trim(txtMemo1.Text()));
  transfer.Direction = static_cast<std::uint8_t>(direction);
  // The request logs and tells its outcome itself while it runs.
  const bool done = transfer.Execute();

  bool queryDetails = false;
  if (done) {
    queryDetails = State.Forms.Settings.AutoQueryFlag;
  } else if (transfer.Outcome().Kind == TExecuteOutcome::Unknown) {
    // The middleware may have booked it: never sent again, the details tell.
    queryDetails = ShowMessageBox(UnknownOutcomeQuestion, MbYesNo, Title) == mrYes;
  }
  if (queryDetails) QueryTransferDetails(txtBankID1.Text(), txtBankNo1.Text(), txtTradeNo1.Text());
  btnClear1Click(btnClear1);
}

void TfrmVantrel::txtIO1Change(TComponent& /*Sender*/) { ApplyDirectionRules(true); }

void TfrmVantrel::txtMoney1Change(TComponent& /*Sender*/) {
  // The amount the form would send, so whole fen are the panel's amount exactly; a text
  // that is no exact amount, and an amount the panel cannot hold, show as zero.
  const std::int64_t fen = txtMoney1.Fen().value_or(0);
  QxMoneyPanel.SetMoney(TCurrency::FromFen(fen).value_or(TCurrency{}));
}

}  // namespace vantrel
