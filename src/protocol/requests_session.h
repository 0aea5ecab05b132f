#pragma once

// Requests that open the session and set up the funds form: the login, the system
// parameters with their two look-ups, the commission of an amount, the online-bank
// address, the change of funds password, and the order number object (never sent).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/bank_transfer.h"

namespace vantrel {

// Login, trade code 90001. Its body comes from Paras (CustTradeID, CustMoneyPwd).
// Execute always opens a fresh connection to Paras' Host and Port and, once connected,
// makes that the session's address (LoginInfo).
class TBankLogin : public TBankTransfer {
 public:
  explicit TBankLogin(TSession& session);  // also puts the default scrambler key in force
  // CustTradeID and CustMoneyPwd are Paras' values.
  std::vector<TProperty> Properties() override;

 protected:
  bool Describe(TRequestLayout& layout) override;
  bool OpenConnection() override;
};

// System parameters, trade code 70002 with SubCode "0". The reply rows carry
// OrderCode (a bank code), Param (a parameter code) and ProRet (its value).
class TQuerySysParam : public TBankTransfer {
 public:
  explicit TQuerySysParam(TSession& session);
  std::vector<TProperty> Properties() override;

  // ProRet of the first row whose OrderCode equals orderCode and whose Param equals
  // paramCode (case ignored), all trimmed; empty when there is none.
  std::string ParamValue(std::string_view paramCode, std::string_view orderCode);
  // value := "1", then the ProRet of every matching row in turn (the last one wins);
  // flag := value == "0". With no rows (or a closed record set) value is "1" and the
  // flag is left as it was.
  void ParamFlag(std::string_view paramCode, std::string_view orderCode, std::string& value, bool& flag);

  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Commission of a transfer, trade code 70002 with header bytes 5-6 "1" and the
// direction ("0" out of the market account, "1" into it). Any other Direction is
// refused before sending.
class TQueryIOCommValue : public TBankTransfer {
 public:
  explicit TQueryIOCommValue(TSession& session);
  std::vector<TProperty> Properties() override;

  // The first row's ProRet (fen) as yuan with two decimals; "0" when there is no row
  // or ProRet is not a number.
  std::string CommissionText();

  std::string CustTradeID;
  TSecret CustMoneyPwd;
  std::string Memo = "0";  // the amount in fen
  std::uint8_t Direction = 0;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Address of the online-bank page for a transfer, trade code 90012; the reply's URL.
class TQueryWebUrl : public TBankTransfer {
 public:
  explicit TQueryWebUrl(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustTradeID;
  std::string ChangeMoney;
  std::string Sign;
  std::string TradeType;
  std::string Memo;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Change of funds password, trade code 90003.
class TModifyMoneyPassWord : public TBankTransfer {
 public:
  explicit TModifyMoneyPassWord(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string CustTradeID;
  TSecret CustMoneyPwd;   // the old password
  TSecret NCustMoneyPwd;  // the new password

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Holder of an order number with its own caption; it has no trade code, and Execute
// sends nothing and returns false.
class TQueryOrderID : public TBankTransfer {
 public:
  explicit TQueryOrderID(TSession& session);
  std::vector<TProperty> Properties() override;

  std::string OrderID;
};

}  // namespace vantrel
