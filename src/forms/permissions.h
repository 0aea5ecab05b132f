#pragma once

// The funds form's process-wide flags: one permission per middleware system parameter
// (true when the parameter's value for the bank is "0") and the three settings that the
// form reads at every start-up. They keep their values between openings of the form
// while the library stays loaded; a start-up overwrites only what it evaluates.

#include "common/bank_settings.h"

namespace vantrel {

struct TPermissionFlags {
  bool TransferIn = false;      // "50005"
  bool TransferOut = true;      // "50006"
  bool IfRate = false;          // "IFRATE": commission query before a transfer
  bool CustodyBalance = false;  // "50015"
  bool BankFunds = false;       // "50017"
  bool BuyRate = false;         // "90008": foreign currency purchase
  bool SellRate = false;        // "90009": foreign currency settlement
  bool MarketFunds = false;     // "90011"
  bool InMoneyApply = false;    // "90013": deposit registration application
  bool StateQuery = false;      // "90015": in/out state of a details row
  bool UnionPayIn = false;      // "UNIONPAYIN"
  bool UnionPayOut = false;     // "UNIONPAYOUT"
};

struct TFormSettingsFlags {
  bool PassOnlyNumber = SettingDefaultBool("system", "PassOnlyNumber");
  bool AutoQueryFlag = SettingDefaultBool("system", "AutoQueryFlag");
  bool WindowOpenURL = SettingDefaultBool("system", "WindowOpenURL");
};

}  // namespace vantrel
