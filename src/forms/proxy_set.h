#pragma once

// TfrmProxySet (uProxySet): the proxy settings dialog. It edits the session's proxy
// settings and stores them in [SocksParam] of Bank.ini, the password in its protected
// form. The login dialog opens it modally and ignores its result; new settings apply to
// the next connection.
//
// A proxy host that the IPv4 box cannot hold exactly (a host name in Bank.ini, or a
// number the box would rewrite) is shown as text in txtServerHost instead, and is
// written back unchanged unless the trader edits it.

#include <cstdint>
#include <string>

#include "controls/ip_edit.h"
#include "forms/control_rows.h"
#include "forms/none_form.h"
#include "net/socks_param.h"

namespace vantrel {

class TfrmProxySet : public TfrmNoneForm {
 public:
  // `net` holds the proxy settings the dialog shows and saves; it outlives the dialog.
  TfrmProxySet(std::uintptr_t owner, bool asDialog, TNetState& net);

  TNetState& Net;

  TCheckBox& ChkProxy = RowControl<TCheckBox>(*this, "ChkProxy");
  TGroupBox& GroupBox = RowControl<TGroupBox>(*this, "GroupBox");
  TRadioButton& RadSock1 = RowControl<TRadioButton>(*this, "RadSock1");
  TRadioButton& RadSock2 = RowControl<TRadioButton>(*this, "RadSock2");
  TRadioButton& RadSock3 = RowControl<TRadioButton>(*this, "RadSock3");
  TRadioButton& RadSock4 = RowControl<TRadioButton>(*this, "RadSock4");
  TLabel& lblSocksHost = RowControl<TLabel>(*this, "lblSocksHost");
  TIPEdit& txtServerIP = RowControl<TIPEdit>(*this, "txtServerIP");
  TEdit& txtServerHost =
      RowControl<TEdit>(*this, "txtServerHost");  // in place of txtServerIP for a host the box cannot hold
  TLabel& lblSocksPort = RowControl<TLabel>(*this, "lblSocksPort");
  TSpinEdit& txtServerPort = RowControl<TSpinEdit>(*this, "txtServerPort");
  TCheckBox& ChkID = RowControl<TCheckBox>(*this, "ChkID");
  TLabel& lblSocksUsername = RowControl<TLabel>(*this, "lblSocksUsername");
  TEdit& txtUser = RowControl<TEdit>(*this, "txtUser");
  TLabel& lblSocksPassword = RowControl<TLabel>(*this, "lblSocksPassword");
  TEdit& txtPass = RowControl<TEdit>(*this, "txtPass");
  TButton& btnOk = RowControl<TButton>(*this, "btnOk");
  TButton& btnExit = RowControl<TButton>(*this, "btnExit");

  void FormCreate(TComponent& Sender);
  void ChkProxyClick(TComponent& Sender);
  void ChkIDClick(TComponent& Sender);
  void txtPassKeyPress(TComponent& Sender, char32_t& Key);
  void btnOkClick(TComponent& Sender);
  void btnExitClick(TComponent& Sender);
  void FormClose(TComponent& Sender, TCloseAction& Action);

  // The host the dialog stores: the box's dotted text, or the host shown as text
  // (unchanged unless the trader edited it).
  std::string HostText() const;

 private:
  // The settings as the dialog opened them, and the raw stored password when it could
  // not be opened here (kept unless the trader types a new one).
  TSocksParam loaded_;
  std::string unopenedPassword_;
  bool passwordEdited_ = false;
};

}  // namespace vantrel
