#pragma once

// TfrmVantrel (uVantrel): the modal funds form that a successful login opens. So far it
// is the frame: form name, design caption and size, and the trader number handed over
// by the login dialog, over the library state the login hands on.

#include <cstdint>
#include <string>

#include "forms/library_state.h"
#include "forms/none_form.h"

namespace vantrel {

class TfrmVantrel : public TfrmNoneForm {
 public:
  // `state` outlives the form.
  TfrmVantrel(std::uintptr_t owner, bool asDialog, TLibraryState& state);

  TLibraryState& State;

  // Called by the login dialog after construction and before the modal showing.
  void SetTradeNo(std::string tradeNo);
  const std::string& TradeNo() const { return tradeNo_; }

 private:
  std::string tradeNo_;
};

}  // namespace vantrel
