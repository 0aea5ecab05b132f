#pragma once

// What each request class is, stated once: its class name, what each value of its
// selector sends (trade code, caption, the system parameter that permits it), whether it
// moves money, whether its successes are logged and whether its reply values are
// formatted. The classes, the registry and the forms take their codes from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

// What one value of a request's selector sends.
struct TTrade {
  std::string_view Code;  // empty: the request never sends
  int Caption = -1;       // index into Paras' Items; -1: no caption
  // The system parameter (and the "PASSWORD" entry) that permits it, when it is not the
  // trade code itself.
  std::string_view Permission = {};

  constexpr std::string_view PermissionCode() const { return Permission.empty() ? Code : Permission; }
};

struct TRequestDescriptor {
  std::string_view ClassName;
  // By the value of the selector (Direction, RateKind); the second is empty for a request
  // whose selector, if any, does not choose the trade.
  std::array<TTrade, 2> Trades;
  // Why a selector value with no trade is refused (nothing is sent).
  std::string_view BadSelector = {};
  // A failure after the request was written leaves the money's fate unknown.
  bool MovesMoney = false;
  // A failure after the request was written leaves the funds password unknown.
  bool ChangesPassword = false;
  bool Quiet = true;  // its successes are not logged
  // 0: reply values are kept as received; 1 to 7: they are formatted (the values differ
  // per class but format alike).
  std::uint8_t DecodeMode = 0;

  constexpr std::string_view TradeCode(std::size_t selector = 0) const {
    return selector < Trades.size() ? Trades[selector].Code : std::string_view();
  }
  constexpr std::string_view Permission(std::size_t selector = 0) const {
    return selector < Trades.size() ? Trades[selector].PermissionCode() : std::string_view();
  }
  constexpr bool Sends() const { return !Trades[0].Code.empty(); }
};

namespace requests {

// Selector values: TVantrel's Direction and TBuyBalanceRate's RateKind.
inline constexpr std::uint8_t TransferOut = 0;
inline constexpr std::uint8_t TransferIn = 1;
inline constexpr std::uint8_t Purchase = 0;
inline constexpr std::uint8_t Settlement = 1;

// clang-format off
inline constexpr TRequestDescriptor BankLogin{
    .ClassName = "TBankLogin", .Trades = {{{"90001", 0}}}, .Quiet = false};
// No caption: its blocks carry an empty title.
inline constexpr TRequestDescriptor QuerySysParam{
    .ClassName = "TQuerySysParam", .Trades = {{{"70002"}}}};
// The commission is a system parameter query with a header of its own: its Direction
// chooses the header, not the trade.
inline constexpr TRequestDescriptor QueryIOCommValue{
    .ClassName = "TQueryIOCommValue", .Trades = {{{QuerySysParam.TradeCode(), 10}}},
    .BadSelector = "转账方向无效：应为 0（出金）或 1（入金），未查询手续费。"};
inline constexpr TRequestDescriptor QueryWebUrl{
    .ClassName = "TQueryWebUrl", .Trades = {{{"90012", 12}}}, .DecodeMode = 6};
inline constexpr TRequestDescriptor ModifyMoneyPassWord{
    .ClassName = "TModifyMoneyPassWord", .Trades = {{{"90003", 2}}}, .ChangesPassword = true, .Quiet = false};
inline constexpr TRequestDescriptor Vantrel{
    .ClassName = "TVantrel", .Trades = {{{"90005", 4, "50006"}, {"90004", 3, "50005"}}},
    .BadSelector = "转账方向无效：应为 0（出金）或 1（入金）。", .MovesMoney = true, .Quiet = false};
inline constexpr TRequestDescriptor QueryTransferMore{
    .ClassName = "TQueryTransferMore", .Trades = {{{"90002", 1}}}, .DecodeMode = 1};
inline constexpr TRequestDescriptor QueryBankMoney{
    .ClassName = "TQueryBankMoney", .Trades = {{{"50015", 5}}}, .DecodeMode = 2};
inline constexpr TRequestDescriptor QueryCardMoeny{
    .ClassName = "TQueryCardMoeny", .Trades = {{{"90006", 7, "50017"}}}, .DecodeMode = 3};
inline constexpr TRequestDescriptor BuyBalanceRate{
    .ClassName = "TBuyBalanceRate", .Trades = {{{"90008", 8}, {"90009", 8}}},
    .BadSelector = "购结汇类型无效：应为 0（购汇）或 1（结汇）。", .MovesMoney = true, .Quiet = false};
inline constexpr TRequestDescriptor QueryRateMore{
    .ClassName = "TQueryRateMore", .Trades = {{{"90010", 9}}}, .DecodeMode = 4};
inline constexpr TRequestDescriptor QueryMarketMoney{
    .ClassName = "TQueryMarketMoney", .Trades = {{{"90011", 11}}}, .DecodeMode = 5};
inline constexpr TRequestDescriptor InMoneyApply{
    .ClassName = "TInMoneyApply", .Trades = {{{"90013", 13}}}, .MovesMoney = true, .Quiet = false};
inline constexpr TRequestDescriptor InMoneyApplyQuery{
    .ClassName = "TInMoneyApplyQuery", .Trades = {{{"90014", 14}}}, .DecodeMode = 7};
inline constexpr TRequestDescriptor QueryVantrelState{
    .ClassName = "TQueryVantrelState", .Trades = {{{"90015", 15}}}};
// Holds an order number; it never sends.
inline constexpr TRequestDescriptor QueryOrderID{
    .ClassName = "TQueryOrderID", .Trades = {{{{}, 6}}}};
// clang-format on

}  // namespace requests

// Every request class, the ones that send in catalogue order, then TQueryOrderID
// (defined with the registry, which knows the classes).
std::span<const TRequestDescriptor* const> RequestDescriptors();

// The descriptor whose trades include this code (the first such one); nullptr for none.
const TRequestDescriptor* FindRequestByTradeCode(std::string_view tradeCode);

}  // namespace vantrel
