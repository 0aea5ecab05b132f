#pragma once

// One signed bank account of the trader, with the session funds password, and how an
// account is read from the session's account set (the login reply, one row per account).

#include <string>
#include <string_view>

#include "common/secret.h"

namespace vantrel {

class TRecordSet;

struct TBankInfo {
  std::string BankID;  // "999" marks a foreign-exchange account
  std::string BankName;
  std::string CustBankAcctNo;
  int MoneyType = 0;
  std::string CompId;
  int BankType = 0;  // 0 none, 1 online in only, 2 online out only, 3 both
  std::string Url;
  // The trimmed funds password typed at login, plain; written only by the login and the
  // password change, cleared when the funds form closes.
  TSecret MoneyPass;
};

// The bank identifier of the foreign-exchange accounts, and the filters of the account
// set that keep only them or only the others.
inline constexpr std::string_view ForeignExchangeBankID = "999";
inline constexpr std::string_view ForeignExchangeAccountsFilter = "BANKID=999";
inline constexpr std::string_view OrdinaryAccountsFilter = "BANKID<>999";

// Copies the current row of `accounts` into `bank`. The five fields that name the account
// (BankID, BankName, CustBankAcctNo, MoneyType, CompId) go over together or not at all,
// so one account's identifier never pairs with another's number: false, with `bank` left
// as it was, when the set has no current row, lacks one of them or holds a MoneyType that
// is no 32-bit integer (blank counts as 0). With `netBank`, BankType and Url follow as a
// second pair, again both or neither: a set without them (or with a BankType that is no
// integer) leaves the previous two, and the account counts as read. MoneyPass is never
// touched.
bool ReadBankInfo(TRecordSet& accounts, bool netBank, TBankInfo& bank);

}  // namespace vantrel
