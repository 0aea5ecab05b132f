#pragma once

// Member groups that many request classes share, each with its default and its field
// rows written once. A class takes a group in by inheritance, so `request.CustTradeID`
// reads as before, and puts the group's rows into its field list with Join; the rows
// stand in wire order.

#include <array>
#include <string>

#include "protocol/bank_transfer.h"
#include "protocol/request_fields.h"

namespace vantrel::request_fields {

// The customer's market account and its funds password.
struct TMarketAccount {
  std::string CustTradeID;
  TSecret CustMoneyPwd;

  template <class T>
  static constexpr std::array<TMember<T>, 2> Rows{{
      {"CustTradeID", &T::CustTradeID},
      {"CustMoneyPwd", &T::CustMoneyPwd},
  }};
};

// The bank account linked to the market account; the bank account goes first.
struct TLinkedAccounts : TMarketAccount {
  std::string CustBankAcctNo;

  template <class T>
  static constexpr std::array<TMember<T>, 3> Rows{{
      {"CustBankAcctNo", &T::CustBankAcctNo},
      {"CustTradeID", &T::CustTradeID},
      {"CustMoneyPwd", &T::CustMoneyPwd},
  }};
};

// The linked accounts with the bank password, sent before the funds password.
struct TLinkedAccountsWithBankPass : TLinkedAccounts {
  TSecret CustBankPass;

  template <class T>
  static constexpr std::array<TMember<T>, 4> Rows{{
      {"CustBankAcctNo", &T::CustBankAcctNo},
      {"CustTradeID", &T::CustTradeID},
      {"CustBankPass", &T::CustBankPass},
      {"CustMoneyPwd", &T::CustMoneyPwd},
  }};
};

// Kind of business, of funds and of currency of a funds request.
struct TFundsKind {
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";

  template <class T>
  static constexpr std::array<TMember<T>, 3> Rows{{
      {"BusinType", &T::BusinType},
      {"MoneySty", &T::MoneySty},
      {"MoneyType", &T::MoneyType},
  }};
};

// The linked accounts with both passwords, then the funds kind: what a request that
// moves or shows bank funds starts with.
struct TAccountsAndKind : TLinkedAccountsWithBankPass, TFundsKind {
  template <class T>
  static constexpr auto Rows = Join<T>(TLinkedAccountsWithBankPass::Rows<T>, TFundsKind::Rows<T>);
};

}  // namespace vantrel::request_fields
