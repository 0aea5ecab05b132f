#pragma once

// Requests that move money between bank and market account, buy and settle foreign
// currency, file deposit applications, and query balances, details and order states.
// Amounts (ChangeMoney) are whole fen as decimal text.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/bank_transfer.h"
#include "protocol/request_descriptor.h"
#include "protocol/request_fields.h"

namespace vantrel {

// Transfer between bank and market account: Direction 1 = in, 0 = out.
// The caption follows the direction each time it is sent.
class TVantrel : public request_fields::TDescribedRequest<TVantrel> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::Vantrel;
  static std::span<const request_fields::TMember<TVantrel>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  TSecret CustMoneyPwd;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string ChangeMoney;
  std::string Memo;
  std::uint8_t Direction = 0;
};

// Transfer details.
class TQueryTransferMore : public request_fields::TDescribedRequest<TQueryTransferMore> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::QueryTransferMore;
  static std::span<const request_fields::TMember<TQueryTransferMore>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string MoneyType = "0";
  std::string Memo;
};

// Bank custody balance on a date; QueryDate is sent after TradeDate and TradeTime.
class TQueryBankMoney : public request_fields::TDescribedRequest<TQueryBankMoney> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::QueryBankMoney;
  static std::span<const request_fields::TMember<TQueryBankMoney>> FieldList();
  explicit TQueryBankMoney(TSession& session);  // QueryDate := today
  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  std::string BusinType = "0";
  std::string MoneyType = "0";
  std::string Memo;
  std::string QueryDate;  // yyyymmdd
  TSecret CustMoneyPwd;   // accepted from the form, not sent
};

// Bank funds balance.
class TQueryCardMoeny : public request_fields::TDescribedRequest<TQueryCardMoeny> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::QueryCardMoeny;
  static std::span<const request_fields::TMember<TQueryCardMoeny>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  TSecret CustMoneyPwd;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string Memo;
};

// Foreign exchange: RateKind 0 = purchase, 1 = settlement.
class TBuyBalanceRate : public request_fields::TDescribedRequest<TBuyBalanceRate> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::BuyBalanceRate;
  static std::span<const request_fields::TMember<TBuyBalanceRate>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  TSecret CustMoneyPwd;
  std::string BusinType = "1";
  std::string MoneySty = "0";
  std::string BaseMoneyType = "1";
  std::string ChangeMoney;
  std::string MoneyType = "0";
  std::string Memo;
  std::uint8_t RateKind = 0;
};

// Foreign exchange details.
class TQueryRateMore : public request_fields::TDescribedRequest<TQueryRateMore> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::QueryRateMore;
  static std::span<const request_fields::TMember<TQueryRateMore>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string Memo;
};

// Market funds.
class TQueryMarketMoney : public request_fields::TDescribedRequest<TQueryMarketMoney> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::QueryMarketMoney;
  static std::span<const request_fields::TMember<TQueryMarketMoney>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string Memo;
};

// Deposit registration application. IP is always sent empty.
class TInMoneyApply : public request_fields::TDescribedRequest<TInMoneyApply> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::InMoneyApply;
  static std::span<const request_fields::TMember<TInMoneyApply>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  TSecret CustMoneyPwd;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string ChangeMoney;
  std::string InOutStart;   // kind of deposit
  std::string RelName;      // remitter
  std::string RelDate;      // remittance date yyyymmdd
  std::string RelBankName;  // remitting bank
  std::string RelAccount;   // remitting account
  std::string IP;           // not sent
  std::string Memo;
};

// Deposit applications.
class TInMoneyApplyQuery : public request_fields::TDescribedRequest<TInMoneyApplyQuery> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::InMoneyApplyQuery;
  static std::span<const request_fields::TMember<TInMoneyApplyQuery>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string MoneyType = "0";
  std::string Memo;
};

// State of one transfer order; the reply carries BankWaterID and WaterState.
// ChangeMoney is always sent as "0" and Memo empty.
class TQueryVantrelState : public request_fields::TDescribedRequest<TQueryVantrelState> {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::QueryVantrelState;
  static std::span<const request_fields::TMember<TQueryVantrelState>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CompWaterID;  // the market's serial number of the order
  std::string TradeType;
  std::string CustTradeID;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string ChangeMoney = "0";  // not sent
  std::string Memo;               // not sent
  std::string CustBankAcctNo;     // accepted from the form, not sent
};

}  // namespace vantrel
