#include "protocol/requests_session.h"

#include <array>
#include <cstdint>
#include <optional>

#include "common/money.h"
#include "common/text.h"
#include "net/proxy_tcp_client.h"
#include "protocol/request_fields.h"
#include "protocol/session.h"

namespace vantrel {

using request_fields::AddTradeStamp;
using request_fields::TMember;

namespace {

// Column of a reply field, -1 when the reply lacks it or the record set is closed.
int ColumnOf(const TRecordSet& set, std::string_view name) {
  return set.Active() ? set.FieldIndex(name) : -1;
}

// Calls visit(proRet) for every row whose trimmed OrderCode equals orderCode and whose
// trimmed Param equals paramCode without regard to case; stops when visit returns false.
// Rows of a reply without one of the three fields cannot be read and count for nothing.
template <class Visit>
void ForEachParam(const TRecordSet& set, std::string_view paramCode, std::string_view orderCode,
                  Visit visit) {
  const int orderCol = ColumnOf(set, "OrderCode");
  const int paramCol = ColumnOf(set, "Param");
  const int valueCol = ColumnOf(set, "ProRet");
  if (orderCol < 0 || paramCol < 0 || valueCol < 0) return;
  const std::string_view wantOrder = Trim(orderCode);
  const std::string_view wantParam = Trim(paramCode);
  const int rows = set.RecordCount();
  for (int row = 0; row < rows; ++row) {
    if (Trim(set.CellText(row, orderCol)) != wantOrder) continue;
    if (!EqualsNoCase(Trim(set.CellText(row, paramCol)), wantParam)) continue;
    if (!visit(std::string(Trim(set.CellText(row, valueCol))))) return;
  }
}

constexpr int kLoginCaption = 0;
constexpr int kPasswordCaption = 2;
constexpr int kOrderIDCaption = 6;
constexpr int kCommissionCaption = 10;
constexpr int kWebUrlCaption = 12;

constexpr std::array<TMember<TQuerySysParam>, 3> kSysParamFields{{
    {"CustTradeID", &TQuerySysParam::CustTradeID},
    {"CustMoneyPwd", &TQuerySysParam::CustMoneyPwd},
    {"Memo", &TQuerySysParam::Memo},
}};

constexpr std::array<TMember<TQueryIOCommValue>, 3> kCommissionFields{{
    {"CustTradeID", &TQueryIOCommValue::CustTradeID},
    {"CustMoneyPwd", &TQueryIOCommValue::CustMoneyPwd},
    {"Memo", &TQueryIOCommValue::Memo},
}};

constexpr std::array<TMember<TQueryWebUrl>, 5> kWebUrlFields{{
    {"CustTradeID", &TQueryWebUrl::CustTradeID},
    {"ChangeMoney", &TQueryWebUrl::ChangeMoney},
    {"Sign", &TQueryWebUrl::Sign},
    {"TradeType", &TQueryWebUrl::TradeType},
    {"Memo", &TQueryWebUrl::Memo},
}};

constexpr std::array<TMember<TModifyMoneyPassWord>, 3> kPasswordFields{{
    {"CustTradeID", &TModifyMoneyPassWord::CustTradeID},
    {"CustMoneyPwd", &TModifyMoneyPassWord::CustMoneyPwd},
    {"NCustMoneyPwd", &TModifyMoneyPassWord::NCustMoneyPwd},
}};

constexpr std::array<TMember<TQueryOrderID>, 1> kOrderIDFields{{
    {"OrderID", &TQueryOrderID::OrderID},
}};

}  // namespace

// --- TBankLogin ---

TBankLogin::TBankLogin(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kLoginCaption];
  Quiet = false;
  Session.SessionKey = DefaultSessionKey();
}

std::vector<TBankTransfer::TProperty> TBankLogin::Properties() {
  std::vector<TProperty> props{{"CustTradeID", &Paras.CustTradeID, nullptr},
                               {"CustMoneyPwd", nullptr, nullptr, &Paras.CustMoneyPwd}};
  request_fields::AddHeaderProperties(props, *this);
  return props;
}

bool TBankLogin::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90001";
  layout.Fields = {{"CustTradeID", Paras.CustTradeID}, {"CustMoneyPwd", Paras.CustMoneyPwd}};
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

bool TBankLogin::OpenConnection() {
  // A kept connection may lead to the previous session's server; a login always goes
  // to the address it was given.
  TProxyTCPClient& client = Session.SharedClient;
  if (client.Connected()) client.Disconnect();
  if (!ConnectTo(Paras.Host, Paras.Port, Paras.TimeOut)) return false;
  // From now on every request connects here. A failed connect keeps the old address.
  TLoginInfo& info = Session.LoginInfo;
  info.Host = Paras.Host;
  info.Port = Paras.Port;
  info.CustTradeID = Paras.CustTradeID;
  info.TimeOut = Paras.TimeOut;
  return true;
}

// --- TQuerySysParam ---

TQuerySysParam::TQuerySysParam(TSession& session) : TBankTransfer(session) {
  // No caption: its blocks carry an empty title.
  Caption.clear();
}

std::vector<TBankTransfer::TProperty> TQuerySysParam::Properties() {
  return request_fields::PlainProperties<TQuerySysParam>(*this, kSysParamFields);
}

bool TQuerySysParam::Describe(TRequestLayout& layout) {
  layout.TradeCode = "70002";
  layout.Fields = request_fields::Values<TQuerySysParam>(*this, kSysParamFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

std::string TQuerySysParam::ParamValue(std::string_view paramCode, std::string_view orderCode) {
  std::string found;
  ForEachParam(DataSet, paramCode, orderCode, [&](std::string value) {
    found = std::move(value);
    return false;
  });
  return found;
}

void TQuerySysParam::ParamFlag(std::string_view paramCode, std::string_view orderCode, std::string& value,
                               bool& flag) {
  value.assign(1, '1');  // not = "1": GCC 12 warns falsely (-Wrestrict) on that at -O2
  if (!DataSet.Active() || DataSet.IsEmpty()) return;
  ForEachParam(DataSet, paramCode, orderCode, [&](std::string proRet) {
    value = std::move(proRet);
    return true;
  });
  flag = value == "0";
}

// --- TQueryIOCommValue ---

TQueryIOCommValue::TQueryIOCommValue(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kCommissionCaption];
}

std::vector<TBankTransfer::TProperty> TQueryIOCommValue::Properties() {
  std::vector<TProperty> props;
  request_fields::AddProperties<TQueryIOCommValue>(props, *this, kCommissionFields);
  props.push_back({"Direction", nullptr, &Direction});
  request_fields::AddHeaderProperties(props, *this);
  return props;
}

bool TQueryIOCommValue::Describe(TRequestLayout& layout) {
  layout.TradeCode = "70002";
  layout.Fields = request_fields::Values<TQueryIOCommValue>(*this, kCommissionFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  // The commission depends on the direction: a query without one is never sent.
  if (Direction != 0 && Direction != 1) {
    LastMsg = "转账方向无效：应为 0（出金）或 1（入金），未查询手续费。";
    return false;
  }
  const char direction = Direction == 1 ? '1' : '0';
  layout.PatchHeader = [direction](std::string& header) {
    header[5] = '1';
    header[6] = direction;
  };
  return true;
}

std::string TQueryIOCommValue::CommissionText() {
  const int column = ColumnOf(DataSet, "ProRet");
  if (column < 0 || DataSet.IsEmpty()) return "0";
  const auto fen = DecimalToWhole(DataSet.CellText(0, column));
  return fen ? FenToYuan(*fen) : "0";
}

// --- TQueryWebUrl ---

TQueryWebUrl::TQueryWebUrl(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kWebUrlCaption];
  DecodeMode = 6;
}

std::vector<TBankTransfer::TProperty> TQueryWebUrl::Properties() {
  return request_fields::PlainProperties<TQueryWebUrl>(*this, kWebUrlFields);
}

bool TQueryWebUrl::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90012";
  layout.Fields = request_fields::Values<TQueryWebUrl>(*this, kWebUrlFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TModifyMoneyPassWord ---

TModifyMoneyPassWord::TModifyMoneyPassWord(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kPasswordCaption];
  Quiet = false;
}

std::vector<TBankTransfer::TProperty> TModifyMoneyPassWord::Properties() {
  return request_fields::PlainProperties<TModifyMoneyPassWord>(*this, kPasswordFields);
}

bool TModifyMoneyPassWord::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90003";
  layout.Fields = request_fields::Values<TModifyMoneyPassWord>(*this, kPasswordFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TQueryOrderID ---

TQueryOrderID::TQueryOrderID(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kOrderIDCaption];
}

std::vector<TBankTransfer::TProperty> TQueryOrderID::Properties() {
  return request_fields::PlainProperties<TQueryOrderID>(*this, kOrderIDFields);
}

}  // namespace vantrel
