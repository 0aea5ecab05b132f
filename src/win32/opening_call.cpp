#include "win32/opening_call.h"

#include "forms/login_money.h"
#include "ui/application.h"
#include "win32/app_owner.h"
#include "win32/com_scope.h"
#include "win32/host_verify_win.h"
#include "win32/visual_scope.h"
#include "win32/win32_backend.h"

namespace vantrel {
void RunOpeningCall(const TOpeningCall& call, TLibraryState& state) {
  const TComScope com;
  const TVisualScope visuals;
  InstallHostVerifyChannel(state.Forms.HostVerify);
  // The host's window owns the library's forms from now on; unload gives the old one back.
  SetApplicationOwner(call.AppHandle);
  TWin32Backend backend;
  // In force for the length of the call; whatever was installed before comes back.
  const TWin32Installation installed(backend);
  // No owner of its own: the application's owner window, the host's, owns it.
  auto dialog = TfrmNoneForm::Create<TfrmLoginMoney>(0, true, state);
  dialog->TradeNo = call.TraderId;
  dialog->txtUser.SetText(call.TraderId);
  dialog->SetServerListMode(call.ServerList);
  if (!call.ServerList) {
    dialog->GivenHost = call.ServerHost;
    dialog->GivenPort = call.ServerPort;
  }
  dialog->ShowModal();
}

}  // namespace vantrel
