#pragma once

// TfrmLoginMoney (uMoneyLogin): the first window of every session, opened modally by
// the opening calls. The trader types the funds password; the dialog settles the
// middleware server, sends the login and, on success, keeps the session data and opens
// the funds form modally from within itself.
//
// Two modes, told apart by the visibility of btnSet: host-given (OpenVantrel, address
// from the host) and server list (OpenVantrelEx, btnSet visible: the servers of
// [MoneyServer] in Bank.ini, chosen by hand or by the response check).
//
// Only servers with a name are listed and probed; each listed name keeps the number of
// its own Bank.ini section, so blank entries before it do not shift the choice.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/secret.h"
#include "forms/control_rows.h"
#include "forms/form_transfer_sink.h"
#include "forms/library_state.h"
#include "forms/none_form.h"
#include "forms/request_wait.h"
#include "protocol/requests_session.h"
#include "servers/host_check.h"

namespace vantrel {

class TfrmLoginMoney : public TfrmNoneForm {
 public:
  // `state` is the library's: the login fills its session and hands it to the funds
  // form; it outlives the dialog.
  TfrmLoginMoney(std::uintptr_t owner, bool asDialog, TLibraryState& state);
  ~TfrmLoginMoney() override;

  TLibraryState& State;
  TLabel& lblUserID = RowControl<TLabel>(*this, "lblUserID");
  TEdit& txtUser = RowControl<TEdit>(*this, "txtUser");
  TLabel& lblPassword = RowControl<TLabel>(*this, "lblPassword");
  TEdit& txtPass = RowControl<TEdit>(*this, "txtPass");
  TButton& btnKey = RowControl<TButton>(*this, "btnKey");
  TLabel& Label1 = RowControl<TLabel>(*this, "Label1");
  TPanel& Panel2 = RowControl<TPanel>(*this, "Panel2");
  TButton& btnSet = RowControl<TButton>(*this, "btnSet");
  TButton& btnOk = RowControl<TButton>(*this, "btnOk");
  TButton& btnExit = RowControl<TButton>(*this, "btnExit");
  TGroupBox& Panel1 = RowControl<TGroupBox>(*this, "Panel1");
  TCheckBox& ChkAuto = RowControl<TCheckBox>(*this, "ChkAuto");
  TLabel& lblMoneyMidAddress = RowControl<TLabel>(*this, "lblMoneyMidAddress");
  TComboBox& txtHost = RowControl<TComboBox>(*this, "txtHost");
  TButton& btnNetworkSet = RowControl<TButton>(*this, "btnNetworkSet");
  TButton& btnProxySet = RowControl<TButton>(*this, "btnProxySet");

  // The trader number passed by the opening call.
  std::string TradeNo;
  // The middleware address passed by OpenVantrel (host-given mode).
  std::string GivenHost;
  int GivenPort = 0;

  // Made by FormCreate, released by FormClose.
  std::unique_ptr<TBankLogin> Login;
  // Server list mode only: made by FormShow, released by FormClose.
  std::unique_ptr<THostRespondCheck> Checker;

  // Server list mode shows btnSet; the opening call sets it before the showing.
  void SetServerListMode(bool on) { btnSet.SetVisible(on); }
  bool ServerListMode() const { return btnSet.Visible(); }

  // The Bank.ini section number ("MoneyServer" + n) of each item of txtHost, in order;
  // item i is also the checker's host with Id i + 1.
  const std::vector<int>& ServerSections() const { return serverSections_; }

  void FormCreate(TComponent& Sender);
  void FormShow(TComponent& Sender);
  void FormClose(TComponent& Sender, TCloseAction& Action);
  void btnOkClick(TComponent& Sender);
  void txtUserKeyPress(TComponent& Sender, char32_t& Key);
  void txtPassKeyPress(TComponent& Sender, char32_t& Key);
  void btnKeyClick(TComponent& Sender);
  void btnSetClick(TComponent& Sender);
  void ChkAutoClick(TComponent& Sender);
  void btnNetworkSetClick(TComponent& Sender);
  void btnProxySetClick(TComponent& Sender);
  void btnExitClick(TComponent& Sender);

  // Captions of buttons from [IOButton] and of labels from [IOLabel], by component name.
  void InitCaptions();
  // txtHost := the named servers of [MoneyServer]; the check restarts over them.
  void LoadServerList();

 private:
  // Steps 4 to 8 of the login: the target, the request, success or failure.
  void RunLogin();
  void SetLoginTarget();
  void LoginSucceeded(const std::string& trader, const TSecret& password);
  void LoginFailed();
  void ClearPassword();

  TFormTransferSink logSink_;
  // The network part of its requests runs on a worker while the form waits.
  TRequestWait requestWait_;
  std::vector<int> serverSections_;
};

}  // namespace vantrel
