#pragma once

// An embedded web page. The model only asks the backend to navigate; the page itself is
// the platform's business.

#include <string>

#include "ui/control.h"

namespace vantrel {

struct TNavigation {
  std::string Url;
  // A named target frame: a frame of that name that does not exist opens the page in a
  // separate browser window of that name.
  std::string TargetFrame;
  // Bytes sent as the body of a POST (with their terminating zero byte when the caller
  // adds one); empty: a GET.
  std::string PostData;
  std::string Headers;
};

class TWebBrowser : public TControl {
 public:
  TWebBrowser(TForm& owner, std::string name);

  void Navigate(const TNavigation& navigation);
  void Navigate(std::string url) { Navigate(TNavigation{std::move(url), {}, {}, {}}); }
  // The last navigation asked for.
  const TNavigation& LastNavigation() const { return last_; }

 private:
  TNavigation last_;
};

}  // namespace vantrel
