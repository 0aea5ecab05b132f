#pragma once

// TfrmLoginMoney (uMoneyLogin): the first window of every session, opened modally by
// the opening calls. This is its frame: form name, design caption and size, and what
// the opening call hands over; the controls and the login itself come with the login
// dialog's own work.

#include <cstdint>
#include <string>

#include "forms/none_form.h"

namespace vantrel {

class TfrmLoginMoney : public TfrmNoneForm {
 public:
  TfrmLoginMoney(std::uintptr_t owner, bool asDialog);

  // The trader number passed by the opening call.
  std::string TradeNo;
  // The middleware address passed by OpenVantrel (host-given mode).
  std::string GivenHost;
  int GivenPort = 0;

  // Server list mode (OpenVantrelEx) or host-given mode (OpenVantrel).
  void SetServerListMode(bool on) { serverListMode_ = on; }
  bool ServerListMode() const { return serverListMode_; }

 private:
  bool serverListMode_ = false;
};

}  // namespace vantrel
