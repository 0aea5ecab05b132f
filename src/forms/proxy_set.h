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
#include "forms/dialog_rows.h"
#include "forms/none_form.h"
#include "net/socks_param.h"

namespace vantrel {

class TfrmProxySet : public TfrmNoneForm {
 public:
  // `net` holds the proxy settings the dialog shows and saves; it outlives the dialog.
  TfrmProxySet(std::uintptr_t owner, bool asDialog, TNetState& net);

  TNetState& Net;

  TCheckBox& ChkProxy = DialogControl<TCheckBox>(*this, "ChkProxy");
  TGroupBox& GroupBox = DialogControl<TGroupBox>(*this, "GroupBox");
  TRadioButton& RadSock1 = DialogControl<TRadioButton>(*this, "RadSock1");
  TRadioButton& RadSock2 = DialogControl<TRadioButton>(*this, "RadSock2");
  TRadioButton& RadSock3 = DialogControl<TRadioButton>(*this, "RadSock3");
  TRadioButton& RadSock4 = DialogControl<TRadioButton>(*this, "RadSock4");
  TLabel& lblSocksHost = DialogControl<TLabel>(*this, "lblSocksHost");
  TIPEdit& txtServerIP = DialogControl<TIPEdit>(*this, "txtServerIP");
  TEdit& txtServerHost =
      DialogControl<TEdit>(*this, "txtServerHost");  // in place of txtServerIP for a host the box cannot hold
  TLabel& lblSocksPort = DialogControl<TLabel>(*this, "lblSocksPort");
  TSpinEdit& txtServerPort = DialogControl<TSpinEdit>(*this, "txtServerPort");
  TCheckBox& ChkID = DialogControl<TCheckBox>(*this, "ChkID");
  TLabel& lblSocksUsername = DialogControl<TLabel>(*this, "lblSocksUsername");
  TEdit& txtUser = DialogControl<TEdit>(*this, "txtUser");
  TLabel& lblSocksPassword = DialogControl<TLabel>(*this, "lblSocksPassword");
  TEdit& txtPass = DialogControl<TEdit>(*this, "txtPass");
  TButton& btnOk = DialogControl<TButton>(*this, "btnOk");
  TButton& btnExit = DialogControl<TButton>(*this, "btnExit");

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
