#pragma once

// Requests that open the session and set up the funds form: the login, the system
// parameters with their two look-ups, the commission of an amount, the online-bank
// address, the change of funds password, and the order number object (never sent).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/bank_transfer.h"
#include "protocol/request_descriptor.h"
#include "protocol/request_fields.h"
#include "protocol/request_members.h"

namespace vantrel {

// Login. Its body comes from Paras (CustTradeID, CustMoneyPwd).
// Execute always opens a fresh connection to Paras' Host and Port and, once connected,
// makes that the session's address (LoginInfo).
class TBankLogin : public TBankTransfer {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = requests::BankLogin;
  explicit TBankLogin(TSession& session);  // also puts the default scrambler key in force
                                           // Its CustTradeID and CustMoneyPwd are Paras' values.

 protected:
  bool OpenConnection() override;
};

// System parameters, with SubCode "0". The reply rows carry
// OrderCode (a bank code), Param (a parameter code) and ProRet (its value).
class TQuerySysParam : public request_fields::TDescribedRequest<TQuerySysParam, requests::QuerySysParam>,
                       public request_fields::TMarketAccount {
 public:
  static std::span<const request_fields::TMember<TQuerySysParam>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  // ProRet of the first row whose OrderCode equals orderCode and whose Param equals
  // paramCode (case ignored), all trimmed; empty when there is none.
  std::string ParamValue(std::string_view paramCode, std::string_view orderCode);
  // value := "1", then the ProRet of every matching row in turn (the last one wins);
  // flag := value == "0". With no rows (or a closed record set) value is "1" and the
  // flag is left as it was.
  void ParamFlag(std::string_view paramCode, std::string_view orderCode, std::string& value, bool& flag);
  // Whether the bank asks its bank password for the operation of that system parameter:
  // its "PASSWORD" entry lists the operation.
  bool NeedsBankPassword(std::string_view operation, std::string_view bankId);

  std::string Memo;
};

// Commission of a transfer, the system parameters' trade with header bytes 5-6 "1" and the
// direction ("0" out of the market account, "1" into it). Any other Direction is
// refused before sending.
class TQueryIOCommValue
    : public request_fields::TDescribedRequest<TQueryIOCommValue, requests::QueryIOCommValue>,
      public request_fields::TMarketAccount {
 public:
  static std::span<const request_fields::TMember<TQueryIOCommValue>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  // The first row's ProRet (fen) as yuan with two decimals; "0" when there is no row
  // or ProRet is not a number.
  std::string CommissionText();

  std::string Memo = "0";  // the amount in fen
  std::uint8_t Direction = 0;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

// Address of the online-bank page for a transfer; the reply's URL.
class TQueryWebUrl : public request_fields::TDescribedRequest<TQueryWebUrl, requests::QueryWebUrl> {
 public:
  static std::span<const request_fields::TMember<TQueryWebUrl>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string CustTradeID;
  std::string ChangeMoney;
  std::string Sign;
  std::string TradeType;
  std::string Memo;
};

// Change of funds password.
class TModifyMoneyPassWord
    : public request_fields::TDescribedRequest<TModifyMoneyPassWord, requests::ModifyMoneyPassWord>,
      public request_fields::TMarketAccount {
 public:
  static std::span<const request_fields::TMember<TModifyMoneyPassWord>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  // CustMoneyPwd is the old password.
  TSecret NCustMoneyPwd;  // the new password
};

// Holder of an order number with its own caption; it has no trade code, and Execute
// sends nothing and returns false.
class TQueryOrderID : public request_fields::TDescribedRequest<TQueryOrderID, requests::QueryOrderID> {
 public:
  static std::span<const request_fields::TMember<TQueryOrderID>> FieldList();
  using TDescribedRequest::TDescribedRequest;

  std::string OrderID;
};

}  // namespace vantrel
