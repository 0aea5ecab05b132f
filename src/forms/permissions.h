#pragma once

// The funds form's process-wide flags: one permission per middleware system parameter
// (true when the parameter's value for the bank is "0"; a request's parameter is in its
// descriptor, and the page table ties each to its flag) and the three settings that the
// form reads at every start-up. They keep their values between openings of the form
// while the library stays loaded; a start-up overwrites only what it evaluates.

#include <string_view>

#include "common/bank_settings.h"

namespace vantrel {

// The system parameters of the flags that no request's descriptor carries.
inline constexpr std::string_view IfRateParam = "IFRATE";
inline constexpr std::string_view UnionPayInParam = "UNIONPAYIN";
inline constexpr std::string_view UnionPayOutParam = "UNIONPAYOUT";

struct TPermissionFlags {
  bool TransferIn = false;      // TVantrel in
  bool TransferOut = true;      // TVantrel out
  bool IfRate = false;          // IfRateParam: commission query before a transfer
  bool CustodyBalance = false;  // TQueryBankMoney
  bool BankFunds = false;       // TQueryCardMoeny
  bool BuyRate = false;         // foreign currency purchase
  bool SellRate = false;        // foreign currency settlement
  bool MarketFunds = false;     // TQueryMarketMoney
  bool InMoneyApply = false;    // deposit registration application
  bool StateQuery = false;      // in/out state of a details row
  bool UnionPayIn = false;      // UnionPayInParam
  bool UnionPayOut = false;     // UnionPayOutParam
};

struct TFormSettingsFlags {
  bool PassOnlyNumber = SettingDefaultBool("system", "PassOnlyNumber");
  bool AutoQueryFlag = SettingDefaultBool("system", "AutoQueryFlag");
  bool WindowOpenURL = SettingDefaultBool("system", "WindowOpenURL");
};

}  // namespace vantrel
