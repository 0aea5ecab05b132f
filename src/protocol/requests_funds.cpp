#include "protocol/requests_funds.h"

#include <array>

#include "common/clock.h"
#include "protocol/request_fields.h"

namespace vantrel {

using request_fields::TFieldRule;
using request_fields::TMember;

constexpr std::array<TMember<TVantrel>, 10> kVantrelFields{{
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
std::span<const TMember<TVantrel>> TVantrel::FieldList() { return kVantrelFields; }

constexpr std::array<TMember<TQueryTransferMore>, 5> kQueryTransferMoreFields{{
    {"CustBankAcctNo", &TQueryTransferMore::CustBankAcctNo},
    {"CustTradeID", &TQueryTransferMore::CustTradeID},
    {"CustMoneyPwd", &TQueryTransferMore::CustMoneyPwd},
    {"MoneyType", &TQueryTransferMore::MoneyType},
    {"Memo", &TQueryTransferMore::Memo},
}};
std::span<const TMember<TQueryTransferMore>> TQueryTransferMore::FieldList() {
  return kQueryTransferMoreFields;
}

constexpr std::array<TMember<TQueryBankMoney>, 8> kQueryBankMoneyFields{{
    {"CustBankAcctNo", &TQueryBankMoney::CustBankAcctNo},
    {"CustTradeID", &TQueryBankMoney::CustTradeID},
    {"CustBankPass", &TQueryBankMoney::CustBankPass},
    {"BusinType", &TQueryBankMoney::BusinType},
    {"MoneyType", &TQueryBankMoney::MoneyType},
    {"Memo", &TQueryBankMoney::Memo},
    {"QueryDate", &TQueryBankMoney::QueryDate, TFieldRule::SentAfterStamp},
    {"CustMoneyPwd", &TQueryBankMoney::CustMoneyPwd, TFieldRule::NotSent},
}};
std::span<const TMember<TQueryBankMoney>> TQueryBankMoney::FieldList() { return kQueryBankMoneyFields; }

TQueryBankMoney::TQueryBankMoney(TSession& session) : TDescribedRequest(session) {
  QueryDate = FormatYmd(Clock());
}

constexpr std::array<TMember<TQueryCardMoeny>, 8> kQueryCardMoenyFields{{
    {"CustBankAcctNo", &TQueryCardMoeny::CustBankAcctNo},
    {"CustTradeID", &TQueryCardMoeny::CustTradeID},
    {"CustBankPass", &TQueryCardMoeny::CustBankPass},
    {"CustMoneyPwd", &TQueryCardMoeny::CustMoneyPwd},
    {"BusinType", &TQueryCardMoeny::BusinType},
    {"MoneySty", &TQueryCardMoeny::MoneySty},
    {"MoneyType", &TQueryCardMoeny::MoneyType},
    {"Memo", &TQueryCardMoeny::Memo},
}};
std::span<const TMember<TQueryCardMoeny>> TQueryCardMoeny::FieldList() { return kQueryCardMoenyFields; }

constexpr std::array<TMember<TBuyBalanceRate>, 11> kBuyBalanceRateFields{{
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
std::span<const TMember<TBuyBalanceRate>> TBuyBalanceRate::FieldList() { return kBuyBalanceRateFields; }

constexpr std::array<TMember<TQueryRateMore>, 4> kQueryRateMoreFields{{
    {"CustBankAcctNo", &TQueryRateMore::CustBankAcctNo},
    {"CustTradeID", &TQueryRateMore::CustTradeID},
    {"CustMoneyPwd", &TQueryRateMore::CustMoneyPwd},
    {"Memo", &TQueryRateMore::Memo},
}};
std::span<const TMember<TQueryRateMore>> TQueryRateMore::FieldList() { return kQueryRateMoreFields; }

constexpr std::array<TMember<TQueryMarketMoney>, 6> kQueryMarketMoneyFields{{
    {"CustTradeID", &TQueryMarketMoney::CustTradeID},
    {"CustMoneyPwd", &TQueryMarketMoney::CustMoneyPwd},
    {"BusinType", &TQueryMarketMoney::BusinType},
    {"MoneySty", &TQueryMarketMoney::MoneySty},
    {"MoneyType", &TQueryMarketMoney::MoneyType},
    {"Memo", &TQueryMarketMoney::Memo},
}};
std::span<const TMember<TQueryMarketMoney>> TQueryMarketMoney::FieldList() { return kQueryMarketMoneyFields; }

constexpr std::array<TMember<TInMoneyApply>, 15> kInMoneyApplyFields{{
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
std::span<const TMember<TInMoneyApply>> TInMoneyApply::FieldList() { return kInMoneyApplyFields; }

constexpr std::array<TMember<TInMoneyApplyQuery>, 5> kInMoneyApplyQueryFields{{
    {"CustBankAcctNo", &TInMoneyApplyQuery::CustBankAcctNo},
    {"CustTradeID", &TInMoneyApplyQuery::CustTradeID},
    {"CustMoneyPwd", &TInMoneyApplyQuery::CustMoneyPwd},
    {"MoneyType", &TInMoneyApplyQuery::MoneyType},
    {"Memo", &TInMoneyApplyQuery::Memo},
}};
std::span<const TMember<TInMoneyApplyQuery>> TInMoneyApplyQuery::FieldList() {
  return kInMoneyApplyQueryFields;
}

constexpr std::array<TMember<TQueryVantrelState>, 9> kQueryVantrelStateFields{{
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
std::span<const TMember<TQueryVantrelState>> TQueryVantrelState::FieldList() {
  return kQueryVantrelStateFields;
}

}  // namespace vantrel
