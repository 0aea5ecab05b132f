// The named operations of `vantrel session`: each fills the request of the funds form's
// page for it with the same fields and applies the same checks of the trader's input,
// from the login's trader, funds password and signed accounts. Amounts are yuan read
// exactly; an argument that is not understood sends nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/money.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/permissions.h"
#include "protocol/operation_checks.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/wire.h"
#include "session_script.h"

namespace vantrel::cli {
namespace {

using TWords = std::vector<std::string>;

// The words after the name, with at most `maxValues` values; nothing, with `failure` set,
// when they do not fit.
std::optional<TOperationArgs> Args(const TWords& words, std::span<const std::string_view> options,
                                   std::size_t minValues, std::size_t maxValues, std::string_view usage,
                                   const std::string& title, TCommandResult& failure) {
  TOperationArgs args;
  std::string error;
  if (!ParseOperationArgs(words, 1, options, args, error)) {
    failure = NotUnderstood(title, error + "（用法：" + std::string(usage) + "）");
    return std::nullopt;
  }
  if (args.Values.size() < minValues || args.Values.size() > maxValues) {
    failure = NotUnderstood(title, "用法：" + std::string(usage));
    return std::nullopt;
  }
  return args;
}

// An amount in yuan, exact, at most two decimals, above zero; as the funds form's amount
// inputs check it (without the thousands grouping a display adds).
std::optional<std::int64_t> Amount(std::string_view text, const std::string& title, TCommandResult& failure) {
  const std::optional<std::int64_t> fen = ExactYuanToFen(text);
  if (const std::string_view refusal = AmountRefusal(text, fen); !refusal.empty()) {
    failure = NotUnderstood(title, std::string(refusal) + "（金额以元为单位，如 100.00）");
    return std::nullopt;
  }
  return fen;
}

// A value that names one of two choices: 0 for the first, 1 for the second.
std::optional<std::uint8_t> Choice(std::string_view text, std::string_view first, std::string_view second) {
  if (EqualsNoCase(text, first)) return 0;
  if (EqualsNoCase(text, second)) return 1;
  return std::nullopt;
}

// The funds form's gates of an operation on the account's bank, from the system
// parameters: the operation's parameter must allow it ("0"; the form hides what it does
// not allow), and a bank password the bank asks for must be given. Nothing when it may go.
std::optional<TCommandResult> Gate(TScriptSession& session, std::string_view operation,
                                   const TAccount& account, bool bankPasswordGiven,
                                   const std::string& title) {
  TQuerySysParam* params = session.SystemParams();
  if (params == nullptr) return std::nullopt;
  std::string value;
  bool allowed = false;
  params->ParamFlag(operation, account.BankID, value, allowed);
  if (!allowed) {
    TCommandResult refused;
    refused.Outcome = TOutcome::Failed;
    refused.Title = title;
    refused.LastMsg = "银行 " + account.BankID + " 没有开通此项业务（系统参数 " + std::string(operation) +
                      " 为 " + value + "），请求未发送。";
    return refused;
  }
  if (!bankPasswordGiven && params->NeedsBankPassword(operation, account.BankID))
    return NotUnderstood(title,
                         "请输入正确的客户银行密码!（银行 " + account.BankID + " 要求 --bank-password）");
  return std::nullopt;
}

constexpr std::array<std::string_view, 0> kNoOptions{};
constexpr std::array<std::string_view, 1> kAccountOption{"--account"};
constexpr std::array<std::string_view, 3> kTransferOptions{"--account", "--bank-password", "--memo"};
constexpr std::array<std::string_view, 2> kBalanceOptions{"--account", "--bank-password"};
constexpr std::array<std::string_view, 2> kExchangeOptions{"--account", "--bank-password"};
constexpr std::array<std::string_view, 6> kDepositOptions{"--account",       "--method",     "--date",
                                                          "--remit-account", "--remit-bank", "--remit-name"};

constexpr std::string_view AccountsUsage = "";
constexpr std::string_view TransferUsage =
    "in|out 金额 [--account 账户] [--bank-password 密码] [--memo 摘要]";
constexpr std::string_view DetailsUsage = "[--account 账户]";
constexpr std::string_view BalanceUsage = "market|bank|custody [--account 账户] [--bank-password 密码]";
constexpr std::string_view PasswordUsage = "新资金密码";
constexpr std::string_view ExchangeUsage = "buy|settle 金额 [--account 账户] [--bank-password 密码]";
constexpr std::string_view DepositUsage =
    "金额 --method 1|2 --date YYYY-MM-DD --remit-account 汇款账号 --remit-bank 汇款银行 --remit-name "
    "汇款姓名 "
    "[--account 账户]";
constexpr std::string_view StateUsage = "流水号";

// What an operation that moves an amount one of two ways ("transfer in|out", "exchange
// buy|settle") was given, checked in the order its faults are told: the words, the way,
// the amount, the login, the account. `title` (the operation's name) gets the way once it
// is known; nothing, with `failure` set, at the first fault.
struct TTwoWayAmount {
  TOperationArgs Args;
  std::uint8_t Way = 0;  // 0 for the first way, 1 for the second
  std::int64_t Fen = 0;
  TAccount Account;
};

std::optional<TTwoWayAmount> TwoWayAmount(TScriptSession& session, const TWords& words,
                                          std::span<const std::string_view> options, std::string_view usage,
                                          std::string_view first, std::string_view second,
                                          std::string_view wrongWay, bool foreignExchange, std::string& title,
                                          TCommandResult& failure) {
  auto args = Args(words, options, 2, 2, title + " " + std::string(usage), title, failure);
  if (!args) return std::nullopt;
  const auto way = Choice(args->Values[0], first, second);
  if (!way) {
    failure = NotUnderstood(title, std::string(wrongWay));
    return std::nullopt;
  }
  title += " " + AsciiLower(args->Values[0]);
  const auto fen = Amount(args->Values[1], title, failure);
  if (!fen) return std::nullopt;
  if (!session.LoggedIn()) {
    failure = TScriptSession::NotLoggedIn(title);
    return std::nullopt;
  }
  auto account = session.ChooseAccount(*args, foreignExchange, title, failure);
  if (!account) return std::nullopt;
  return TTwoWayAmount{std::move(*args), *way, *fen, std::move(*account)};
}

TCommandResult Accounts(TScriptSession& session, const TWords& words) {
  TCommandResult failure;
  if (!Args(words, kNoOptions, 0, 0, "accounts", "accounts", failure)) return failure;
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn("accounts");
  TCommandResult result;
  result.Outcome = TOutcome::Succeeded;
  result.Title = "accounts";
  result.DataSet = &session.Session().SessionDataSet;
  return result;
}

// transfer in|out AMOUNT: page 0, transfer in and out.
TCommandResult Transfer(TScriptSession& session, const TWords& words) {
  std::string title = "transfer";
  TCommandResult failure;
  const auto given = TwoWayAmount(session, words, kTransferOptions, TransferUsage, "out", "in",
                                  "划转方向应为 in（入金）或 out（出金）", false, title, failure);
  if (!given) return failure;
  const TOperationArgs& args = given->Args;
  const std::int64_t fen = given->Fen;
  const TAccount& account = given->Account;
  const std::uint8_t selector = given->Way == 1 ? requests::TransferIn : requests::TransferOut;
  if (auto refused = Gate(session, requests::Vantrel.Permission(selector), account,
                          args.Option("--bank-password").has_value(), title))
    return std::move(*refused);

  // A bank that charges a commission has it queried first, as the funds form does before
  // its confirmation; a transfer whose commission could not be told does not go out.
  std::string commission;
  if (TQuerySysParam* params = session.SystemParams()) {
    std::string value;
    bool withCommission = false;
    params->ParamFlag(IfRateParam, account.BankID, value, withCommission);
    if (withCommission) {
      auto query = session.New<TQueryIOCommValue>();
      query->Paras.CustTradeID = session.Trader();
      query->BankID = account.BankID;
      query->CustTradeID = session.Trader();
      query->CustMoneyPwd = session.MoneyPassword();
      query->Memo = std::to_string(fen);
      query->Direction = selector;
      TQueryIOCommValue& asked = *query;
      TCommandResult result = session.Send(std::move(query), title);
      if (result.Outcome != TOutcome::Succeeded) {
        result.LastMsg += "（未查到手续费，划转请求未发送）";
        return result;
      }
      commission = asked.CommissionText();
    }
  }

  auto transfer = session.New<TVantrel>();
  transfer->Paras.CustTradeID = session.Trader();
  transfer->BankID = account.BankID;
  transfer->CustBankAcctNo = account.CustBankAcctNo;
  transfer->CustTradeID = session.Trader();
  transfer->CustBankPass = args.Option("--bank-password").value_or("");
  transfer->CustMoneyPwd = session.MoneyPassword();
  transfer->MoneySty = "0";
  transfer->MoneyType = "0";
  transfer->ChangeMoney = std::to_string(fen);
  transfer->Memo = args.Option("--memo").value_or("");
  transfer->Direction = selector;
  TCommandResult result = session.Send(std::move(transfer), title);
  if (!commission.empty()) result.LastMsg += (result.LastMsg.empty() ? "" : " ") + ("手续费 : " + commission);
  return result;
}

// details: page 1, the transfer details; without --account of several accounts, all of them.
TCommandResult Details(TScriptSession& session, const TWords& words) {
  const std::string title = "details";
  TCommandResult failure;
  const auto args = Args(words, kAccountOption, 0, 0, "details " + std::string(DetailsUsage), title, failure);
  if (!args) return failure;
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn(title);
  TAccount account;
  if (args->Option("--account")) {
    const auto chosen = session.ChooseAccount(*args, false, title, failure);
    if (!chosen) return failure;
    account = *chosen;
  } else {
    TCommandResult none;
    if (const auto only = session.ChooseAccount(*args, false, title, none)) account = *only;
  }
  auto query = session.New<TQueryTransferMore>();
  query->Paras.CustTradeID = session.Trader();
  query->BankID = account.BankID;
  query->CustBankAcctNo = account.CustBankAcctNo;
  query->CustTradeID = session.Trader();
  query->MoneyType = "0";
  query->CustMoneyPwd.clear();
  return session.Send(std::move(query), title);
}

// balance market|bank|custody: pages 6, 4 and 3.
TCommandResult Balance(TScriptSession& session, const TWords& words) {
  std::string title = "balance";
  TCommandResult failure;
  const auto args =
      Args(words, kBalanceOptions, 1, 1, "balance " + std::string(BalanceUsage), title, failure);
  if (!args) return failure;
  const std::string kind = AsciiLower(args->Values[0]);
  if (kind != "market" && kind != "bank" && kind != "custody")
    return NotUnderstood(title, "应为 balance market、balance bank 或 balance custody");
  title += " " + kind;
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn(title);
  const auto account = session.ChooseAccount(*args, false, title, failure);
  if (!account) return failure;
  const std::string bankPassword = args->Option("--bank-password").value_or("");
  // The market funds page has no bank password.
  const std::string_view operation = kind == "market" ? requests::QueryMarketMoney.Permission()
                                     : kind == "bank" ? requests::QueryCardMoeny.Permission()
                                                      : requests::QueryBankMoney.Permission();
  const bool bankPasswordGiven = kind == "market" || args->Option("--bank-password").has_value();
  if (auto refused = Gate(session, operation, *account, bankPasswordGiven, title)) return std::move(*refused);

  if (kind == "market") {
    auto query = session.New<TQueryMarketMoney>();
    query->Paras.CustTradeID = session.Trader();
    query->BankID = account->BankID;
    query->CustTradeID = session.Trader();
    query->CustMoneyPwd = session.MoneyPassword();
    query->MoneySty = "0";
    query->MoneyType = "0";
    return session.Send(std::move(query), title);
  }
  if (kind == "bank") {
    auto query = session.New<TQueryCardMoeny>();
    query->Paras.CustTradeID = session.Trader();
    query->BankID = account->BankID;
    query->CustBankAcctNo = account->CustBankAcctNo;
    query->CustTradeID = session.Trader();
    query->CustBankPass = bankPassword;
    query->CustMoneyPwd = session.MoneyPassword();
    query->MoneySty = "0";
    query->MoneyType = "0";
    return session.Send(std::move(query), title);
  }
  auto query = session.New<TQueryBankMoney>();  // custody, of today
  query->Paras.CustTradeID = session.Trader();
  query->BankID = account->BankID;
  query->CustBankAcctNo = account->CustBankAcctNo;
  query->CustTradeID = session.Trader();
  query->CustBankPass = bankPassword;
  query->MoneyType = "0";
  query->CustMoneyPwd = session.MoneyPassword();
  return session.Send(std::move(query), title);
}

// password NEW: page 2; a change the middleware took becomes the session's funds password.
TCommandResult Password(TScriptSession& session, const TWords& words) {
  const std::string title = "password";
  TCommandResult failure;
  const auto args = Args(words, kNoOptions, 1, 1, "password " + std::string(PasswordUsage), title, failure);
  if (!args) return failure;
  const std::string newPassword(Trim(args->Values[0]));
  if (const std::string_view refusal = NewPasswordRefusal(newPassword, newPassword); !refusal.empty())
    return NotUnderstood(title, std::string(refusal));
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn(title);
  TCommandResult none;
  const TOperationArgs noAccount;
  const auto account = session.ChooseAccount(noAccount, false, title, none);

  auto change = session.New<TModifyMoneyPassWord>();
  change->Paras.CustTradeID = session.Trader();
  change->BankID = account ? account->BankID : std::string();
  change->CustTradeID = session.Trader();
  change->CustMoneyPwd = session.MoneyPassword();
  change->NCustMoneyPwd = newPassword;
  TModifyMoneyPassWord& sent = *change;
  TCommandResult result = session.Send(std::move(change), title);
  if (result.Outcome == TOutcome::Succeeded) {
    session.SetMoneyPassword(sent.NCustMoneyPwd);
  } else if (sent.Outcome().Kind == TExecuteOutcome::Unknown) {
    // As the funds form does: one read-only query with the new password tells which holds
    // (failed passwords lock the account, so nothing more goes out with either).
    auto check = session.New<TQueryMarketMoney>();
    check->Paras.CustTradeID = session.Trader();
    check->BankID = sent.BankID;
    check->CustTradeID = session.Trader();
    check->CustMoneyPwd = sent.NCustMoneyPwd;
    if (check->Execute()) {
      session.SetMoneyPassword(sent.NCustMoneyPwd);
      result.LastMsg += " " + std::string(NewPasswordTaken);
    } else if (Trim(check->ReturnCode) == WrongFundsPasswordCode) {
      result.LastMsg += " " + std::string(OldPasswordKept);
    } else {
      session.Logout();
      result.LastMsg += " " + std::string(LogInAgain) + " " + check->LastMsg;
    }
  }
  return result;
}

// exchange buy|settle AMOUNT: page 5, with the foreign exchange accounts.
TCommandResult Exchange(TScriptSession& session, const TWords& words) {
  std::string title = "exchange";
  TCommandResult failure;
  const auto given = TwoWayAmount(session, words, kExchangeOptions, ExchangeUsage, "buy", "settle",
                                  "购结汇类型应为 buy（购汇）或 settle（结汇）", true, title, failure);
  if (!given) return failure;
  const TOperationArgs& args = given->Args;
  const std::int64_t fen = given->Fen;
  const TAccount& account = given->Account;
  const std::uint8_t selector = given->Way == 0 ? requests::Purchase : requests::Settlement;
  if (auto refused = Gate(session, requests::BuyBalanceRate.Permission(selector), account,
                          args.Option("--bank-password").has_value(), title))
    return std::move(*refused);

  auto exchange = session.New<TBuyBalanceRate>();
  exchange->Paras.CustTradeID = session.Trader();
  exchange->BankID = account.BankID;
  exchange->CustBankAcctNo = account.CustBankAcctNo;
  exchange->CustTradeID = session.Trader();
  exchange->CustBankPass = args.Option("--bank-password").value_or("");
  exchange->CustMoneyPwd = session.MoneyPassword();
  exchange->ChangeMoney = std::to_string(fen);
  exchange->MoneySty = "0";
  exchange->BaseMoneyType = "1";
  exchange->MoneyType = "0";
  exchange->RateKind = selector;
  return session.Send(std::move(exchange), title);
}

// "2027-01-03" -> "20270103"; nothing for anything else.
std::optional<std::string> IsoDateDigits(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits += text[i];
  }
  const int month = std::stoi(digits.substr(4, 2)), day = std::stoi(digits.substr(6, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return digits;
}

// deposit AMOUNT: page 7, the deposit registration application.
TCommandResult Deposit(TScriptSession& session, const TWords& words) {
  const std::string title = "deposit";
  TCommandResult failure;
  const auto args =
      Args(words, kDepositOptions, 1, 1, "deposit " + std::string(DepositUsage), title, failure);
  if (!args) return failure;
  const auto fen = Amount(args->Values[0], title, failure);
  if (!fen) return failure;
  const std::string method(Trim(args->Option("--method").value_or("")));
  if (method != "1" && method != "2")
    return NotUnderstood(title, "--method 应为 1（他行现金）或 2（他行转账）");
  const auto date = IsoDateDigits(Trim(args->Option("--date").value_or("")));
  if (!date) return NotUnderstood(title, "--date 应为汇款日期 YYYY-MM-DD");
  // The page's checks, in its order.
  const std::string remitAccount(Trim(args->Option("--remit-account").value_or("")));
  const std::string remitBank(Trim(args->Option("--remit-bank").value_or("")));
  const std::string remitName(Trim(args->Option("--remit-name").value_or("")));
  if (remitAccount.empty()) return NotUnderstood(title, "汇款账号不能为空!（--remit-account）");
  if (remitBank.empty()) return NotUnderstood(title, "汇款银行不能为空!（--remit-bank）");
  if (remitName.empty()) return NotUnderstood(title, "汇款姓名不能为空!（--remit-name）");
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn(title);
  const auto account = session.ChooseAccount(*args, false, title, failure);
  if (!account) return failure;
  // The page has no bank password.
  if (auto refused = Gate(session, requests::InMoneyApply.Permission(), *account, true, title))
    return std::move(*refused);

  auto apply = session.New<TInMoneyApply>();
  apply->Paras.CustTradeID = session.Trader();
  apply->BankID = account->BankID;
  apply->CustBankAcctNo = account->CustBankAcctNo;
  apply->CustTradeID = session.Trader();
  apply->CustBankPass.clear();
  apply->CustMoneyPwd = session.MoneyPassword();
  apply->InOutStart = method;
  apply->RelName = remitName;
  apply->RelDate = *date;
  apply->RelBankName = remitBank;
  apply->RelAccount = remitAccount;
  apply->MoneySty = "0";
  apply->MoneyType = "0";
  apply->ChangeMoney = std::to_string(*fen);
  return session.Send(std::move(apply), title);
}

// state SERIAL: the state of one transfer, as a double click on a details row asks it.
TCommandResult State(TScriptSession& session, const TWords& words) {
  const std::string title = "state";
  TCommandResult failure;
  const auto args = Args(words, kNoOptions, 1, 1, "state " + std::string(StateUsage), title, failure);
  if (!args) return failure;
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn(title);
  TCommandResult none;
  const TOperationArgs noAccount;
  const auto account = session.ChooseAccount(noAccount, false, title, none);
  if (account) {
    if (auto refused = Gate(session, requests::QueryVantrelState.Permission(), *account, true, title))
      return std::move(*refused);
  }
  auto query = session.New<TQueryVantrelState>();
  query->Paras.CustTradeID = session.Trader();
  query->BankID = account ? account->BankID : std::string();
  query->CompWaterID = std::string(Trim(args->Values[0]));
  query->CustTradeID = session.Trader();
  return session.Send(std::move(query), title);
}

// params: the system parameters, as the funds form asks them when it opens.
TCommandResult Params(TScriptSession& session, const TWords& words) {
  const std::string title = "params";
  TCommandResult failure;
  if (!Args(words, kNoOptions, 0, 0, "params", title, failure)) return failure;
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn(title);
  auto query = session.New<TQuerySysParam>();
  query->Paras.CustTradeID = session.Trader();
  query->CustTradeID = session.Trader();
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query->SubCode = "0";
  VANTREL_STRING_COPY_END
  return session.Send(std::move(query), title);
}

// logout: the trader, the funds password and the accounts are forgotten, the connection closed.
TCommandResult Logout(TScriptSession& session, const TWords& words) {
  TCommandResult failure;
  if (!Args(words, kNoOptions, 0, 0, "logout", "logout", failure)) return failure;
  if (!session.LoggedIn()) return TScriptSession::NotLoggedIn("logout");
  session.Logout();
  TCommandResult result;
  result.Outcome = TOutcome::Succeeded;
  result.Title = "logout";
  result.LastMsg = "已退出登录";
  return result;
}

// journal [TRADER]: the journal of requests that move money, the logged-in trader's by default.
TCommandResult Journal(TScriptSession& session, const TWords& words) {
  if (words.size() > 2) return NotUnderstood("journal", "用法：journal [交易商号]");
  const std::string trader(words.size() == 2 ? Trim(words[1]) : Trim(session.Trader()));
  if (trader.empty()) return NotUnderstood("journal", "请先登录，或给出交易商号：journal 交易商号");
  TCommandResult result;
  result.Title = "journal " + trader;
  FillJournalRows(trader, session.JournalRows());
  result.Outcome = TOutcome::Succeeded;
  result.DataSet = &session.JournalRows();
  return result;
}

constexpr std::array<TNamedOperation, 11> kOperations{{
    {"accounts", AccountsUsage, "列出本次登录的签约账户", Accounts},
    {"transfer", TransferUsage, "银行转账：入金（in）或出金（out）", Transfer},
    {"details", DetailsUsage, "查询转账明细（不给 --account 且有多个账户时查全部）", Details},
    {"balance", BalanceUsage, "查询市场资金、银行资金余额或银行监管余额（当日）", Balance},
    {"password", PasswordUsage, "修改资金密码（至少 6 位），成功后会话沿用新密码", Password},
    {"exchange", ExchangeUsage, "外汇账户购汇（buy）或结汇（settle）", Exchange},
    {"deposit", DepositUsage, "入金登记申请（--method 1 他行现金，2 他行转账）", Deposit},
    {"state", StateUsage, "查询一笔划转的流水状态", State},
    {"params", "", "查询系统参数", Params},
    {"logout", "", "退出登录", Logout},
    {"journal", "[TRADER]", "列出交易商的划转日志（结果未知的划转在登录后核实）", Journal},
}};

}  // namespace

std::span<const TNamedOperation> NamedOperations() { return kOperations; }

}  // namespace vantrel::cli
