/*
 * Records each navigation request before passing it to the backend, so LastNavigation already
 * returns it while the backend call runs.
 */
#include "ui/web_browser.h"

#include "ui/application.h"

namespace vantrel {

TWebBrowser::TWebBrowser(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::WebBrowser) {
  SetTabStop(true);
  SetBounds(0, 0, 300, 150);
}

void TWebBrowser::Navigate(const TNavigation& navigation) {
  last_ = navigation;
  Application().Backend().Navigate(*this, navigation);
}

}  // namespace vantrel
