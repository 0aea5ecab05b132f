#include "protocol/requests_funds.h"

#include <array>

#include "common/clock.h"
#include "protocol/request_fields.h"

namespace vantrel {

using request_fields::AddTradeStamp;
using request_fields::TMember;

namespace {

constexpr int kTransferMoreCaption = 1;
constexpr int kTransferInCaption = 3;
constexpr int kTransferOutCaption = 4;
constexpr int kBankMoneyCaption = 5;
constexpr int kCardMoneyCaption = 7;
constexpr int kRateCaption = 8;
constexpr int kRateMoreCaption = 9;
constexpr int kMarketMoneyCaption = 11;
constexpr int kApplyCaption = 13;
constexpr int kApplyQueryCaption = 14;
constexpr int kStateCaption = 15;

constexpr std::array<TMember<TVantrel>, 9> kVantrelFields{{
    {"CustBankAcctNo", &TVantrel::CustBankAcctNo},
    {"CustTradeID", &TVantrel::CustTradeID},
    {"CustBankPass", &TVantrel::CustBankPass},
    {"CustMoneyPwd", &TVantrel::CustMoneyPwd},
    {"BusinType", &TVantrel::BusinType},
    {"MoneySty", &TVantrel::MoneySty},
    {"MoneyType", &TVantrel::MoneyType},
    {"ChangeMoney", &TVantrel::ChangeMoney},
    {"Memo", &TVantrel::Memo},
}};

constexpr std::array<TMember<TQueryTransferMore>, 5> kTransferMoreFields{{
    {"CustBankAcctNo", &TQueryTransferMore::CustBankAcctNo},
    {"CustTradeID", &TQueryTransferMore::CustTradeID},
    {"CustMoneyPwd", &TQueryTransferMore::CustMoneyPwd},
    {"MoneyType", &TQueryTransferMore::MoneyType},
    {"Memo", &TQueryTransferMore::Memo},
}};

constexpr std::array<TMember<TQueryBankMoney>, 6> kBankMoneyFields{{
    {"CustBankAcctNo", &TQueryBankMoney::CustBankAcctNo},
    {"CustTradeID", &TQueryBankMoney::CustTradeID},
    {"CustBankPass", &TQueryBankMoney::CustBankPass},
    {"BusinType", &TQueryBankMoney::BusinType},
    {"MoneyType", &TQueryBankMoney::MoneyType},
    {"Memo", &TQueryBankMoney::Memo},
}};
// Properties that are not in the body's leading run.
constexpr std::array<TMember<TQueryBankMoney>, 2> kBankMoneyExtra{{
    {"QueryDate", &TQueryBankMoney::QueryDate},
    {"CustMoneyPwd", &TQueryBankMoney::CustMoneyPwd},
}};

constexpr std::array<TMember<TQueryCardMoeny>, 8> kCardMoneyFields{{
    {"CustBankAcctNo", &TQueryCardMoeny::CustBankAcctNo},
    {"CustTradeID", &TQueryCardMoeny::CustTradeID},
    {"CustBankPass", &TQueryCardMoeny::CustBankPass},
    {"CustMoneyPwd", &TQueryCardMoeny::CustMoneyPwd},
    {"BusinType", &TQueryCardMoeny::BusinType},
    {"MoneySty", &TQueryCardMoeny::MoneySty},
    {"MoneyType", &TQueryCardMoeny::MoneyType},
    {"Memo", &TQueryCardMoeny::Memo},
}};

constexpr std::array<TMember<TBuyBalanceRate>, 10> kRateFields{{
    {"CustBankAcctNo", &TBuyBalanceRate::CustBankAcctNo},
    {"CustTradeID", &TBuyBalanceRate::CustTradeID},
    {"CustBankPass", &TBuyBalanceRate::CustBankPass},
    {"CustMoneyPwd", &TBuyBalanceRate::CustMoneyPwd},
    {"BusinType", &TBuyBalanceRate::BusinType},
    {"MoneySty", &TBuyBalanceRate::MoneySty},
    {"BaseMoneyType", &TBuyBalanceRate::BaseMoneyType},
    {"ChangeMoney", &TBuyBalanceRate::ChangeMoney},
    {"MoneyType", &TBuyBalanceRate::MoneyType},
    {"Memo", &TBuyBalanceRate::Memo},
}};

constexpr std::array<TMember<TQueryRateMore>, 4> kRateMoreFields{{
    {"CustBankAcctNo", &TQueryRateMore::CustBankAcctNo},
    {"CustTradeID", &TQueryRateMore::CustTradeID},
    {"CustMoneyPwd", &TQueryRateMore::CustMoneyPwd},
    {"Memo", &TQueryRateMore::Memo},
}};

constexpr std::array<TMember<TQueryMarketMoney>, 6> kMarketMoneyFields{{
    {"CustTradeID", &TQueryMarketMoney::CustTradeID},
    {"CustMoneyPwd", &TQueryMarketMoney::CustMoneyPwd},
    {"BusinType", &TQueryMarketMoney::BusinType},
    {"MoneySty", &TQueryMarketMoney::MoneySty},
    {"MoneyType", &TQueryMarketMoney::MoneyType},
    {"Memo", &TQueryMarketMoney::Memo},
}};

constexpr std::array<TMember<TInMoneyApply>, 15> kApplyFields{{
    {"CustBankAcctNo", &TInMoneyApply::CustBankAcctNo},
    {"CustTradeID", &TInMoneyApply::CustTradeID},
    {"CustBankPass", &TInMoneyApply::CustBankPass},
    {"CustMoneyPwd", &TInMoneyApply::CustMoneyPwd},
    {"BusinType", &TInMoneyApply::BusinType},
    {"MoneySty", &TInMoneyApply::MoneySty},
    {"MoneyType", &TInMoneyApply::MoneyType},
    {"ChangeMoney", &TInMoneyApply::ChangeMoney},
    {"InOutStart", &TInMoneyApply::InOutStart},
    {"RelName", &TInMoneyApply::RelName},
    {"RelDate", &TInMoneyApply::RelDate},
    {"RelBankName", &TInMoneyApply::RelBankName},
    {"RelAccount", &TInMoneyApply::RelAccount},
    {"IP", &TInMoneyApply::IP},
    {"Memo", &TInMoneyApply::Memo},
}};

constexpr std::array<TMember<TInMoneyApplyQuery>, 5> kApplyQueryFields{{
    {"CustBankAcctNo", &TInMoneyApplyQuery::CustBankAcctNo},
    {"CustTradeID", &TInMoneyApplyQuery::CustTradeID},
    {"CustMoneyPwd", &TInMoneyApplyQuery::CustMoneyPwd},
    {"MoneyType", &TInMoneyApplyQuery::MoneyType},
    {"Memo", &TInMoneyApplyQuery::Memo},
}};

constexpr std::array<TMember<TQueryVantrelState>, 8> kStateFields{{
    {"CompWaterID", &TQueryVantrelState::CompWaterID},
    {"TradeType", &TQueryVantrelState::TradeType},
    {"CustTradeID", &TQueryVantrelState::CustTradeID},
    {"BusinType", &TQueryVantrelState::BusinType},
    {"MoneySty", &TQueryVantrelState::MoneySty},
    {"MoneyType", &TQueryVantrelState::MoneyType},
    {"ChangeMoney", &TQueryVantrelState::ChangeMoney},
    {"Memo", &TQueryVantrelState::Memo},
}};
constexpr std::array<TMember<TQueryVantrelState>, 1> kStateExtra{{
    {"CustBankAcctNo", &TQueryVantrelState::CustBankAcctNo},
}};

}  // namespace

// --- TVantrel ---

// Direction starts at 0 (out); Describe sets the caption again for the direction sent.
TVantrel::TVantrel(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kTransferOutCaption];
  Quiet = false;
}

std::vector<TBankTransfer::TProperty> TVantrel::Properties() {
  std::vector<TProperty> props;
  request_fields::AddProperties<TVantrel>(props, *this, kVantrelFields);
  props.push_back({"Direction", nullptr, &Direction});
  request_fields::AddHeaderProperties(props, *this);
  return props;
}

bool TVantrel::Describe(TRequestLayout& layout) {
  layout.Fields = request_fields::Values<TVantrel>(*this, kVantrelFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  if (Direction == 1) {
    layout.TradeCode = "90004";
    Caption = Paras.Items[kTransferInCaption];
  } else if (Direction == 0) {
    layout.TradeCode = "90005";
    Caption = Paras.Items[kTransferOutCaption];
  } else {
    LastMsg = "转账方向无效：应为 0（出金）或 1（入金）。" + std::string(NothingSentNote());
    return false;
  }
  return true;
}

// --- TQueryTransferMore ---

TQueryTransferMore::TQueryTransferMore(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kTransferMoreCaption];
  DecodeMode = 1;
}

std::vector<TBankTransfer::TProperty> TQueryTransferMore::Properties() {
  return request_fields::PlainProperties<TQueryTransferMore>(*this, kTransferMoreFields);
}

bool TQueryTransferMore::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90002";
  layout.Fields = request_fields::Values<TQueryTransferMore>(*this, kTransferMoreFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TQueryBankMoney ---

TQueryBankMoney::TQueryBankMoney(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kBankMoneyCaption];
  DecodeMode = 2;
  QueryDate = FormatYmd(Clock());
}

std::vector<TBankTransfer::TProperty> TQueryBankMoney::Properties() {
  std::vector<TProperty> props;
  request_fields::AddProperties<TQueryBankMoney>(props, *this, kBankMoneyFields);
  request_fields::AddProperties<TQueryBankMoney>(props, *this, kBankMoneyExtra);
  request_fields::AddHeaderProperties(props, *this);
  return props;
}

bool TQueryBankMoney::Describe(TRequestLayout& layout) {
  layout.TradeCode = "50015";
  layout.Fields = request_fields::Values<TQueryBankMoney>(*this, kBankMoneyFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  layout.Fields.emplace_back("QueryDate", QueryDate);
  return true;
}

// --- TQueryCardMoeny ---

TQueryCardMoeny::TQueryCardMoeny(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kCardMoneyCaption];
  DecodeMode = 3;
}

std::vector<TBankTransfer::TProperty> TQueryCardMoeny::Properties() {
  return request_fields::PlainProperties<TQueryCardMoeny>(*this, kCardMoneyFields);
}

bool TQueryCardMoeny::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90006";
  layout.Fields = request_fields::Values<TQueryCardMoeny>(*this, kCardMoneyFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TBuyBalanceRate ---

TBuyBalanceRate::TBuyBalanceRate(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kRateCaption];
  Quiet = false;
}

std::vector<TBankTransfer::TProperty> TBuyBalanceRate::Properties() {
  std::vector<TProperty> props;
  request_fields::AddProperties<TBuyBalanceRate>(props, *this, kRateFields);
  props.push_back({"RateKind", nullptr, &RateKind});
  request_fields::AddHeaderProperties(props, *this);
  return props;
}

bool TBuyBalanceRate::Describe(TRequestLayout& layout) {
  layout.Fields = request_fields::Values<TBuyBalanceRate>(*this, kRateFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  if (RateKind == 0) {
    layout.TradeCode = "90008";
  } else if (RateKind == 1) {
    layout.TradeCode = "90009";
  } else {
    LastMsg = "购结汇类型无效：应为 0（购汇）或 1（结汇）。" + std::string(NothingSentNote());
    return false;
  }
  return true;
}

// --- TQueryRateMore ---

TQueryRateMore::TQueryRateMore(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kRateMoreCaption];
  DecodeMode = 4;
}

std::vector<TBankTransfer::TProperty> TQueryRateMore::Properties() {
  return request_fields::PlainProperties<TQueryRateMore>(*this, kRateMoreFields);
}

bool TQueryRateMore::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90010";
  layout.Fields = request_fields::Values<TQueryRateMore>(*this, kRateMoreFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TQueryMarketMoney ---

TQueryMarketMoney::TQueryMarketMoney(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kMarketMoneyCaption];
  DecodeMode = 5;
}

std::vector<TBankTransfer::TProperty> TQueryMarketMoney::Properties() {
  return request_fields::PlainProperties<TQueryMarketMoney>(*this, kMarketMoneyFields);
}

bool TQueryMarketMoney::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90011";
  layout.Fields = request_fields::Values<TQueryMarketMoney>(*this, kMarketMoneyFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TInMoneyApply ---

TInMoneyApply::TInMoneyApply(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kApplyCaption];
  Quiet = false;
}

std::vector<TBankTransfer::TProperty> TInMoneyApply::Properties() {
  return request_fields::PlainProperties<TInMoneyApply>(*this, kApplyFields);
}

bool TInMoneyApply::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90013";
  layout.Fields = request_fields::Values<TInMoneyApply>(*this, kApplyFields);
  request_fields::Force(layout.Fields, "IP", "");
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TInMoneyApplyQuery ---

TInMoneyApplyQuery::TInMoneyApplyQuery(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kApplyQueryCaption];
  DecodeMode = 7;
}

std::vector<TBankTransfer::TProperty> TInMoneyApplyQuery::Properties() {
  return request_fields::PlainProperties<TInMoneyApplyQuery>(*this, kApplyQueryFields);
}

bool TInMoneyApplyQuery::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90014";
  layout.Fields = request_fields::Values<TInMoneyApplyQuery>(*this, kApplyQueryFields);
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

// --- TQueryVantrelState ---

TQueryVantrelState::TQueryVantrelState(TSession& session) : TBankTransfer(session) {
  Caption = Paras.Items[kStateCaption];
}

std::vector<TBankTransfer::TProperty> TQueryVantrelState::Properties() {
  std::vector<TProperty> props;
  request_fields::AddProperties<TQueryVantrelState>(props, *this, kStateFields);
  request_fields::AddProperties<TQueryVantrelState>(props, *this, kStateExtra);
  request_fields::AddHeaderProperties(props, *this);
  return props;
}

bool TQueryVantrelState::Describe(TRequestLayout& layout) {
  layout.TradeCode = "90015";
  layout.Fields = request_fields::Values<TQueryVantrelState>(*this, kStateFields);
  request_fields::Force(layout.Fields, "ChangeMoney", "0");
  request_fields::Force(layout.Fields, "Memo", "");
  AddTradeStamp(layout.Fields, TradeDateNow(), TradeTimeNow());
  return true;
}

}  // namespace vantrel
