#pragma once

// Requests that move money between bank and market account, buy and settle foreign
// currency, file deposit applications, and query balances, details and order states.
// Amounts (ChangeMoney) are whole fen as decimal text.

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/bank_transfer.h"

namespace vantrel {

// Transfer between bank and market account: Direction 1 = in (90004), 0 = out (90005).
// The caption follows the direction each time it is sent.
class TVantrel : public TBankTransfer {
 public:
  explicit TVantrel(TSession& session);
  std::vector<TProperty> Properties() override;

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

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Transfer details, 90002.
class TQueryTransferMore : public TBankTransfer {
 public:
  explicit TQueryTransferMore(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string MoneyType = "0";
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Bank custody balance on a date, 50015; QueryDate is sent after TradeDate and TradeTime.
class TQueryBankMoney : public TBankTransfer {
 public:
  explicit TQueryBankMoney(TSession& session);  // QueryDate := today
  std::vector<TProperty> Properties() override;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  std::string BusinType = "0";
  std::string MoneyType = "0";
  std::string Memo;
  std::string QueryDate;  // yyyymmdd
  TSecret CustMoneyPwd;   // accepted from the form, not sent

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Bank funds balance, 90006.
class TQueryCardMoeny : public TBankTransfer {
 public:
  explicit TQueryCardMoeny(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustBankPass;
  TSecret CustMoneyPwd;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Foreign exchange: RateKind 0 = purchase (90008), 1 = settlement (90009).
class TBuyBalanceRate : public TBankTransfer {
 public:
  explicit TBuyBalanceRate(TSession& session);
  std::vector<TProperty> Properties() override;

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

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Foreign exchange details, 90010.
class TQueryRateMore : public TBankTransfer {
 public:
  explicit TQueryRateMore(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Market funds, 90011.
class TQueryMarketMoney : public TBankTransfer {
 public:
  explicit TQueryMarketMoney(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Deposit registration application, 90013. IP is always sent empty.
class TInMoneyApply : public TBankTransfer {
 public:
  explicit TInMoneyApply(TSession& session);
  std::vector<TProperty> Properties() override;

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

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Deposit applications, 90014.
class TInMoneyApplyQuery : public TBankTransfer {
 public:
  explicit TInMoneyApplyQuery(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustBankAcctNo;
  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string MoneyType = "0";
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// State of one transfer order, 90015; the reply carries BankWaterID and WaterState.
// ChangeMoney is always sent as "0" and Memo empty.
class TQueryVantrelState : public TBankTransfer {
 public:
  explicit TQueryVantrelState(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CompWaterID;  // the market's serial number of the order
  std::string TradeType;
  std::string CustTradeID;
  std::string BusinType = "0";
  std::string MoneySty = "0";
  std::string MoneyType = "0";
  std::string ChangeMoney = "0";  // not sent
  std::string Memo;               // not sent
  std::string CustBankAcctNo;     // accepted from the form, not sent

 protected:
  bool Describe(TRequestLayout& layout) override;
};

}  // namespace vantrel
