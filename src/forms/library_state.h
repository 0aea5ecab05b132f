#pragma once

// Everything that lives as long as the library is loaded, in one object: the network
// layer's proxy settings and abort flag, the protocol session, and the forms' own part.
// The library owns one while it is loaded, a test makes fresh ones; forms get it by
// reference. Values are kept between opening calls.

#include "forms/bank_info.h"
#include "forms/host_verify.h"
#include "forms/permissions.h"
#include "forms/web_post.h"
#include "net/socks_param.h"
#include "protocol/session.h"

namespace vantrel {

class TfrmBankList;

// The forms' part of the state.
struct TFormsState {
  // The account chosen last (at start-up or in the picker, on any page), with the session
  // funds password; each page works on the account in its own inputs.
  TBankInfo CurrentBank;
  THostVerify HostVerify;
  TPostEncoding PostEncoding;
  // The funds form's permissions, each for the account of the page it serves, and its
  // settings flags.
  TPermissionFlags Permissions;
  TFormSettingsFlags Settings;
  // The account picker while one is open (at most one is); set and cleared by the picker.
  TfrmBankList* BankList = nullptr;
};

struct TLibraryState {
  TNetState Net;
  TSession Session{Net};
  TFormsState Forms;
};

}  // namespace vantrel
