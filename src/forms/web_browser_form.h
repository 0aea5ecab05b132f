#pragma once

// TfrmWebBrowser (frmWebBrowser): the window that shows a bank's web page in the
// platform's browser control. The funds form shows one modally over itself for the
// online-bank pages; it is released when it closes.

#include <string>

#include "ui/form.h"
#include "ui/web_browser.h"

namespace vantrel {

class TfrmWebBrowser : public TForm {
 public:
  TfrmWebBrowser();

  TWebBrowser& WebBrowser;

  // Navigates to "about:blank" and lets the pending window messages run.
  void ClearPage();
  // An empty page first, then `url`; the pending window messages run after each.
  void NavigateTo(const std::string& url);
  // Escape closes the window (key preview: whatever has the focus).
  void FormKeyDown(TComponent& Sender, TKeyCode& Key, TShiftState Shift);
  void FormClose(TComponent& Sender, TCloseAction& Action);
};

}  // namespace vantrel
