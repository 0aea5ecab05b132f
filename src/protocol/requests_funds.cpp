#include "protocol/requests_funds.h"

#include <array>

#include "common/clock.h"
#include "protocol/request_fields.h"
#include "protocol/request_members.h"

namespace vantrel {

using request_fields::Join;
using request_fields::TAccountsAndKind;
using request_fields::TFieldRule;
using request_fields::TFundsKind;
using request_fields::TLinkedAccounts;
using request_fields::TLinkedAccountsWithBankPass;
using request_fields::TMarketAccount;
using request_fields::TMember;

// Each list: the rows of the member groups and the class's own rows, in wire order.

constexpr auto kVantrelFields =
    Join<TVantrel>(TAccountsAndKind::Rows<TVantrel>, std::array<TMember<TVantrel>, 3>{{
                                                         {"ChangeMoney", &TVantrel::ChangeMoney},
                                                         {"Memo", &TVantrel::Memo},
                                                         {"Direction", &TVantrel::Direction},
                                                     }});
std::span<const TMember<TVantrel>> TVantrel::FieldList() { return kVantrelFields; }

constexpr auto kQueryTransferMoreFields = Join<TQueryTransferMore>(
    TLinkedAccounts::Rows<TQueryTransferMore>, std::array<TMember<TQueryTransferMore>, 2>{{
                                                   {"MoneyType", &TQueryTransferMore::MoneyType},
                                                   {"Memo", &TQueryTransferMore::Memo},
                                               }});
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

constexpr auto kQueryCardMoenyFields =
    Join<TQueryCardMoeny>(TAccountsAndKind::Rows<TQueryCardMoeny>,
                          std::array<TMember<TQueryCardMoeny>, 1>{{{"Memo", &TQueryCardMoeny::Memo}}});
std::span<const TMember<TQueryCardMoeny>> TQueryCardMoeny::FieldList() { return kQueryCardMoenyFields; }

constexpr auto kBuyBalanceRateFields =
    Join<TBuyBalanceRate>(TLinkedAccountsWithBankPass::Rows<TBuyBalanceRate>,
                          std::array<TMember<TBuyBalanceRate>, 7>{{
                              {"BusinType", &TBuyBalanceRate::BusinType},
                              {"MoneySty", &TBuyBalanceRate::MoneySty},
                              {"BaseMoneyType", &TBuyBalanceRate::BaseMoneyType},
                              {"ChangeMoney", &TBuyBalanceRate::ChangeMoney},
                              {"MoneyType", &TBuyBalanceRate::MoneyType},
                              {"Memo", &TBuyBalanceRate::Memo},
                              {"RateKind", &TBuyBalanceRate::RateKind},
                          }});
std::span<const TMember<TBuyBalanceRate>> TBuyBalanceRate::FieldList() { return kBuyBalanceRateFields; }

constexpr auto kQueryRateMoreFields =
    Join<TQueryRateMore>(TLinkedAccounts::Rows<TQueryRateMore>,
                         std::array<TMember<TQueryRateMore>, 1>{{{"Memo", &TQueryRateMore::Memo}}});
std::span<const TMember<TQueryRateMore>> TQueryRateMore::FieldList() { return kQueryRateMoreFields; }

constexpr auto kQueryMarketMoneyFields =
    Join<TQueryMarketMoney>(TMarketAccount::Rows<TQueryMarketMoney>, TFundsKind::Rows<TQueryMarketMoney>,
                            std::array<TMember<TQueryMarketMoney>, 1>{{{"Memo", &TQueryMarketMoney::Memo}}});
std::span<const TMember<TQueryMarketMoney>> TQueryMarketMoney::FieldList() { return kQueryMarketMoneyFields; }

constexpr auto kInMoneyApplyFields = Join<TInMoneyApply>(
    TAccountsAndKind::Rows<TInMoneyApply>, std::array<TMember<TInMoneyApply>, 8>{{
                                               {"ChangeMoney", &TInMoneyApply::ChangeMoney},
                                               {"InOutStart", &TInMoneyApply::InOutStart},
                                               {"RelName", &TInMoneyApply::RelName},
                                               {"RelDate", &TInMoneyApply::RelDate},
                                               {"RelBankName", &TInMoneyApply::RelBankName},
                                               {"RelAccount", &TInMoneyApply::RelAccount},
                                               {"IP", &TInMoneyApply::IP, TFieldRule::SentFixed, ""},
                                               {"Memo", &TInMoneyApply::Memo},
                                           }});
std::span<const TMember<TInMoneyApply>> TInMoneyApply::FieldList() { return kInMoneyApplyFields; }

constexpr auto kInMoneyApplyQueryFields = Join<TInMoneyApplyQuery>(
    TLinkedAccounts::Rows<TInMoneyApplyQuery>, std::array<TMember<TInMoneyApplyQuery>, 2>{{
                                                   {"MoneyType", &TInMoneyApplyQuery::MoneyType},
                                                   {"Memo", &TInMoneyApplyQuery::Memo},
                                               }});
std::span<const TMember<TInMoneyApplyQuery>> TInMoneyApplyQuery::FieldList() {
  return kInMoneyApplyQueryFields;
}

constexpr auto kQueryVantrelStateFields = Join<TQueryVantrelState>(
    std::array<TMember<TQueryVantrelState>, 3>{{
        {"CompWaterID", &TQueryVantrelState::CompWaterID},
        {"TradeType", &TQueryVantrelState::TradeType},
        {"CustTradeID", &TQueryVantrelState::CustTradeID},
    }},
    TFundsKind::Rows<TQueryVantrelState>,
    std::array<TMember<TQueryVantrelState>, 3>{{
        {"ChangeMoney", &TQueryVantrelState::ChangeMoney, TFieldRule::SentFixed, "0"},
        {"Memo", &TQueryVantrelState::Memo, TFieldRule::SentFixed, ""},
        {"CustBankAcctNo", &TQueryVantrelState::CustBankAcctNo, TFieldRule::NotSent},
    }});
std::span<const TMember<TQueryVantrelState>> TQueryVantrelState::FieldList() {
  return kQueryVantrelStateFields;
}

}  // namespace vantrel
