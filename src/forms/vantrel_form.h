#pragma once

// TfrmVantrel (uVantrel): the modal funds form that a successful login opens. So far it
// is the frame: form name, design caption and size, and the trader number handed over
// by the login dialog. Also the process-wide current bank account, CurrentBank, whose
// session funds password the login keeps.

#include <cstdint>
#include <string>

#include "forms/none_form.h"

namespace vantrel {

// One signed bank account of the trader, and the session funds password.
struct TBankInfo {
  std::string BankID;  // "999" marks a foreign-exchange account
  std::string BankName;
  std::string CustBankAcctNo;
  int MoneyType = 0;
  std::string CompId;
  int BankType = 0;  // 0 none, 1 online in only, 2 online out only, 3 both
  std::string Url;
  // The trimmed funds password typed at login, plain; written only by the login and the
  // password change.
  std::string MoneyPass;
};

// The account the funds form's pages work on; lives for the whole library session.
TBankInfo& CurrentBank();

class TfrmVantrel : public TfrmNoneForm {
 public:
  TfrmVantrel(std::uintptr_t owner, bool asDialog);

  // Called by the login dialog after construction and before the modal showing.
  void SetTradeNo(std::string tradeNo);
  const std::string& TradeNo() const { return tradeNo_; }

 private:
  std::string tradeNo_;
};

}  // namespace vantrel
