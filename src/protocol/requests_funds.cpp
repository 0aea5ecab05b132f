#include "protocol/requests_funds.h"

#include <array>

#include "common/clock.h"
#include "protocol/request_fields.h"

namespace vantrel {

using request_fields::TFieldRule;
using request_fields::TMember;

namespace {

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

constexpr std::array<TMember<TQueryTransferMore>, 5> kTransferMoreFields{{
    {"CustBankAcctNo", &TQueryTransferMore::CustBankAcctNo},
    {"CustTradeID", &TQueryTransferMore::CustTradeID},
    {"CustMoneyPwd", &TQueryTransferMore::CustMoneyPwd},
    {"MoneyType", &TQueryTransferMore::MoneyType},
    {"Memo", &TQueryTransferMore::Memo},
}};

constexpr std::array<TMember<TQueryBankMoney>, 8> kBankMoneyFields{{
    {"CustBankAcctNo", &TQueryBankMoney::CustBankAcctNo},
    {"CustTradeID", &TQueryBankMoney::CustTradeID},
    {"CustBankPass", &TQueryBankMoney::CustBankPass},
    {"BusinType", &TQueryBankMoney::BusinType},
    {"MoneyType", &TQueryBankMoney::MoneyType},
    {"Memo", &TQueryBankMoney::Memo},
    {"QueryDate", &TQueryBankMoney::QueryDate, TFieldRule::SentAfterStamp},
    {"CustMoneyPwd", &TQueryBankMoney::CustMoneyPwd, TFieldRule::NotSent},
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

constexpr std::array<TMember<TBuyBalanceRate>, 11> kRateFields{{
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
    {"IP", &TInMoneyApply::IP, TFieldRule::SentFixed, ""},
    {"Memo", &TInMoneyApply::Memo},
}};

constexpr std::array<TMember<TInMoneyApplyQuery>, 5> kApplyQueryFields{{
    {"CustBankAcctNo", &TInMoneyApplyQuery::CustBankAcctNo},
    {"CustTradeID", &TInMoneyApplyQuery::CustTradeID},
    {"CustMoneyPwd", &TInMoneyApplyQuery::CustMoneyPwd},
    {"MoneyType", &TInMoneyApplyQuery::MoneyType},
    {"Memo", &TInMoneyApplyQuery::Memo},
}};

constexpr std::array<TMember<TQueryVantrelState>, 9> kStateFields{{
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

}  // namespace

TVantrel::TVantrel(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TVantrel>(*this, kVantrelFields));
}

TQueryTransferMore::TQueryTransferMore(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TQueryTransferMore>(*this, kTransferMoreFields));
}

TQueryBankMoney::TQueryBankMoney(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TQueryBankMoney>(*this, kBankMoneyFields));
  QueryDate = FormatYmd(Clock());
}

TQueryCardMoeny::TQueryCardMoeny(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TQueryCardMoeny>(*this, kCardMoneyFields));
}

TBuyBalanceRate::TBuyBalanceRate(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TBuyBalanceRate>(*this, kRateFields));
}

TQueryRateMore::TQueryRateMore(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TQueryRateMore>(*this, kRateMoreFields));
}

TQueryMarketMoney::TQueryMarketMoney(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TQueryMarketMoney>(*this, kMarketMoneyFields));
}

TInMoneyApply::TInMoneyApply(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TInMoneyApply>(*this, kApplyFields));
}

TInMoneyApplyQuery::TInMoneyApplyQuery(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TInMoneyApplyQuery>(*this, kApplyQueryFields));
}

TQueryVantrelState::TQueryVantrelState(TSession& session) : TBankTransfer(session, ClassDescriptor) {
  UseFields(request_fields::Bind<TQueryVantrelState>(*this, kStateFields));
}

}  // namespace vantrel
