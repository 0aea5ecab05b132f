// The query pages of the funds form: transfer details (page 1), bank custody balance
// (page 3), bank funds balance (page 4), exchange details (page 5), market funds (page 6)
// and deposit applications (page 7); the direction filter of the details grid and the
// state look-up of a details row.

#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "protocol/format_text.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
constexpr std::string_view AccountMissing = "请选择正确的银行账号!";
constexpr std::string_view BankPassMissing = "请输入正确的客户银行密码!";
constexpr std::string_view MoneyPassMissing = "请输入正确的客户资金密码!";

std::string Trimmed(const TControl& control) { return std::string(Trim(control.Text())); }

}  // namespace

void TfrmVantrel::WireQueryEvents() {
  btnFind6.OnClick = [this](TComponent& sender) { btnFind6Click(sender); };
  BitBtn3.OnClick = [this](TComponent& sender) { BitBtn3Click(sender); };
  RTBIOKind.OnClick = [this](TComponent& sender) { RTBIOKindClick(sender); };
  DBMoreGrid.OnDblClick = [this](TComponent& sender) { DBMoreGridDblClick(sender); };
  // Set before the details grid's formatter copies the item into its own menu.
  TBItem1.OnClick = [this](TComponent& sender) { DBMoreGridDblClick(sender); };
}

bool TfrmVantrel::InputMissing(TControl& input, std::string_view message) {
  if (!Trim(input.Text()).empty()) return false;
  RefuseInput(message, input);
  return true;
}

void TfrmVantrel::PrepareQuery(TBankTransfer& request, std::string_view bankId) {
  // NotifyWnd is this form's window since the start-up; nothing changes it.
  request.Paras.CustTradeID = tradeNo_;
  request.BankID = std::string(Trim(bankId));
}

void TfrmVantrel::BindQueryGrid(TDBGrid& grid, TBankTransfer& request) {
  grid.SetDataSource(&request.DataSource);
}

bool TfrmVantrel::QueryTransferDetails(std::string_view bankId, std::string_view bankNo,
                                       std::string_view tradeNo) {
  TQueryTransferMore& query = *QueryTransferMore;
  PrepareQuery(query, bankId);
  query.CustBankAcctNo = std::string(Trim(bankNo));
  query.CustTradeID = std::string(Trim(tradeNo));
  if (!query.Execute()) return false;
  BindQueryGrid(DBMoreGrid, query);
  return true;
}

bool TfrmVantrel::QueryRateDetails(std::string_view bankId, std::string_view bankNo, std::string_view tradeNo,
                                   std::string moneyPwd, std::string memo) {
  TQueryRateMore& query = *QueryRateMore;
  PrepareQuery(query, bankId);
  query.CustBankAcctNo = std::string(Trim(bankNo));
  query.CustTradeID = std::string(Trim(tradeNo));
  query.CustMoneyPwd = std::move(moneyPwd);
  query.Memo = std::move(memo);
  if (!query.Execute()) return false;
  BindQueryGrid(DBRateMoreGrid, query);
  return true;
}

// --- page 1: transfer details ----------------------------------------------------------------

void TfrmVantrel::btnOk2Click(TComponent& Sender) {
  // The bank account may stay empty: then every account's transfers come back.
  if (InputMissing(txtTradeNo2, AccountMissing)) return;
  TQueryTransferMore& query = *QueryTransferMore;
  PrepareQuery(query, txtBankID2.Text());
  query.CustBankAcctNo = Trimmed(txtBankNo2);
  query.CustTradeID = Trimmed(txtTradeNo2);
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query.MoneyType = "0";
  VANTREL_STRING_COPY_END
  query.Memo = Trimmed(txtMemo2);
  query.CustMoneyPwd.clear();
  if (!query.Execute()) return;
  btnClear1Click(Sender);
  BindQueryGrid(DBMoreGrid, query);
}

// --- page 3: bank custody balance ------------------------------------------------------------

void TfrmVantrel::btnOk3Click(TComponent& Sender) {
  const bool bankPassShown = PanBankPwdMask4.Visible();
  if (InputMissing(txtBankNo3, AccountMissing)) return;
  if (InputMissing(txtTradeNo3, AccountMissing)) return;
  if (bankPassShown && InputMissing(txtBankPass3, BankPassMissing)) return;
  TQueryBankMoney& query = *QueryBankMoney;
  PrepareQuery(query, txtBankID3.Text());
  query.CustBankAcctNo = Trimmed(txtBankNo3);
  query.CustTradeID = Trimmed(txtTradeNo3);
  query.CustBankPass = UnmaskPassword(Trimmed(txtBankPass3));
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query.MoneyType = "0";
  VANTREL_STRING_COPY_END
  query.Memo = Trimmed(txtMemo3);
  query.QueryDate = FormatYmd(txtDate.DateTime());
  // Carried by the object only: the custody balance body has no funds password.
  query.CustMoneyPwd =
      bankPassShown ? State.Forms.CurrentBank.MoneyPass : UnmaskPassword(Trimmed(txtMoneyPass3));
  if (!query.Execute()) return;
  btnClear1Click(Sender);
  BindQueryGrid(DBMoneyGrid, query);
}

// --- page 4: bank funds balance --------------------------------------------------------------

void TfrmVantrel::btnOK5Click(TComponent& Sender) {
  const bool bankPassShown = PanBankPwdMask5.Visible();
  if (InputMissing(txtBankNo5, AccountMissing)) return;
  if (InputMissing(txtTradeNo5, AccountMissing)) return;
  if (!bankPassShown && InputMissing(txtMoneyPass5, MoneyPassMissing)) return;
  if (bankPassShown && InputMissing(txtBankPass5, BankPassMissing)) return;
  TQueryCardMoeny& query = *QueryCardMoeny;
  PrepareQuery(query, txtBankID5.Text());
  query.CustBankAcctNo = Trimmed(txtBankNo5);
  query.CustTradeID = Trimmed(txtTradeNo5);
  query.CustBankPass = UnmaskPassword(Trimmed(txtBankPass5));
  query.CustMoneyPwd =
      bankPassShown ? State.Forms.CurrentBank.MoneyPass : UnmaskPassword(Trimmed(txtMoneyPass5));
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query.MoneySty = "0";
  query.MoneyType = "0";
  VANTREL_STRING_COPY_END
  query.Memo = Trimmed(txtMemo5);
  if (!query.Execute()) return;
  btnClear1Click(Sender);
  BindQueryGrid(DBCardMoneyGrid, query);
}

// --- page 5: exchange details ----------------------------------------------------------------

void TfrmVantrel::btnFind6Click(TComponent& Sender) {
  if (InputMissing(txtTradeNo6, AccountMissing)) return;
  // The typed funds password goes along whether or not the bank password panel shows.
  if (!QueryRateDetails(txtBankID6.Text(), txtBankNo6.Text(), txtTradeNo6.Text(),
                        UnmaskPassword(Trimmed(txtMoneyPass6)), Trimmed(txtMemo6)))
    return;
  btnClear1Click(Sender);
}

// --- page 6: market funds --------------------------------------------------------------------

void TfrmVantrel::BitBtn1Click(TComponent& Sender) {
  if (InputMissing(txtTradeNo7, AccountMissing)) return;
  if (InputMissing(txtMoneyPass7, MoneyPassMissing)) return;
  TQueryMarketMoney& query = *QueryMarketMoney;
  // The page has no bank identifier input of its own.
  PrepareQuery(query, State.Forms.CurrentBank.BankID);
  query.CustTradeID = Trimmed(txtTradeNo7);
  query.CustMoneyPwd = UnmaskPassword(Trimmed(txtMoneyPass7));
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query.MoneySty = "0";
  query.MoneyType = "0";
  VANTREL_STRING_COPY_END
  query.Memo = Trimmed(txtMemo7);
  if (query.Execute()) BindQueryGrid(DBMarketGrid, query);
  // A wrong password must not stay in the input either.
  btnClear1Click(Sender);
}

// --- page 7: deposit applications ------------------------------------------------------------

void TfrmVantrel::BitBtn3Click(TComponent& /*Sender*/) {
  TInMoneyApplyQuery& query = *InMoneyApplyQuery;
  PrepareQuery(query, txtBankID8.Text());
  query.CustBankAcctNo = Trimmed(txtBankNo8);
  query.CustTradeID = Trimmed(txtTradeNo8);
  query.CustMoneyPwd.clear();
  query.Memo.clear();
  if (query.Execute()) BindQueryGrid(DBInMoreGrid, query);
}

// --- the details grid ------------------------------------------------------------------------

void TfrmVantrel::RTBIOKindClick(TComponent& /*Sender*/) {
  // The filter belongs to the record set shown now; the request's record set keeps it
  // through later replies.
  TRecordSet* set = DBMoreGrid.DataSet();
  if (set == nullptr || !set->Active()) return;
  switch (RTBIOKind.TabIndex()) {
    case 0:
      set->SetFiltered(false);
      break;
    case 1:
      set->SetFilter("TRADETYPE=1");
      set->SetFiltered(true);
      break;
    case 2:
      set->SetFilter("TRADETYPE=0");
      set->SetFiltered(true);
      break;
    default:
      break;
  }
}

void TfrmVantrel::DBMoreGridDblClick(TComponent& /*Sender*/) {
  if (!State.Forms.Permissions.StateQuery) return;
  TRecordSet* set = DBMoreGrid.DataSet();
  if (set == nullptr || !set->Active() || set->IsEmpty()) return;
  const auto field = [set](std::string_view name) {
    return std::string(Trim(set->FieldByName(name).AsString()));
  };
  TQueryVantrelState& query = *QueryVantrelState;
  query.Paras.CustTradeID = tradeNo_;
  query.BankID = State.Forms.CurrentBank.BankID;
  query.CompWaterID = field("CompWaterID");
  query.CustBankAcctNo = field("CustBankAcctNo");
  query.TradeType = field("TradeType");
  query.CustTradeID = tradeNo_;
  if (!query.Execute()) return;
  TRecordSet& reply = query.DataSet;
  // A success without a record names no state: another serial's must not stand for it.
  if (!reply.Active() || reply.IsEmpty()) {
    ShowMessageBox("没有查到流水号 " + query.CompWaterID + " 的状态记录。", 0, Title);
    return;
  }
  reply.First();
  const std::string serial = reply.FieldByName("BankWaterID").AsString();
  const std::string code(Trim(reply.FieldByName("WaterState").AsString()));
  const std::string state = ReadIniString("WaterState", code, "未知");
  ShowMessageBox(FormatText("银行流水号：%s %s流水状态  ：%s", {serial, "\r\n\r", state}), 0, Title);
}

}  // namespace vantrel
