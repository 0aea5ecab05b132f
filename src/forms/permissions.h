#pragma once

// The funds form's process-wide flags: one permission per middleware system parameter
// (true when the parameter's value for the bank is "0"; a request's parameter is in its
// descriptor) and the three settings that the
// form reads at every start-up. They keep their values between openings of the form
// while the library stays loaded; a start-up overwrites only what it evaluates.

#include "common/bank_settings.h"

namespace vantrel {

struct TPermissionFlags {
  bool TransferIn = false;      // TVantrel in
  bool TransferOut = true;      // TVantrel out
  bool IfRate = false;          // "IFRATE": commission query before a transfer
  bool CustodyBalance = false;  // TQueryBankMoney
  bool BankFunds = false;       // TQueryCardMoeny
  bool BuyRate = false;         // foreign currency purchase
  bool SellRate = false;        // foreign currency settlement
  bool MarketFunds = false;     // TQueryMarketMoney
  bool InMoneyApply = false;    // deposit registration application
  bool StateQuery = false;      // in/out state of a details row
  bool UnionPayIn = false;      // "UNIONPAYIN"
  bool UnionPayOut = false;     // "UNIONPAYOUT"
};

struct TFormSettingsFlags {
  bool PassOnlyNumber = SettingDefaultBool("system", "PassOnlyNumber");
  bool AutoQueryFlag = SettingDefaultBool("system", "AutoQueryFlag");
  bool WindowOpenURL = SettingDefaultBool("system", "WindowOpenURL");
};

}  // namespace vantrel
