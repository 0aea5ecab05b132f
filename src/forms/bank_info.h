#pragma once

// One signed bank account of the trader, with the session funds password.

#include <string>

namespace vantrel {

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

}  // namespace vantrel
