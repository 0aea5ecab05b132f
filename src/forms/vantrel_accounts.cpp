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
#include "forms/vantrel_pages.h"

namespace vantrel {

namespace {

// The foreign-exchange accounts' bank.
const std::string ExchangeBank = "999";

// A blank field counts as 0 and is not handed to the conversion. An exception on the way passes to
// the caller, which in AccountSetUp ends the set-up.
int IntegerOf(TRecordSet& set, std::string_view field) {
  const std::string text(Trim(set.FieldByName(field).AsString()));
  if (text.empty()) return 0;
  return static_cast<int>(set.FieldByName(field).AsInteger());
}

std::string TextOf(TRecordSet& set, std::string_view field) { return set.FieldByName(field).AsString(); }

// A bank named X with the id 7 gives "X(7)".
std::string NameWithId(const TBankInfo& bank) { return bank.BankName + "(" + bank.BankID + ")"; }

using P = TPermissionFlags;

}  // namespace

// Without QuerySysParam the flag keeps the value it had, so callers can't take the call as a reset
// to false. The parameter's text is fetched too but dropped here.
void TfrmVantrel::EvalFlag(std::string_view param, const std::string& bankId, bool& flag) {
  if (!QuerySysParam) return;
  std::string value;
  QuerySysParam->ParamFlag(param, bankId, value, flag);
}

void TfrmVantrel::EvalFlag(const TPageCode& code, const std::string& bankId) {
  EvalFlag(code.Code, bankId, State.Forms.Permissions.*code.Flag);
}

bool TfrmVantrel::NeedBankPassword(std::string_view operation, const std::string& bankId) {
  if (!QuerySysParam) return false;
  return QuerySysParam->NeedsBankPassword(operation, bankId);
}

void TfrmVantrel::FillPageAccount(const TVantrelPage& page, bool withCurrency, bool withId) {
  const TBankInfo& bank = State.Forms.CurrentBank;
  Ctl<TEdit>(page.Account.BankId).SetText(bank.BankID);
  Ctl<TEdit>(page.Account.BankNo).SetText(bank.CustBankAcctNo);
  Ctl<TEdit>(page.Account.BankName).SetText(withId ? NameWithId(bank) : bank.BankName);
  if (withCurrency && !page.Account.Currency.empty())
    Ctl<TComboBox>(page.Account.Currency).SetItemIndex(bank.MoneyType);
}

void TfrmVantrel::AccountSetUp() {
  TPermissionFlags& flags = State.Forms.Permissions;
  TBankInfo& bank = State.Forms.CurrentBank;
  TRecordSet& accounts = State.Session.SessionDataSet;
  try {
    EvalFlag(PermissionCode(&P::BuyRate), ExchangeBank);
    EvalFlag(PermissionCode(&P::SellRate), ExchangeBank);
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

    EvalFlag(PermissionCode(&P::TransferIn), bank.BankID);
    EvalFlag(PermissionCode(&P::TransferOut), bank.BankID);
    EvalFlag(IfRateParam, bank.BankID, flags.IfRate);
    // With several accounts the trader picks one on each page.
    if (accounts.RecordCount() != 1) return;

    for (bool P::*flag :
         {&P::CustodyBalance, &P::BankFunds, &P::MarketFunds, &P::InMoneyApply, &P::StateQuery})
      EvalFlag(PermissionCode(flag), bank.BankID);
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

    // The one account on every page that works without the foreign-exchange accounts;
    // only the transfer page names its bank with the number.
    for (const TVantrelPage& page : VantrelPages()) {
      if (page.Account.BankNo.empty() || page.ForeignExchange) continue;
      FillPageAccount(page, false, &page == &VantrelPages().front());
    }
    transferBankType_ = bank.BankType;

    txtIO1.SetEnabled(flags.TransferIn && flags.TransferOut);
    btnOk1.SetEnabled(flags.TransferIn || flags.TransferOut);
    btnHttp.SetEnabled(!btnOk1.Enabled() || !btnOk1.Visible());
    btn_UnionPayIn.SetEnabled(flags.UnionPayIn || flags.UnionPayOut);
    if (!txtIO1.Enabled()) txtIO1.SetItemIndex(flags.TransferOut ? 0 : flags.TransferIn ? 1 : -1);
    ApplyDirectionRules(false);

    // The query pages' panels follow their operation's password rule for the one account.
    for (const TVantrelPage& page : VantrelPages()) {
      if (page.OnAccountChanged != nullptr || page.BankPassword.Panel.empty()) continue;
      ShowBankPasswordPanel(Ctl<TPanel>(page.BankPassword.Panel),
                            NeedBankPassword(page.Codes[0].Code, bank.BankID));
    }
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
    bankPassword = NeedBankPassword(PermissionCode(out ? &P::TransferOut : &P::TransferIn).Code, bankId);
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
    return NeedBankPassword(PermissionCode(item == 0 ? &P::BuyRate : &P::SellRate).Code, bankId);
  return PanBankPwdMask6.Visible();  // no kind chosen: as it was
}

void TfrmVantrel::ShowBankPasswordPanel(TPanel& panel, bool shown) {
  panel.SetVisible(shown);
  // The page's funds password input with its label and "*" marker, which the panel replaces.
  for (const TVantrelPage& page : VantrelPages()) {
    if (page.BankPassword.Panel != panel.Name()) continue;
    const TPageFundsPassword& funds = page.FundsPassword;
    for (std::string_view name : {funds.Input, funds.Label, funds.Marker})
      Ctl<TControl>(name).SetVisible(!shown);
  }
}

void TfrmVantrel::ShowPasswordInput(bool bankPassword, TPanel& panel, TEdit& bankPass, TEdit& moneyPass) {
  ShowBankPasswordPanel(panel, bankPassword);
  (bankPassword ? bankPass : moneyPass).SetFocus();
}

void TfrmVantrel::AccountChanged() {
  const TVantrelPage* page = ActivePage();
  if (page == nullptr || page->Account.BankNo.empty()) return;
  // Every look-up below is for the account now in the page's own inputs.
  FillPageAccount(*page, true, true);
  if (page->OnAccountChanged != nullptr) {
    (this->*page->OnAccountChanged)();
    return;
  }
  const TPageCode& code = page->Codes[0];
  if (code.Flag == nullptr) return;
  const std::string bankId(Trim(Ctl<TEdit>(page->Account.BankId).Text()));
  EvalFlag(code, bankId);
  Ctl<TButton>(page->OkButton).SetEnabled(State.Forms.Permissions.*code.Flag);
  const TPageBankPassword& bankPassword = page->BankPassword;
  if (!bankPassword.Panel.empty()) {
    ShowPasswordInput(NeedBankPassword(code.Code, bankId), Ctl<TPanel>(bankPassword.Panel),
                      Ctl<TEdit>(bankPassword.Input), Ctl<TEdit>(page->FundsPassword.Input));
  }
}

void TfrmVantrel::TransferAccountChanged() {
  TPermissionFlags& flags = State.Forms.Permissions;
  transferBankType_ = State.Forms.CurrentBank.BankType;
  const std::string bankId(Trim(txtBankID1.Text()));
  btnHttp.SetVisible(transferBankType_ != 0);
  if (transferBankType_ == 1) btnHttp.SetCaption("网上入金");
  if (transferBankType_ == 2) btnHttp.SetCaption("网上出金");
  if (transferBankType_ == 3) btnHttp.SetCaption("网上出入金");
  btnOk1.SetVisible(transferBankType_ != 3);
  EvalFlag(PermissionCode(&P::TransferIn), bankId);
  EvalFlag(PermissionCode(&P::TransferOut), bankId);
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
}

void TfrmVantrel::ExchangeAccountChanged() {
  TPermissionFlags& flags = State.Forms.Permissions;
  const std::string bankId(Trim(txtBankID6.Text()));
  EvalFlag(PermissionCode(&P::BuyRate), bankId);
  EvalFlag(PermissionCode(&P::SellRate), bankId);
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
}

}  // namespace vantrel
