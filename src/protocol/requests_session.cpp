#include "protocol/requests_session.h"

#include <array>
#include <cstdint>
#include <optional>

#include "common/money.h"
#include "common/text.h"
#include "net/proxy_tcp_client.h"
#include "protocol/request_fields.h"
#include "protocol/request_members.h"
#include "protocol/session.h"

namespace vantrel {

using request_fields::Join;
using request_fields::TMarketAccount;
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
  // The columns are looked up by name once per call, so the reply may order its fields freely.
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
    // The visitor gets its own trimmed copy of the value, which it may move from.
    if (!visit(std::string(Trim(set.CellText(row, valueCol))))) return;
  }
}

}  // namespace

// --- TBankLogin ---

TBankLogin::TBankLogin(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(
      {{{"CustTradeID", &Paras.CustTradeID}}, {{"CustMoneyPwd", nullptr, nullptr, &Paras.CustMoneyPwd}}});
  Session.SessionKey = DefaultSessionKey();
}

bool TBankLogin::OpenConnection() {
  // A kept connection may lead to the previous session's server; a login always goes
  // to the address it was given.
  TProxyTCPClient& client = Session.SharedClient;
  if (client.Connected()) client.Disconnect();
  // On failure the earlier connection is already closed, although LoginInfo still holds its
  // address.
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

constexpr auto kQuerySysParamFields =
    Join<TQuerySysParam>(TMarketAccount::Rows<TQuerySysParam>,
                         std::array<TMember<TQuerySysParam>, 1>{{{"Memo", &TQuerySysParam::Memo}}});
std::span<const TMember<TQuerySysParam>> TQuerySysParam::FieldList() { return kQuerySysParamFields; }

// Returns the first matching row's value. An empty result can mean no match, no readable reply or
// an empty value; the caller cannot tell these apart.
std::string TQuerySysParam::ParamValue(std::string_view paramCode, std::string_view orderCode) {
  std::string found;
  ForEachParam(DataSet, paramCode, orderCode, [&](std::string value) {
    found = std::move(value);
    return false;
  });
  return found;
}

// Unlike ParamValue, the last matching row wins: rows "0" then "1" give value "1" and flag false,
// where ParamValue returns "0". Without a match in a filled reply, value stays "1" and flag
// becomes false. With a closed or empty reply, value is "1" but flag is not written, so the caller
// must set it beforehand.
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

bool TQuerySysParam::NeedsBankPassword(std::string_view operation, std::string_view bankId) {
  return ParamValue("PASSWORD", bankId).find(operation) != std::string::npos;
}

// --- TQueryIOCommValue ---

constexpr auto kQueryIOCommValueFields = Join<TQueryIOCommValue>(
    TMarketAccount::Rows<TQueryIOCommValue>, std::array<TMember<TQueryIOCommValue>, 2>{{
                                                 {"Memo", &TQueryIOCommValue::Memo},
                                                 {"Direction", &TQueryIOCommValue::Direction},
                                             }});
std::span<const TMember<TQueryIOCommValue>> TQueryIOCommValue::FieldList() { return kQueryIOCommValueFields; }

bool TQueryIOCommValue::Describe(TRequestLayout& layout) {
  // The commission depends on the direction: a query without one is never sent.
  if (Direction != 0 && Direction != 1) {
    LastMsg = std::string(ClassDescriptor.BadSelector);
    return false;
  }
  if (!TBankTransfer::Describe(layout)) return false;
  const char direction = Direction == 1 ? '1' : '0';
  layout.PatchHeader = [direction](std::string& header) {
    header[5] = '1';
    header[6] = direction;
  };
  return true;
}

// Reads ProRet from the first row only and converts fen to yuan. A missing column, no rows, or
// text that DecimalToWhole gives no value for all yield "0", so "0" does not prove that the
// commission is zero.
std::string TQueryIOCommValue::CommissionText() {
  const int column = ColumnOf(DataSet, "ProRet");
  if (column < 0 || DataSet.IsEmpty()) return "0";
  const auto fen = DecimalToWhole(DataSet.CellText(0, column));
  return fen ? FenToYuan(*fen) : "0";
}

// --- TQueryWebUrl ---

constexpr std::array<TMember<TQueryWebUrl>, 5> kQueryWebUrlFields{{
    {"CustTradeID", &TQueryWebUrl::CustTradeID},
    {"ChangeMoney", &TQueryWebUrl::ChangeMoney},
    {"Sign", &TQueryWebUrl::Sign},
    {"TradeType", &TQueryWebUrl::TradeType},
    {"Memo", &TQueryWebUrl::Memo},
}};
std::span<const TMember<TQueryWebUrl>> TQueryWebUrl::FieldList() { return kQueryWebUrlFields; }

// --- TModifyMoneyPassWord ---

constexpr auto kModifyMoneyPassWordFields = Join<TModifyMoneyPassWord>(
    TMarketAccount::Rows<TModifyMoneyPassWord>,
    std::array<TMember<TModifyMoneyPassWord>, 1>{{{"NCustMoneyPwd", &TModifyMoneyPassWord::NCustMoneyPwd}}});
std::span<const TMember<TModifyMoneyPassWord>> TModifyMoneyPassWord::FieldList() {
  return kModifyMoneyPassWordFields;
}

// --- TQueryOrderID ---

constexpr std::array<TMember<TQueryOrderID>, 1> kQueryOrderIDFields{{
    {"OrderID", &TQueryOrderID::OrderID, request_fields::TFieldRule::NotSent},
}};
std::span<const TMember<TQueryOrderID>> TQueryOrderID::FieldList() { return kQueryOrderIDFields; }

}  // namespace vantrel
