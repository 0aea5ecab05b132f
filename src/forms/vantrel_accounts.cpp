// The funds form's account set-up and permissions: the first account at start-up, the
// permission flags from the system parameters, the pages, buttons, lists and bank
// password panels they switch, the direction rules of page 0, and the account change
// that the picker reports for the active page.

#include <array>
#include <exception>
#include <initializer_list>
#include <string>

#include "common/text.h"
#include "forms/vantrel_form.h"
#include "protocol/request_descriptor.h"

namespace vantrel {

namespace {

// The foreign-exchange accounts' bank.
const std::string ExchangeBank = "999";

int IntegerOf(TRecordSet& set, std::string_view field) {
  const std::string text(Trim(set.FieldByName(field).AsString()));
  if (text.empty()) return 0;
  return static_cast<int>(set.FieldByName(field).AsInteger());
}

std::string TextOf(TRecordSet& set, std::string_view field) { return set.FieldByName(field).AsString(); }

std::string NameWithId(const TBankInfo& bank) { return bank.BankName + "(" + bank.BankID + ")"; }

}  // namespace

void TfrmVantrel::EvalFlag(std::string_view param, const std::string& bankId, bool& flag) {
  if (!QuerySysParam) return;
  std::string value;
  QuerySysParam->ParamFlag(param, bankId, value, flag);
}

bool TfrmVantrel::NeedBankPassword(std::string_view operation, const std::string& bankId) {
  if (!QuerySysParam) return false;
  return QuerySysParam->ParamValue("PASSWORD", bankId).find(operation) != std::string::npos;
}

void TfrmVantrel::FillPageAccount(TEdit& bankId, TEdit& bankNo, TEdit& bankName, TComboBox* currency,
                                  bool withId) {
  const TBankInfo& bank = State.Forms.CurrentBank;
  bankId.SetText(bank.BankID);
  bankNo.SetText(bank.CustBankAcctNo);
  bankName.SetText(withId ? NameWithId(bank) : bank.BankName);
  if (currency != nullptr) currency->SetItemIndex(bank.MoneyType);
}

void TfrmVantrel::AccountSetUp() {
  TPermissionFlags& flags = State.Forms.Permissions;
  TBankInfo& bank = State.Forms.CurrentBank;
  TRecordSet& accounts = State.Session.SessionDataSet;
  try {
    EvalFlag(requests::BuyBalanceRate.Permission(requests::Purchase), ExchangeBank, flags.BuyRate);
    EvalFlag(requests::BuyBalanceRate.Permission(requests::Settlement), ExchangeBank, flags.SellRate);
    TabSheet7.SetTabVisible(flags.BuyRate || flags.SellRate);

    // The filter stays in force: every page but the exchange page works without "999".
    accounts.SetFilter("BANKID<>999");
    accounts.SetFiltered(true);
    if (!accounts.Active()) return;
    if (accounts.IsEmpty()) {
      // Only the password page, the exchange page (when allowed) and the log remain.
      for (TTabSheet* page : {&TabSheet1, &TabSheet2, &TabSheet4, &TabSheet5, &TabSheet8, &TabSheet9})
        page->SetTabVisible(false);
      PageControl.SetActivePage(&TabSheet3);
      PageControlChange(PageControl);
      return;
    }

    // The five base fields go in together: a failed read leaves the account as it was.
    accounts.First();
    TBankInfo first = bank;
    first.BankID = TextOf(accounts, "BankID");
    first.BankName = TextOf(accounts, "BankName");
    first.CustBankAcctNo = TextOf(accounts, "CustBankAcctNo");
    first.MoneyType = IntegerOf(accounts, "MoneyType");
    first.CompId = TextOf(accounts, "CompId");
    if (Vantrel && Vantrel->Paras.NetBank) {
      first.BankType = IntegerOf(accounts, "BankType");
      first.Url = TextOf(accounts, "Url");
    }
    bank = first;

    EvalFlag(requests::Vantrel.Permission(requests::TransferIn), bank.BankID, flags.TransferIn);
    EvalFlag(requests::Vantrel.Permission(requests::TransferOut), bank.BankID, flags.TransferOut);
    EvalFlag(IfRateParam, bank.BankID, flags.IfRate);
    // With several accounts the trader picks one on each page.
    if (accounts.RecordCount() != 1) return;

    EvalFlag(requests::QueryBankMoney.Permission(), bank.BankID, flags.CustodyBalance);
    EvalFlag(requests::QueryCardMoeny.Permission(), bank.BankID, flags.BankFunds);
    EvalFlag(requests::QueryMarketMoney.Permission(), bank.BankID, flags.MarketFunds);
    EvalFlag(requests::InMoneyApply.Permission(), bank.BankID, flags.InMoneyApply);
    EvalFlag(requests::QueryVantrelState.Permission(), bank.BankID, flags.StateQuery);
    EvalFlag(UnionPayInParam, bank.BankID, flags.UnionPayIn);
    EvalFlag(UnionPayOutParam, bank.BankID, flags.UnionPayOut);

    // The details grid's copy of the item is the one the trader sees.
    if (MoreGridFormat) MoreGridFormat->SetPopupItemEnabled("TBItem1", flags.StateQuery);

    TabSheet4.SetTabVisible(flags.CustodyBalance);
    TabSheet5.SetTabVisible(flags.BankFunds);
    TabSheet8.SetTabVisible(flags.MarketFunds);
    TabSheet9.SetTabVisible(flags.InMoneyApply);

    btnHttp.SetVisible(bank.BankType != 0);
    btnOk1.SetVisible(bank.BankType != 3);
    btn_UnionPayIn.SetVisible(flags.UnionPayIn || flags.UnionPayOut);

    FillPageAccount(txtBankID1, txtBankNo1, txtBankName1, nullptr, true);
    transferBankType_ = bank.BankType;
    FillPageAccount(txtBankID2, txtBankNo2, txtBankName2, nullptr, false);
    FillPageAccount(txtBankID3, txtBankNo3, txtBankName3, nullptr, false);
    FillPageAccount(txtBankID5, txtBankNo5, txtBankName5, nullptr, false);
    FillPageAccount(txtBankID8, txtBankNo8, txtBankName8, nullptr, false);

    txtIO1.SetEnabled(flags.TransferIn && flags.TransferOut);
    btnOk1.SetEnabled(flags.TransferIn || flags.TransferOut);
    btnHttp.SetEnabled(!btnOk1.Enabled() || !btnOk1.Visible());
    btn_UnionPayIn.SetEnabled(flags.UnionPayIn || flags.UnionPayOut);
    if (!txtIO1.Enabled()) txtIO1.SetItemIndex(flags.TransferOut ? 0 : flags.TransferIn ? 1 : -1);
    ApplyDirectionRules(false);

    ShowBankPasswordPanel(PanBankPwdMask4,
                          NeedBankPassword(requests::QueryBankMoney.Permission(), bank.BankID));
    ShowBankPasswordPanel(PanBankPwdMask5,
                          NeedBankPassword(requests::QueryCardMoeny.Permission(), bank.BankID));
    // The exchange page has no account yet: its panel follows the account picked there.
    ShowBankPasswordPanel(PanBankPwdMask6, ExchangeNeedsBankPassword());

    PageControl.SetActivePage(&TabSheet1);
    PageControlChange(PageControl);
  } catch (const std::exception& e) {
    // Ends the set-up where it stands; the form opens with what was set so far.
    WriteLog(std::string("uVantrel ->  AccountSetUp -> ") + e.what());
  }
}

void TfrmVantrel::ApplyDirectionRules(bool fromListChange) {
  const TPermissionFlags& flags = State.Forms.Permissions;
  // Page 0's own account: the one chosen last on another page must not decide here.
  const std::string bankId(Trim(txtBankID1.Text()));
  const int item = txtIO1.ItemIndex();
  bool bankPassword = PanBankPwdMask1.Visible();
  if (item == 0 || item == 1) {
    const bool out = item == 0;
    bankPassword = NeedBankPassword(out ? requests::Vantrel.Permission(requests::TransferOut)
                                        : requests::Vantrel.Permission(requests::TransferIn),
                                    bankId);
    btnOk1.SetEnabled(transferBankType_ != (out ? 2 : 1));
    btn_UnionPayIn.SetCaption(out ? "银联出金" : "银联入金");
    const bool unionPay = out ? flags.UnionPayOut : flags.UnionPayIn;
    btn_UnionPayIn.SetVisible(unionPay);
    // At start-up a shown button is usable; the list's change handling follows the flag.
    btn_UnionPayIn.SetEnabled(fromListChange ? unionPay : true);
    btnHttp.SetEnabled(!btnOk1.Enabled() || !btnOk1.Visible());
  }
  ShowBankPasswordPanel(PanBankPwdMask1, bankPassword);
  const bool canTransfer = btnOk1.Visible() && btnOk1.Enabled();
  txtMoneyPass1.SetEnabled(canTransfer);
  txtBankPass1.SetEnabled(canTransfer);
}

bool TfrmVantrel::ExchangeNeedsBankPassword() {
  const std::string bankId(Trim(txtBankID6.Text()));
  const int item = txtRate6.ItemIndex();
  if (item == 0 || item == 1)
    return NeedBankPassword(item == 0 ? requests::BuyBalanceRate.Permission(requests::Purchase)
                                      : requests::BuyBalanceRate.Permission(requests::Settlement),
                            bankId);
  return PanBankPwdMask6.Visible();  // no kind chosen: as it was
}

void TfrmVantrel::ShowBankPasswordPanel(TPanel& panel, bool shown) {
  // Each page's funds password input with its label and "*" marker, which the panel replaces.
  const struct {
    TPanel* Panel;
    std::array<TControl*, 3> FundsPassword;
  } pages[] = {
      {&PanBankPwdMask1, {&txtMoneyPass1, &RzLabel59, &lblBankPassFlag30}},
      {&PanBankPwdMask4, {&txtMoneyPass3, &RzLabel18, &RzLabel60}},
      {&PanBankPwdMask5, {&txtMoneyPass5, &RzLabel1, &lblBankPassFlag01}},
      {&PanBankPwdMask6, {&txtMoneyPass6, &RzLabel48, &RzLabel49}},
  };
  panel.SetVisible(shown);
  for (const auto& page : pages) {
    if (page.Panel != &panel) continue;
    for (TControl* control : page.FundsPassword) control->SetVisible(!shown);
  }
}

void TfrmVantrel::ShowPasswordInput(bool bankPassword, TPanel& panel, TEdit& bankPass, TEdit& moneyPass) {
  ShowBankPasswordPanel(panel, bankPassword);
  (bankPassword ? bankPass : moneyPass).SetFocus();
}

void TfrmVantrel::AccountChanged() {
  TPermissionFlags& flags = State.Forms.Permissions;
  const TBankInfo& bank = State.Forms.CurrentBank;
  // Every look-up below is for the account now in the page's own inputs.
  switch (PageControl.ActivePageIndex()) {
    case 0: {
      FillPageAccount(txtBankID1, txtBankNo1, txtBankName1, &txtMonMB1, true);
      transferBankType_ = bank.BankType;
      const std::string bankId(Trim(txtBankID1.Text()));
      btnHttp.SetVisible(transferBankType_ != 0);
      if (transferBankType_ == 1) btnHttp.SetCaption("网上入金");
      if (transferBankType_ == 2) btnHttp.SetCaption("网上出金");
      if (transferBankType_ == 3) btnHttp.SetCaption("网上出入金");
      btnOk1.SetVisible(transferBankType_ != 3);
      EvalFlag(requests::Vantrel.Permission(requests::TransferIn), bankId, flags.TransferIn);
      EvalFlag(requests::Vantrel.Permission(requests::TransferOut), bankId, flags.TransferOut);
      EvalFlag(IfRateParam, bankId, flags.IfRate);
      EvalFlag(UnionPayInParam, bankId, flags.UnionPayIn);
      EvalFlag(UnionPayOutParam, bankId, flags.UnionPayOut);
      txtIO1.SetEnabled(flags.TransferIn && flags.TransferOut);
      btnOk1.SetEnabled(flags.TransferIn || flags.TransferOut);
      btnHttp.SetEnabled(!btnOk1.Enabled() || !btnOk1.Visible());
      btn_UnionPayIn.SetEnabled(flags.UnionPayIn || flags.UnionPayOut);
      btn_UnionPayIn.SetVisible(flags.UnionPayIn || flags.UnionPayOut);
      if (!txtIO1.Enabled()) txtIO1.SetItemIndex(flags.TransferOut ? 0 : flags.TransferIn ? 1 : -1);
      // The same rules as at start-up: panel, transfer button and UnionPay by direction.
      ApplyDirectionRules(true);
      txtIO1.SetFocus();
      break;
    }
    case 1:
      FillPageAccount(txtBankID2, txtBankNo2, txtBankName2, &txtMonMB2, true);
      break;
    case 3: {
      FillPageAccount(txtBankID3, txtBankNo3, txtBankName3, &txtMonMB3, true);
      const std::string bankId(Trim(txtBankID3.Text()));
      EvalFlag(requests::QueryBankMoney.Permission(), bankId, flags.CustodyBalance);
      btnOk3.SetEnabled(flags.CustodyBalance);
      ShowPasswordInput(NeedBankPassword(requests::QueryBankMoney.Permission(), bankId), PanBankPwdMask4,
                        txtBankPass3, txtMoneyPass3);
      break;
    }
    case 4: {
      FillPageAccount(txtBankID5, txtBankNo5, txtBankName5, &txtMonMB5, true);
      const std::string bankId(Trim(txtBankID5.Text()));
      EvalFlag(requests::QueryCardMoeny.Permission(), bankId, flags.BankFunds);
      btnOK5.SetEnabled(flags.BankFunds);
      ShowPasswordInput(NeedBankPassword(requests::QueryCardMoeny.Permission(), bankId), PanBankPwdMask5,
                        txtBankPass5, txtMoneyPass5);
      break;
    }
    case 5: {
      FillPageAccount(txtBankID6, txtBankNo6, txtBankName6, nullptr, true);
      const std::string bankId(Trim(txtBankID6.Text()));
      EvalFlag(requests::BuyBalanceRate.Permission(requests::Purchase), bankId, flags.BuyRate);
      EvalFlag(requests::BuyBalanceRate.Permission(requests::Settlement), bankId, flags.SellRate);
      const bool both = flags.BuyRate && flags.SellRate;
      txtRate6.SetEnabled(both);
      if (!both) {
        if (flags.BuyRate)
          txtRate6.SetItemIndex(0);
        else if (flags.SellRate)
          txtRate6.SetItemIndex(1);
        const int item = txtRate6.ItemIndex();
        if (item >= 0) btnOk6.SetCaption(txtRate6.Items()[static_cast<std::size_t>(item)]);
      }
      ShowBankPasswordPanel(PanBankPwdMask6, ExchangeNeedsBankPassword());
      btnOk6.SetEnabled(flags.BuyRate || flags.SellRate);
      txtRate6.SetFocus();
      break;
    }
    case 7: {
      FillPageAccount(txtBankID8, txtBankNo8, txtBankName8, nullptr, true);
      EvalFlag(requests::InMoneyApply.Permission(), std::string(Trim(txtBankID8.Text())), flags.InMoneyApply);
      btnOk8.SetEnabled(flags.InMoneyApply);
      break;
    }
    default:
      break;
  }
}

}  // namespace vantrel
