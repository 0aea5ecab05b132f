#include "protocol/requests_funds.h"

#include <array>

#include "common/clock.h"
#include "protocol/request_fields.h"

namespace vantrel {

using request_fields::TFieldRule;
using request_fields::TMember;

std::span<const TMember<TVantrel>> TVantrel::FieldList() {
  static constexpr std::array<TMember<TVantrel>, 10> fields{{
      {"CustBankAcctNo", &TVantrel::CustBankAcctNo},
      {"CustTradeID", &TVantrel::CustTradeID},
      {"CustBankPass", &TVantrel::CustBankPass},
      {"CustMoneyPwd", &TVantrel::CustMoneyPwd},
      {"BusinType", &TVantrel::BusinType},
      {"MoneySty", &TVantrel::MoneySty},
      {"MoneyType", &TVantrel::MoneyType},
      {"ChangeMoney", &TVantrel::ChangeMoney},
      {"Memo", &TVantrel::Memo},
      {"Direction", &TVantrel::Direction},
  }};
  return fields;
}

std::span<const TMember<TQueryTransferMore>> TQueryTransferMore::FieldList() {
  static constexpr std::array<TMember<TQueryTransferMore>, 5> fields{{
      {"CustBankAcctNo", &TQueryTransferMore::CustBankAcctNo},
      {"CustTradeID", &TQueryTransferMore::CustTradeID},
      {"CustMoneyPwd", &TQueryTransferMore::CustMoneyPwd},
      {"MoneyType", &TQueryTransferMore::MoneyType},
      {"Memo", &TQueryTransferMore::Memo},
  }};
  return fields;
}

std::span<const TMember<TQueryBankMoney>> TQueryBankMoney::FieldList() {
  static constexpr std::array<TMember<TQueryBankMoney>, 8> fields{{
      {"CustBankAcctNo", &TQueryBankMoney::CustBankAcctNo},
      {"CustTradeID", &TQueryBankMoney::CustTradeID},
      {"CustBankPass", &TQueryBankMoney::CustBankPass},
      {"BusinType", &TQueryBankMoney::BusinType},
      {"MoneyType", &TQueryBankMoney::MoneyType},
      {"Memo", &TQueryBankMoney::Memo},
      {"QueryDate", &TQueryBankMoney::QueryDate, TFieldRule::SentAfterStamp},
      {"CustMoneyPwd", &TQueryBankMoney::CustMoneyPwd, TFieldRule::NotSent},
  }};
  return fields;
}

TQueryBankMoney::TQueryBankMoney(TSession& session) : TDescribedRequest(session) {
  QueryDate = FormatYmd(Clock());
}

std::span<const TMember<TQueryCardMoeny>> TQueryCardMoeny::FieldList() {
  static constexpr std::array<TMember<TQueryCardMoeny>, 8> fields{{
      {"CustBankAcctNo", &TQueryCardMoeny::CustBankAcctNo},
      {"CustTradeID", &TQueryCardMoeny::CustTradeID},
      {"CustBankPass", &TQueryCardMoeny::CustBankPass},
      {"CustMoneyPwd", &TQueryCardMoeny::CustMoneyPwd},
      {"BusinType", &TQueryCardMoeny::BusinType},
      {"MoneySty", &TQueryCardMoeny::MoneySty},
      {"MoneyType", &TQueryCardMoeny::MoneyType},
      {"Memo", &TQueryCardMoeny::Memo},
  }};
  return fields;
}

std::span<const TMember<TBuyBalanceRate>> TBuyBalanceRate::FieldList() {
  static constexpr std::array<TMember<TBuyBalanceRate>, 11> fields{{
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
      {"RateKind", &TBuyBalanceRate::RateKind},
  }};
  return fields;
}

std::span<const TMember<TQueryRateMore>> TQueryRateMore::FieldList() {
  static constexpr std::array<TMember<TQueryRateMore>, 4> fields{{
      {"CustBankAcctNo", &TQueryRateMore::CustBankAcctNo},
      {"CustTradeID", &TQueryRateMore::CustTradeID},
      {"CustMoneyPwd", &TQueryRateMore::CustMoneyPwd},
      {"Memo", &TQueryRateMore::Memo},
  }};
  return fields;
}

std::span<const TMember<TQueryMarketMoney>> TQueryMarketMoney::FieldList() {
  static constexpr std::array<TMember<TQueryMarketMoney>, 6> fields{{
      {"CustTradeID", &TQueryMarketMoney::CustTradeID},
      {"CustMoneyPwd", &TQueryMarketMoney::CustMoneyPwd},
      {"BusinType", &TQueryMarketMoney::BusinType},
      {"MoneySty", &TQueryMarketMoney::MoneySty},
      {"MoneyType", &TQueryMarketMoney::MoneyType},
      {"Memo", &TQueryMarketMoney::Memo},
  }};
  return fields;
}

std::span<const TMember<TInMoneyApply>> TInMoneyApply::FieldList() {
  static constexpr std::array<TMember<TInMoneyApply>, 15> fields{{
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
      {"IP", &TInMoneyApply::IP, TFieldRule::SentFixed, ""},
      {"Memo", &TInMoneyApply::Memo},
  }};
  return fields;
}

std::span<const TMember<TInMoneyApplyQuery>> TInMoneyApplyQuery::FieldList() {
  static constexpr std::array<TMember<TInMoneyApplyQuery>, 5> fields{{
      {"CustBankAcctNo", &TInMoneyApplyQuery::CustBankAcctNo},
      {"CustTradeID", &TInMoneyApplyQuery::CustTradeID},
      {"CustMoneyPwd", &TInMoneyApplyQuery::CustMoneyPwd},
      {"MoneyType", &TInMoneyApplyQuery::MoneyType},
      {"Memo", &TInMoneyApplyQuery::Memo},
  }};
  return fields;
}

std::span<const TMember<TQueryVantrelState>> TQueryVantrelState::FieldList() {
  static constexpr std::array<TMember<TQueryVantrelState>, 9> fields{{
      {"CompWaterID", &TQueryVantrelState::CompWaterID},
      {"TradeType", &TQueryVantrelState::TradeType},
      {"CustTradeID", &TQueryVantrelState::CustTradeID},
      {"BusinType", &TQueryVantrelState::BusinType},
      {"MoneySty", &TQueryVantrelState::MoneySty},
      {"MoneyType", &TQueryVantrelState::MoneyType},
      {"ChangeMoney", &TQueryVantrelState::ChangeMoney, TFieldRule::SentFixed, "0"},
      {"Memo", &TQueryVantrelState::Memo, TFieldRule::SentFixed, ""},
      {"CustBankAcctNo", &TQueryVantrelState::CustBankAcctNo, TFieldRule::NotSent},
  }};
  return fields;
}

}  // namespace vantrel
