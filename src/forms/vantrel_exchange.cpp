// Page 5 of the funds form, foreign exchange purchase and settlement: the kind list and
// the exchange itself.

#include <exception>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
constexpr int Yes = 6;
constexpr std::string_view NoKind = "请选择正确的购汇结汇类型!";
// Asked after an exchange whose reply never came whole: the middleware may have booked it.
constexpr std::string_view AskExchangeDetails =
    "本笔购汇结汇的结果未知，可能已经办理。\r\n\r\n是否现在查询购汇结汇明细，核实本笔业务?";

}  // namespace

void TfrmVantrel::txtRate6Change(TComponent& /*Sender*/) {
  const int item = txtRate6.ItemIndex();
  if (item < 0 || item >= static_cast<int>(txtRate6.Items().size())) return;
  btnOk6.SetCaption(txtRate6.Items()[static_cast<std::size_t>(item)]);
  // The funds password input comes back whenever the panel goes.
  ShowBankPasswordPanel(PanBankPwdMask6, ExchangeNeedsBankPassword());
}

void TfrmVantrel::btnOk6Click(TComponent& /*Sender*/) {
  const std::uint64_t runs = RunsOf(BuyBalanceRate.get());
  try {
    RunExchange();
  } catch (...) {
    ShowHandlerError("uVantrel ->  btnOk6Click", SentNote(BuyBalanceRate.get(), runs));
  }
}

void TfrmVantrel::RunExchange() {
  if (!BuyBalanceRate || !QueryRateMore) return;
  const bool bankPasswordPanel = PanBankPwdMask6.Visible();
  // The amount check comes before the bank password check on this page.
  if (Trim(txtBankNo6.Text()).empty()) return RefuseInput("请选择正确的银行账号!", txtBankNo6);
  if (Trim(txtTradeNo6.Text()).empty()) return RefuseInput("请选择正确的银行账号!", txtTradeNo6);
  if (!bankPasswordPanel && Trim(txtMoneyPass6.Text()).empty())
    return RefuseInput("请输入正确的客户资金密码!", txtMoneyPass6);
  // One exact value in whole fen, checked and sent.
  const std::optional<std::int64_t> amount = AcceptedAmount(txtMoney6);
  if (!amount) return;
  const std::int64_t fen = *amount;
  if (bankPasswordPanel && Trim(txtBankPass6.Text()).empty())
    return RefuseInput("请输入正确的客户银行密码!", txtBankPass6);
  // Only a purchase or a settlement can go out.
  const int kind = txtRate6.ItemIndex();
  if (kind != 0 && kind != 1) return RefuseInput(NoKind, txtRate6);

  const TSecret moneyPassword =
      bankPasswordPanel ? State.Forms.CurrentBank.MoneyPass : UnmaskPassword(Trim(txtMoneyPass6.Text()));
  TBuyBalanceRate& exchange = *BuyBalanceRate;
  // NotifyWnd is this form's window since the request was made.
  exchange.Paras.CustTradeID = tradeNo_;
  exchange.BankID = std::string(Trim(txtBankID6.Text()));
  exchange.CustBankAcctNo = std::string(Trim(txtBankNo6.Text()));
  exchange.CustTradeID = std::string(Trim(txtTradeNo6.Text()));
  exchange.CustBankPass = UnmaskPassword(Trim(txtBankPass6.Text()));
  exchange.CustMoneyPwd = moneyPassword;
  exchange.ChangeMoney = std::to_string(fen);
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  exchange.MoneySty = "0";
  exchange.BaseMoneyType = "1";
  exchange.MoneyType = "0";
  VANTREL_STRING_COPY_END
  exchange.Memo = std::string(Trim(txtMemo6.Text()));
  exchange.RateKind = static_cast<std::uint8_t>(kind);

  // The request reports its outcome itself (log page and message box) during Execute.
  if (exchange.Execute()) {
    if (State.Forms.Settings.AutoQueryFlag) QueryExchangeDetails(moneyPassword);
  } else if (exchange.Outcome().Kind == TExecuteOutcome::Unknown) {
    // Never sent again by itself: the trader may look the exchange up instead.
    if (ShowMessageBox(AskExchangeDetails, 4, Title) == Yes) QueryExchangeDetails(moneyPassword);
  }
  btnClear1Click(btnClear6);
}

void TfrmVantrel::QueryExchangeDetails(const std::string& moneyPassword) {
  QueryRateDetails(txtBankID6.Text(), txtBankNo6.Text(), txtTradeNo6.Text(), moneyPassword,
                   std::string(Trim(txtMemo6.Text())));
}

}  // namespace vantrel
