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
#include "protocol/request_members.h"

namespace vantrel {

// Transfer between bank and market account: Direction 1 = in, 0 = out.
// The caption follows the direction each time it is sent.
class TVantrel : public request_fields::TDescribedRequest<TVantrel, requests::Vantrel>,
                 public request_fields::TAccountsAndKind {
 public:
  static std::span<const request_fields::TMember<TVantrel>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string ChangeMoney;
  std::string Memo;
  std::uint8_t Direction = 0;
};

// Transfer details.
class TQueryTransferMore
    : public request_fields::TDescribedRequest<TQueryTransferMore, requests::QueryTransferMore>,
      public request_fields::TLinkedAccounts {
 public:
  static std::span<const request_fields::TMember<TQueryTransferMore>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string MoneyType = "0";
  std::string Memo;
};

// Bank custody balance on a date; QueryDate is sent after TradeDate and TradeTime.
// CustMoneyPwd is accepted from the form, not sent.
class TQueryBankMoney : public request_fields::TDescribedRequest<TQueryBankMoney, requests::QueryBankMoney>,
                        public request_fields::TLinkedAccountsWithBankPass {
 public:
  static std::span<const request_fields::TMember<TQueryBankMoney>> FieldList();
  explicit TQueryBankMoney(TSession& session);  // QueryDate := today

  std::string BusinType = "0";
  std::string MoneyType = "0";
  std::string Memo;
  std::string QueryDate;  // yyyymmdd
};

// Bank funds balance.
class TQueryCardMoeny : public request_fields::TDescribedRequest<TQueryCardMoeny, requests::QueryCardMoeny>,
                        public request_fields::TAccountsAndKind {
 public:
  static std::span<const request_fields::TMember<TQueryCardMoeny>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string Memo;
};

// Foreign exchange: RateKind 0 = purchase, 1 = settlement.
class TBuyBalanceRate : public request_fields::TDescribedRequest<TBuyBalanceRate, requests::BuyBalanceRate>,
                        public request_fields::TAccountsAndKind {
 public:
  static std::span<const request_fields::TMember<TBuyBalanceRate>> FieldList();
  // Foreign exchange is business "1".
  explicit TBuyBalanceRate(TSession& session) : TDescribedRequest(session) { BusinType = "1"; }

  std::string BaseMoneyType = "1";
  std::string ChangeMoney;
  std::string Memo;
  std::uint8_t RateKind = 0;
};

// Foreign exchange details.
class TQueryRateMore : public request_fields::TDescribedRequest<TQueryRateMore, requests::QueryRateMore>,
                       public request_fields::TLinkedAccounts {
 public:
  static std::span<const request_fields::TMember<TQueryRateMore>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string Memo;
};

// Market funds.
class TQueryMarketMoney
    : public request_fields::TDescribedRequest<TQueryMarketMoney, requests::QueryMarketMoney>,
      public request_fields::TMarketAccount,
      public request_fields::TFundsKind {
 public:
  static std::span<const request_fields::TMember<TQueryMarketMoney>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string Memo;
};

// Deposit registration application. IP is always sent empty.
class TInMoneyApply : public request_fields::TDescribedRequest<TInMoneyApply, requests::InMoneyApply>,
                      public request_fields::TAccountsAndKind {
 public:
  static std::span<const request_fields::TMember<TInMoneyApply>> FieldList();
  using TDescribedRequest::TDescribedRequest;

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
class TInMoneyApplyQuery
    : public request_fields::TDescribedRequest<TInMoneyApplyQuery, requests::InMoneyApplyQuery>,
      public request_fields::TLinkedAccounts {
 public:
  static std::span<const request_fields::TMember<TInMoneyApplyQuery>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string MoneyType = "0";
  std::string Memo;
};

// State of one transfer order; the reply carries BankWaterID and WaterState.
// ChangeMoney is always sent as "0" and Memo empty.
class TQueryVantrelState
    : public request_fields::TDescribedRequest<TQueryVantrelState, requests::QueryVantrelState>,
      public request_fields::TFundsKind {
 public:
  static std::span<const request_fields::TMember<TQueryVantrelState>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CompWaterID;  // the market's serial number of the order
  std::string TradeType;
  std::string CustTradeID;
  std::string ChangeMoney = "0";  // not sent
  std::string Memo;               // not sent
  std::string CustBankAcctNo;     // accepted from the form, not sent
};

}  // namespace vantrel
