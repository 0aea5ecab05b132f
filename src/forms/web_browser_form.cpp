/*
 * Builds a centred window filled by one browser control and wires its key and close events in the
 * constructor; each address is loaded by way of a blank page.
 */
#include "forms/web_browser_form.h"

#include "ui/application.h"

namespace vantrel {

TfrmWebBrowser::TfrmWebBrowser()
    : TForm("frmWebBrowser"), WebBrowser(Make<TWebBrowser>(*this, "WebBrowser")) {
  SetCaption("浏览");
  SetBounds(Left(), Top(), 807, 515);
  SetPosition(TFormPosition::ScreenCenter);
  SetKeyPreview(true);
  // The control follows the window's client area, so 807 by 515 is just the starting size.
  WebBrowser.SetAlign(TAlign::Client);
  OnKeyDown = [this](TComponent& sender, TKeyCode& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
  };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
}

void TfrmWebBrowser::ClearPage() {
  WebBrowser.Navigate("about:blank");
  Application().ProcessMessages();
}

void TfrmWebBrowser::NavigateTo(const std::string& url) {
  // Clears what an earlier call may have left, so the old page does not stand while the new one
  // loads.
  ClearPage();
  WebBrowser.Navigate(url);
  Application().ProcessMessages();
}

void TfrmWebBrowser::FormKeyDown(TComponent& /*Sender*/, TKeyCode& Key, TShiftState /*Shift*/) {
  if (Key == vk::Escape) Close();
}

void TfrmWebBrowser::FormClose(TComponent& /*Sender*/, TCloseAction& Action) { Action = TCloseAction::Free; }

}  // namespace vantrel
