/*
 * Plays the banks and the market for one scenario held in memory. Handle takes mutex_ for the
 * whole request, reads the clock once, finds the trader and passes the trade code on to a handler,
 * which works on the live trader through TContext. A handler refuses by throwing, which Handle
 * turns into an error reply, so checks stand before the first change to funds or history. Changed
 * balances, histories, passwords and failure counts are what later requests see. Replies are built
 * with Records plus rows in the order of the field lists.
 */
#include "sim_market.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "common/text.h"
#include "common/utf8.h"

namespace vantrel::middleware {
namespace {

// Largest amount of one request, in fen: keeps amount x rate inside 64 bits.
constexpr TFen MaxRequestFen = 100'000'000'000;
// Free text echoed into history: as wide as the deployment's grids show it.
constexpr std::size_t MaxTextChars = 100;

// A refusal of the request, turned into an error reply by Handle.
struct TRefusal {
  std::string Code;
  std::string Message;
};

// TRefusal does not derive from std::exception, so in Handle a refusal cannot end up in the
// handler that answers SystemError.
[[noreturn]] void Refuse(const char* code, std::string message) { throw TRefusal{code, std::move(message)}; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Fen(TFen value) { return std::to_string(value); }

// Rows carry bare values, so a handler must push them in the order of its list here; a field added
// to a list needs its value at the same position in the handler.
const std::vector<std::string> LoginFields = {"BankID",   "BankName", "CustBankAcctNo", "MoneyType", "CompId",
                                              "BankType", "Url"};
const std::vector<std::string> ParamFields = {"OrderCode", "Param", "ProRet"};
const std::vector<std::string> TransferReplyFields = {
    "CompWaterID",    "BankWaterID", "TradeDate",   "TradeTime", "CustTradeID", "BankID",
    "CustBankAcctNo", "TradeType",   "ChangeMoney", "CommMoney", "WaterState",  "Memo"};
const std::vector<std::string> DetailFields = {
    "TradeDate",   "TradeTime",  "CompWaterID", "BankWaterID", "BankID",     "CustBankAcctNo",
    "CustTradeID", "CardIDType", "TradeType",   "BusinType",   "MoneySty",   "MoneyType",
    "ChangeMoney", "CommMoney",  "WaterState",  "CheckState",  "TradeStart", "Memo"};
const std::vector<std::string> CustodyFields = {"QueryDate",   "BankID",     "BankName",    "CustBankAcctNo",
                                                "CustTradeID", "MoneyType",  "LastBalance", "InMoney",
                                                "OutMoney",    "CurBalance", "Memo"};
const std::vector<std::string> CardFields = {"BankID",        "BankName",     "CustBankAcctNo",
                                             "CustTradeID",   "MoneyType",    "CardBalance",
                                             "UsableBalance", "FetchBalance", "Memo"};
const std::vector<std::string> ExchangeReplyFields = {
    "CompWaterID",  "BankWaterID",   "TradeDate",  "TradeTime", "CustBankAcctNo", "TradeType", "ChangeMoney",
    "ExchangeRate", "ExchangeMoney", "WaterState", "Memo"};
const std::vector<std::string> ExchangeDetailFields = {
    "TradeDate",    "TradeTime",     "CompWaterID",   "BankWaterID", "CustBankAcctNo", "TradeType",
    "BusinType",    "MoneySty",      "BaseMoneyType", "Sign",        "MoneyType",      "ChangeMoney",
    "ExchangeRate", "ExchangeMoney", "WaterState",    "DealState",   "CheckState",     "Memo"};
const std::vector<std::string> MarketFields = {"CustTradeID", "CustName",   "LastBalance",
                                               "InMoney",     "OutMoney",   "FrozenMoney",
                                               "UsableMoney", "FetchMoney", "CurBalance"};
const std::vector<std::string> ApplicationReplyFields = {
    "CompWaterID", "ApplyDate", "ApplyTime", "CustBankAcctNo", "ChangeMoney", "CheckState", "Memo"};
const std::vector<std::string> ApplicationFields = {
    "ApplyDate", "ApplyTime", "CompWaterID", "CustBankAcctNo", "CustTradeID", "CardIDType",
    "TradeType", "BusinType", "MoneySty",    "MoneyType",      "InOutStart",  "ChangeMoney",
    "RelName",   "RelDate",   "RelBankName", "RelAccount",     "CheckState",  "Memo"};
const std::vector<std::string> StateFields = {"CompWaterID", "BankWaterID", "TradeDate", "TradeTime",
                                              "TradeType",   "ChangeMoney", "WaterState"};

// Starts a reply with names and a note but no rows. Left like that it is an answer without
// records, as for a trader who has no transfers.
TSimReply Records(const std::vector<std::string>& names, std::string note) {
  TSimReply reply;
  reply.Names = names;
  reply.Note = std::move(note);
  return reply;
}

}  // namespace

// What one request needs, alive for one Handle call. Trader is null until Handle has found it, and
// Handle refuses before dispatch if it does not, so handlers dereference it without a test.
// Amount, Code and Text refuse a bad value themselves, so a handler that goes on has usable ones.
struct TSimMarket::TContext {
  const TSimRequest& Request;
  std::string Date;  // today, yyyymmdd
  std::string Time;  // now, hhmmss
  TSimTrader* Trader = nullptr;

  const std::string& Value(std::string_view name) const { return Request.Value(name); }

  // A positive whole number of fen.
  TFen Amount(std::string_view name) const {
    // No leading zero is allowed, which also rules out 0; twelve digits at most keep std::stoll in
    // range. "100000000000" passes as the bound itself, one more is refused. With the highest rate
    // ParseRate takes, 10,000,000, the product is 10^18, which fits 64 bits.
    const std::string& text = Value(name);
    if (!AllDigits(text) || text.front() == '0' || text.size() > 12)
      Refuse(codes::InvalidValue, std::string(name) + " 应为以分为单位的正整数，收到 \"" + text + "\"");
    const TFen value = std::stoll(text);
    if (value > MaxRequestFen) Refuse(codes::InvalidValue, std::string(name) + " 超出允许的范围");
    return value;
  }

  // A code written in decimal digits (BusinType, MoneyType ...).
  const std::string& Code(std::string_view name) const {
    // One or two digits, handed on as text. The detail queries compare money types as text too, so
    // "0" and "00" are different codes.
    const std::string& text = Value(name);
    if (!AllDigits(text) || text.size() > 2)
      Refuse(codes::InvalidValue, std::string(name) + " 应为数字代码，收到 \"" + text + "\"");
    return text;
  }

  // Free text that goes into the history.
  const std::string& Text(std::string_view name, bool required) const {
    // The length is counted in characters, not bytes, so Chinese text gets the same room as Latin.
    // Trim serves the emptiness test; the text returned keeps its blanks.
    const std::string& text = Value(name);
    if (required && Trim(text).empty()) Refuse(codes::InvalidValue, std::string(name) + " 不能为空");
    if (utf8::Length(text) > MaxTextChars)
      Refuse(codes::InvalidValue, std::string(name) + " 超过 " + std::to_string(MaxTextChars) + " 个字符");
    return text;
  }
};

TSimMarket::TSimMarket(TScenario scenario, LocalClock clock)
    : scenario_(std::move(scenario)), clock_(std::move(clock)) {}

std::optional<TSimTrader> TSimMarket::Trader(const std::string& id) const {
  // Returns a copy taken under the lock, so the caller can read it while requests go on. Handlers
  // already run under that lock and use c.Trader instead.
  std::lock_guard lock(mutex_);
  for (const auto& trader : scenario_.Traders)
    if (trader.ID == id) return trader;
  return std::nullopt;
}

const TSimBank* TSimMarket::Bank(const std::string& bankID) const {
  // Null for an unknown bank. Handlers that look up the bank of a signed account rely on
  // ParseScenario having refused accounts whose bank is missing.
  for (const auto& bank : scenario_.Banks)
    if (bank.BankID == bankID) return &bank;
  return nullptr;
}

std::string TSimMarket::NextCompWaterID(const std::string& date) {
  // Collected afresh for each number, from the three histories of all traders, because the
  // scenario may bring serial numbers of its own.
  std::set<std::string> used;
  for (const auto& t : scenario_.Traders) {
    for (const auto& x : t.Transfers) used.insert(x.CompWaterID);
    for (const auto& x : t.Exchanges) used.insert(x.CompWaterID);
    for (const auto& x : t.Applications) used.insert(x.CompWaterID);
  }
  // Date plus eight digits; the modulo keeps the width fixed when the counter passes 99999999. If
  // the counter reaches 1 and history already holds the date with "00000001", the loop goes on to
  // "00000002". The counter runs on across days.
  for (;;) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08llu",
                  static_cast<unsigned long long>(++compSerial_ % 100000000));
    std::string id = date + buffer;
    if (!used.count(id)) return id;
  }
}

std::string TSimMarket::NextBankWaterID(const std::string& bankID, const std::string& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06llu",
                static_cast<unsigned long long>(++bankSerials_[bankID] % 1000000));
  return bankID + date + buffer;
}

namespace {

// The value the middleware gives a parameter for a bank: the last matching record wins,
// as the client's permission look-up reads it.
std::optional<std::string> ParamOf(const TSimBank* bank, std::string_view param) {
  // No early exit on a match, so a later record replaces an earlier one. A null bank or a missing
  // parameter gives nullopt, which Allowed reads as not permitted.
  std::optional<std::string> value;
  if (!bank) return value;
  for (const auto& [name, v] : bank->Params)
    if (EqualsNoCase(Trim(name), param)) value = std::string(Trim(v));
  return value;
}

bool Allowed(const TSimBank* bank, std::string_view op) { return ParamOf(bank, op).value_or("1") == "0"; }

// "PASSWORD" lists the operations that take the bank password; the first record counts.
bool NeedsBankPassword(const TSimBank* bank, std::string_view op) {
  // Looks for the operation code anywhere in the value, so "50005,50006" asks for the password on
  // transfers both ways and not on balance queries.
  if (!bank) return false;
  for (const auto& [name, v] : bank->Params)
    if (EqualsNoCase(Trim(name), "PASSWORD")) return v.find(op) != std::string::npos;
  return false;
}

void RequireAllowed(const TSimBank* bank, std::string_view op, const char* what) {
  if (!Allowed(bank, op)) Refuse(codes::NotOffered, std::string("该银行未开通") + what + "业务");
}

void RequireBankUp(const TSimBank* bank) {
  if (bank && bank->Busy) Refuse(codes::BankBusy, "银行系统繁忙，请稍后再试");
}

void CheckBankPassword(const TSimAccount& account, const std::string& password) {
  if (password != account.BankPassword) Refuse(codes::WrongBankPassword, "银行密码错误");
}

void CheckNotLocked(const TSimTrader& trader) {
  if (trader.Locked) Refuse(codes::Locked, "资金密码已锁定，请与市场联系");
}

// Wrong passwords in a row lock the trader when the market says so.
void CheckFundsPassword(TSimTrader& trader, const std::string& password, int lockAfter) {
  // A locked trader is refused even with the right password. Otherwise the right one clears the
  // count, so wrong ones add up just while they come in a row. With lockAfter 3 the first two
  // answer WrongFundsPassword and the third Locked; with 0 they are counted but do not lock.
  // Nothing in the handlers clears Locked again.
  CheckNotLocked(trader);
  if (password == trader.FundsPassword) {
    trader.FailedPasswords = 0;
    return;
  }
  // The count goes up before the throw and stays up after it, since Handle answers the refusal
  // without undoing anything.
  ++trader.FailedPasswords;
  if (lockAfter > 0 && trader.FailedPasswords >= lockAfter) {
    trader.Locked = true;
    Refuse(codes::Locked, "资金密码连续错误 " + std::to_string(trader.FailedPasswords) + " 次，已锁定");
  }
  Refuse(codes::WrongFundsPassword, "资金密码错误");
}

// Returns the live account, so changes through the reference are kept. An empty bankID accepts the
// account at any bank. With the number unique per trader, a bank that does not match ends the
// search.
TSimAccount& RequireAccount(TSimTrader& trader, const std::string& acctNo, const std::string& bankID) {
  for (auto& account : trader.Accounts) {
    if (account.CustBankAcctNo != acctNo) continue;
    if (!bankID.empty() && bankID != account.BankID) break;
    return account;
  }
  Refuse(codes::NotSigned, "银行账号 " + acctNo + " 未与交易商 " + trader.ID + " 签约" +
                               (bankID.empty() ? std::string() : "（银行 " + Quoted(bankID) + "）"));
}

}  // namespace

// The trader is looked up before the trade code, so an unknown trader with an unknown code is
// answered as an unknown trader. Each branch returns or refuses, and refusals and standard
// exceptions become error replies instead of reaching the caller.
TSimReply TSimMarket::Handle(const TSimRequest& request) {
  std::lock_guard lock(mutex_);
  // Read once, so the date and time of a record, the trading hours test and the daily sums belong
  // to one moment even around midnight.
  const LocalDateTime now = clock_();
  TContext c{request, FormatYmd(now), FormatHms(now)};
  const std::string& code = request.TradeCode;
  try {
    // Every request names its trader.
    const std::string& id = c.Value("CustTradeID");
    for (auto& trader : scenario_.Traders)
      if (trader.ID == id) c.Trader = &trader;
    if (!c.Trader) Refuse(codes::UnknownTrader, "交易商号 " + id + " 不存在");

    if (code == "90001") return Login(c);
    if (code == "70002") {
      // The subcode has two characters, with "0" padded by a blank. In "10" and "11" the second
      // character gives the direction, 1 for money in.
      if (request.SubCode == "0 ") return SystemParams(c);
      if (request.SubCode == "10" || request.SubCode == "11")
        return CommissionQuery(c, request.SubCode[1] == '1');
      Refuse(codes::UnknownTradeCode, "交易 70002 不支持子代码 \"" + Quoted(request.SubCode) + "\"");
    }
    if (code == "90012") return WebUrl(c);
    if (code == "90003") return ChangePassword(c);
    if (code == "90004" || code == "90005") return Transfer(c, code == "90004");
    if (code == "90002") return TransferDetails(c);
    if (code == "50015") return CustodyBalance(c);
    if (code == "90006") return BankBalance(c);
    if (code == "90008" || code == "90009") return Exchange(c, code == "90009");
    if (code == "90010") return ExchangeDetails(c);
    if (code == "90011") return MarketFunds(c);
    if (code == "90013") return DepositApplication(c);
    if (code == "90014") return DepositApplications(c);
    if (code == "90015") return TransferState(c);
    Refuse(codes::UnknownTradeCode, "不支持的交易代码：" + code);
  } catch (const TRefusal& refusal) {
    return TSimReply::Error(refusal.Code, refusal.Message);
  } catch (const std::exception& e) {
    return TSimReply::Error(codes::SystemError, std::string("系统错误：") + e.what());
  }
}

TSimReply TSimMarket::Login(TContext& c) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  // Comes after the password check, so the special answer goes to a trader who entered the right
  // password, and the failure count is already cleared.
  if (!trader.LoginCode.empty()) {
    TSimReply reply = TSimReply::Error(trader.LoginCode, trader.LoginMessage);
    reply.Note = "登录应答 " + trader.LoginCode;
    return reply;
  }
  TSimReply reply = Records(LoginFields, "登录，签约账户 " + std::to_string(trader.Accounts.size()) + " 个");
  for (const auto& a : trader.Accounts)
    reply.Rows.push_back(
        {a.BankID, a.BankName, a.CustBankAcctNo, a.MoneyType, a.CompId, std::to_string(a.BankType), a.Url});
  return reply;
}

TSimReply TSimMarket::SystemParams(TContext&) {
  TSimReply reply = Records(ParamFields, "系统参数");
  for (const auto& bank : scenario_.Banks)
    for (const auto& [name, value] : bank.Params) reply.Rows.push_back({bank.BankID, name, value});
  return reply;
}

TSimReply TSimMarket::CommissionQuery(TContext& c, bool in) {
  // The amount travels in Memo; the bank is the one of the header.
  const std::string& bankID = c.Request.BankID;
  if (bankID.empty()) Refuse(codes::MissingField, "手续费查询缺少银行编号（报文头第 49 到 51 字节）");
  const auto& accounts = c.Trader->Accounts;
  if (std::none_of(accounts.begin(), accounts.end(),
                   [&](const TSimAccount& a) { return a.BankID == bankID; }))
    Refuse(codes::NotSigned, "交易商 " + c.Trader->ID + " 未与银行 " + Quoted(bankID) + " 签约");
  const TFen amount = c.Amount("Memo");
  const TSimBank* bank = Bank(bankID);
  // The same rule Transfer charges by, so the quoted fee is the one a transfer of this amount
  // would pay.
  const TFen fee = (in ? bank->CommissionIn : bank->CommissionOut).For(amount);
  TSimReply reply = Records(ParamFields, std::string(in ? "入金" : "出金") + "手续费 " + FormatYuan(fee));
  // The fee travels in the parameter layout: bank in OrderCode, operation code in Param and the
  // fee in fen in ProRet.
  reply.Rows.push_back({bankID, in ? "50005" : "50006", Fen(fee)});
  return reply;
}

TSimReply TSimMarket::WebUrl(TContext& c) {
  const std::string& bankID = c.Request.BankID;
  const auto& accounts = c.Trader->Accounts;
  const auto account = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const TSimAccount& a) { return a.BankID == bankID; });
  if (bankID.empty() || account == accounts.end())
    Refuse(codes::NotSigned, "交易商 " + c.Trader->ID + " 未与银行 " + Quoted(bankID) + " 签约");
  const std::string& sign = c.Value("Sign");
  const std::string& tradeType = c.Value("TradeType");
  if (sign != "0" && sign != "1") Refuse(codes::InvalidValue, "Sign 应为 0（网银）或 1（银联）");
  if (tradeType != "0" && tradeType != "1")
    Refuse(codes::InvalidValue, "TradeType 应为 0（出金）或 1（入金）");
  const std::string& money = c.Value("ChangeMoney");
  // Looser than Amount: 0 and leading zeros are allowed, and std::stoll followed by to_string
  // drops the zeros, so "000150" appears as 150 in the address.
  if (!AllDigits(money) || money.size() > 12) Refuse(codes::InvalidValue, "ChangeMoney 应为以分为单位的整数");
  const TSimBank* bank = Bank(bankID);
  if (sign == "1") RequireAllowed(bank, tradeType == "1" ? "UNIONPAYIN" : "UNIONPAYOUT", "银联出入金");
  // An account's own Url goes before the bank's page; with Sign 1 the bank's UnionPayUrl is used
  // whatever the account says.
  const std::string& base =
      sign == "0" ? (account->Url.empty() ? bank->WebUrl : account->Url) : bank->UnionPayUrl;
  std::string url;
  // The query is joined with "&" when the configured address already has a "?". Without an
  // address, url stays empty and no parameters are added.
  if (!base.empty()) {
    url = base + (base.find('?') == std::string::npos ? "?" : "&") + "TradeNo=" + c.Trader->ID +
          "&BankID=" + bankID + "&AcctNo=" + account->CustBankAcctNo + "&TradeType=" + tradeType +
          "&Amount=" + std::to_string(std::stoll(money)) + "&TradeDate=" + c.Date + "&TradeTime=" + c.Time;
  }
  // Two different answers: here a reply with the field name and no row, below a row whose value is
  // empty when no address is configured.
  if (bank && bank->UrlNoRecord) return Records({"URL"}, "网址应答无记录");
  TSimReply reply = Records(
      {"URL"}, std::string(sign == "0" ? "网银地址" : "银联地址") + (url.empty() ? "（未配置）" : ""));
  reply.Rows.push_back({url});
  return reply;
}

TSimReply TSimMarket::ChangePassword(TContext& c) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  const std::string& next = c.Value("NCustMoneyPwd");
  // Tests ASCII ranges directly, so the result does not depend on a locale. all_of is true for an
  // empty text; the length test below refuses that.
  const bool alnum = std::all_of(next.begin(), next.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  });
  if (next.size() < 6 || next.size() > 10 || !alnum)
    Refuse(codes::InvalidValue, "新资金密码应为 6 到 10 位数字或字母");
  trader.FundsPassword = next;
  TSimReply reply = Records({"ReturnCode", "ReturnMsg"}, "资金密码已修改");
  reply.Rows.push_back({codes::Success, "资金密码修改成功"});
  return reply;
}

// The checks come before the first balance change, so a refusal leaves money and history
// untouched. The password goes first: a wrong one is counted even when the rest of the request is
// faulty.
TSimReply TSimMarket::Transfer(TContext& c, bool in) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  TSimAccount& account = RequireAccount(trader, c.Value("CustBankAcctNo"), c.Request.BankID);
  const TSimBank* bank = Bank(account.BankID);
  const char* op = in ? "50005" : "50006";
  RequireAllowed(bank, op, in ? "入金" : "出金");
  if (NeedsBankPassword(bank, op)) CheckBankPassword(account, c.Value("CustBankPass"));
  const std::string businType = c.Code("BusinType");
  const std::string moneySty = c.Code("MoneySty");
  const std::string moneyType = c.Code("MoneyType");
  const TFen amount = c.Amount("ChangeMoney");
  const std::string memo = c.Text("Memo", false);

  const auto& market = scenario_.Market;
  if (!market.OpenTime.empty()) {
    // Times are six digits each, so comparing text compares times, both ends included. An opening
    // after the closing means a window over midnight: 210000-023000 lets in 220000 and 010000 but
    // not 120000.
    const bool open = market.OpenTime <= market.CloseTime
                          ? (c.Time >= market.OpenTime && c.Time <= market.CloseTime)
                          : (c.Time >= market.OpenTime || c.Time <= market.CloseTime);
    if (!open) Refuse(codes::Closed, "非交易时间，不能办理出入金");
  }
  RequireBankUp(bank);
  if (bank->SingleLimit > 0 && amount > bank->SingleLimit)
    Refuse(codes::SingleLimit, "超出单笔划转限额 " + FormatYuan(bank->SingleLimit) + " 元");
  if (bank->DailyLimit > 0) {
    // Adds up both directions for this account on this day, counting records in state "0". With a
    // limit of 500000 fen and 400000 already moved, 100000 still passes and 100001 does not.
    TFen today = 0;
    for (const auto& t : trader.Transfers)
      if (t.TradeDate == c.Date && t.WaterState == "0" && t.CustBankAcctNo == account.CustBankAcctNo)
        today += t.ChangeMoney;
    if (today + amount > bank->DailyLimit)
      Refuse(codes::DailyLimit, "超出当日累计划转限额 " + FormatYuan(bank->DailyLimit) + " 元");
  }

  const TFen fee = (in ? bank->CommissionIn : bank->CommissionOut).For(amount);
  // The bank gives the full amount and the market books it less the fee: 100000 fen at a fee of 50
  // takes 100000 from BankFunds, adds 99950 to MarketFunds and 100000 to CustodyBalance. The fee
  // may be paid out of the incoming money, hence `+ amount` in the test.
  if (in) {
    if (account.BankFunds < amount) Refuse(codes::BankFundsShort, "银行账户余额不足，不能入金");
    if (trader.MarketFunds - trader.FrozenFunds + amount < fee)
      Refuse(codes::MarketFundsShort, "可用资金不足以支付手续费 " + FormatYuan(fee) + " 元");
    account.BankFunds -= amount;
    trader.MarketFunds += amount - fee;
    account.CustodyBalance += amount;
  } else {
    // Here the fee comes on top: 100000 fen at a fee of 50 needs 100050 usable, while the bank
    // receives 100000. Frozen funds do not count as usable.
    if (trader.MarketFunds - trader.FrozenFunds < amount + fee)
      Refuse(codes::MarketFundsShort, "可用资金不足，不能出金");
    trader.MarketFunds -= amount + fee;
    account.BankFunds += amount;
    account.CustodyBalance -= amount;
  }

  // The state fields keep their defaults; "0" in WaterState is what the daily limit,
  // CustodyBalance and MarketFunds count, so the transfer shows in them at once.
  TSimTransfer t;
  t.TradeDate = c.Date;
  t.TradeTime = c.Time;
  t.CompWaterID = NextCompWaterID(c.Date);
  t.BankWaterID = NextBankWaterID(account.BankID, c.Date);
  t.BankID = account.BankID;
  t.CustBankAcctNo = account.CustBankAcctNo;
  t.TradeType = in ? "1" : "0";
  t.BusinType = businType;
  t.MoneySty = moneySty;
  t.MoneyType = moneyType;
  t.ChangeMoney = amount;
  t.CommMoney = fee;
  t.Memo = memo;
  trader.Transfers.push_back(t);

  TSimReply reply = Records(TransferReplyFields, std::string(in ? "入金 " : "出金 ") + FormatYuan(amount) +
                                                     " 元，流水 " + t.CompWaterID + "，市场资金 " +
                                                     FormatYuan(trader.MarketFunds) + " 元");
  reply.Rows.push_back({t.CompWaterID, t.BankWaterID, t.TradeDate, t.TradeTime, trader.ID, t.BankID,
                        t.CustBankAcctNo, t.TradeType, Fen(t.ChangeMoney), Fen(t.CommMoney), t.WaterState,
                        t.Memo});
  return reply;
}

TSimReply TSimMarket::TransferDetails(TContext& c) {
  TSimTrader& trader = *c.Trader;
  const std::string& acctNo = c.Value("CustBankAcctNo");
  // Called for its refusal, the result is not needed: an unknown number gets an error, not an
  // empty list. The empty bank accepts an account at any bank.
  if (!acctNo.empty()) RequireAccount(trader, acctNo, "");
  const std::string& moneyType = c.Value("MoneyType");
  TSimReply reply = Records(DetailFields, "");
  for (const auto& t : trader.Transfers) {
    // Empty filters let every record through; the order is that of the history, scenario records
    // first and new ones after.
    if (!acctNo.empty() && t.CustBankAcctNo != acctNo) continue;
    if (!moneyType.empty() && t.MoneyType != moneyType) continue;
    reply.Rows.push_back({t.TradeDate, t.TradeTime, t.CompWaterID, t.BankWaterID, t.BankID, t.CustBankAcctNo,
                          trader.ID, trader.CardIDType, t.TradeType, t.BusinType, t.MoneySty, t.MoneyType,
                          Fen(t.ChangeMoney), Fen(t.CommMoney), t.WaterState, t.CheckState, t.TradeStart,
                          t.Memo});
  }
  reply.Note = "转账明细 " + std::to_string(reply.Rows.size()) + " 条";
  return reply;
}

TSimReply TSimMarket::CustodyBalance(TContext& c) {
  TSimTrader& trader = *c.Trader;
  TSimAccount& account = RequireAccount(trader, c.Value("CustBankAcctNo"), c.Request.BankID);
  const TSimBank* bank = Bank(account.BankID);
  RequireAllowed(bank, "50015", "监管余额查询");
  if (NeedsBankPassword(bank, "50015")) CheckBankPassword(account, c.Value("CustBankPass"));
  const std::string& date = c.Value("QueryDate");
  // Makes the text comparisons below valid, since dates in yyyymmdd form sort as text in calendar
  // order.
  if (!IsValidDate(date)) Refuse(codes::InvalidValue, "QueryDate 应为 yyyymmdd 格式的日期");
  RequireBankUp(bank);
  // The balance now, rolled back over the transfers after the day asked for.
  TFen current = account.CustodyBalance, inMoney = 0, outMoney = 0;
  // Example with 1000000 fen now, 200000 in after the day, and 300000 in and 100000 out on it:
  // current becomes 800000, the day's closing balance, and LastBalance is 800000 - 300000 + 100000
  // = 600000. Just local values change; the account keeps its balance.
  for (const auto& t : trader.Transfers) {
    if (t.CustBankAcctNo != account.CustBankAcctNo || t.WaterState != "0") continue;
    const TFen signedAmount = t.TradeType == "1" ? t.ChangeMoney : -t.ChangeMoney;
    if (t.TradeDate > date) current -= signedAmount;
    if (t.TradeDate == date) (t.TradeType == "1" ? inMoney : outMoney) += t.ChangeMoney;
  }
  TSimReply reply = Records(CustodyFields, "监管余额 " + date);
  reply.Rows.push_back({date, account.BankID, account.BankName, account.CustBankAcctNo, trader.ID,
                        account.MoneyType, Fen(current - inMoney + outMoney), Fen(inMoney), Fen(outMoney),
                        Fen(current), c.Text("Memo", false)});
  return reply;
}

TSimReply TSimMarket::BankBalance(TContext& c) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  TSimAccount& account = RequireAccount(trader, c.Value("CustBankAcctNo"), c.Request.BankID);
  const TSimBank* bank = Bank(account.BankID);
  RequireAllowed(bank, "50017", "银行资金余额查询");
  if (NeedsBankPassword(bank, "50017")) CheckBankPassword(account, c.Value("CustBankPass"));
  RequireBankUp(bank);
  TSimReply reply = Records(CardFields, "银行资金余额");
  reply.Rows.push_back({account.BankID, account.BankName, account.CustBankAcctNo, trader.ID,
                        account.MoneyType, Fen(account.BankFunds), Fen(account.BankFunds),
                        Fen(account.BankFunds), c.Text("Memo", false)});
  return reply;
}

TSimReply TSimMarket::Exchange(TContext& c, bool settlement) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  TSimAccount& account = RequireAccount(trader, c.Value("CustBankAcctNo"), c.Request.BankID);
  const TSimBank* bank = Bank(account.BankID);
  const char* op = settlement ? "90009" : "90008";
  if (bank->ExchangeRate == 0) Refuse(codes::NotOffered, "该账户不办理外汇业务");
  RequireAllowed(bank, op, settlement ? "结汇" : "购汇");
  if (NeedsBankPassword(bank, op)) CheckBankPassword(account, c.Value("CustBankPass"));
  TSimExchange x;
  x.BusinType = c.Code("BusinType");
  x.MoneySty = c.Code("MoneySty");
  x.BaseMoneyType = c.Code("BaseMoneyType");
  x.Sign = x.BaseMoneyType;
  x.MoneyType = c.Code("MoneyType");
  x.ChangeMoney = c.Amount("ChangeMoney");
  x.Memo = c.Text("Memo", false);
  RequireBankUp(bank);
  x.Rate = bank->ExchangeRate;
  // Cents times a rate scaled by 10000 give fen after the division, rounded half up: 123 cents at
  // 71234 give (8761782 + 5000) / 10000 = 876 fen.
  x.ExchangeMoney = (x.ChangeMoney * x.Rate + 5000) / 10000;
  // Both sides of the trade are on the bank account; MarketFunds is not touched and no commission
  // is charged. Each branch tests the side it takes from before changing either.
  if (settlement) {
    if (account.ForeignFunds < x.ChangeMoney) Refuse(codes::BankFundsShort, "外币余额不足，不能结汇");
    account.ForeignFunds -= x.ChangeMoney;
    account.BankFunds += x.ExchangeMoney;
  } else {
    if (account.BankFunds < x.ExchangeMoney) Refuse(codes::BankFundsShort, "人民币余额不足，不能购汇");
    account.BankFunds -= x.ExchangeMoney;
    account.ForeignFunds += x.ChangeMoney;
  }
  x.TradeDate = c.Date;
  x.TradeTime = c.Time;
  x.CompWaterID = NextCompWaterID(c.Date);
  x.BankWaterID = NextBankWaterID(account.BankID, c.Date);
  x.CustBankAcctNo = account.CustBankAcctNo;
  x.TradeType = settlement ? "1" : "0";
  trader.Exchanges.push_back(x);

  TSimReply reply =
      Records(ExchangeReplyFields, std::string(settlement ? "结汇 " : "购汇 ") + FormatYuan(x.ChangeMoney) +
                                       "，折合 " + FormatYuan(x.ExchangeMoney) + " 元");
  reply.Rows.push_back({x.CompWaterID, x.BankWaterID, x.TradeDate, x.TradeTime, x.CustBankAcctNo, x.TradeType,
                        Fen(x.ChangeMoney), FormatRate(x.Rate), Fen(x.ExchangeMoney), x.WaterState, x.Memo});
  return reply;
}

TSimReply TSimMarket::ExchangeDetails(TContext& c) {
  TSimTrader& trader = *c.Trader;
  const std::string& acctNo = c.Value("CustBankAcctNo");
  if (!acctNo.empty()) RequireAccount(trader, acctNo, "");
  TSimReply reply = Records(ExchangeDetailFields, "");
  for (const auto& x : trader.Exchanges) {
    if (!acctNo.empty() && x.CustBankAcctNo != acctNo) continue;
    reply.Rows.push_back({x.TradeDate, x.TradeTime, x.CompWaterID, x.BankWaterID, x.CustBankAcctNo,
                          x.TradeType, x.BusinType, x.MoneySty, x.BaseMoneyType, x.Sign, x.MoneyType,
                          Fen(x.ChangeMoney), FormatRate(x.Rate), Fen(x.ExchangeMoney), x.WaterState,
                          x.DealState, x.CheckState, x.Memo});
  }
  reply.Note = "购汇结汇明细 " + std::to_string(reply.Rows.size()) + " 条";
  return reply;
}

TSimReply TSimMarket::MarketFunds(TContext& c) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  // Funds at the market need no bank, so the permission counts when the header names a bank the
  // scenario has.
  if (!c.Request.BankID.empty() && Bank(c.Request.BankID))
    RequireAllowed(Bank(c.Request.BankID), "90011", "市场资金查询");
  // LastBalance is worked back from the balance now: with 1099950 fen after 100000 in at a fee of
  // 50, it is 1099950 - 100000 + 0 + 50 = 1000000. The fees have to be added back because Transfer
  // took them from MarketFunds in both directions.
  TFen inMoney = 0, outMoney = 0, fees = 0;
  for (const auto& t : trader.Transfers) {
    if (t.TradeDate != c.Date || t.WaterState != "0") continue;
    (t.TradeType == "1" ? inMoney : outMoney) += t.ChangeMoney;
    fees += t.CommMoney;
  }
  const TFen usable = trader.MarketFunds - trader.FrozenFunds;
  TSimReply reply = Records(MarketFields, "市场资金 " + FormatYuan(trader.MarketFunds) + " 元");
  reply.Rows.push_back({trader.ID, trader.Name, Fen(trader.MarketFunds - inMoney + outMoney + fees),
                        Fen(inMoney), Fen(outMoney), Fen(trader.FrozenFunds), Fen(usable), Fen(usable),
                        Fen(trader.MarketFunds)});
  return reply;
}

// Records a request and moves no money; CheckState keeps its default "0", and nothing in the
// handlers changes it.
TSimReply TSimMarket::DepositApplication(TContext& c) {
  TSimTrader& trader = *c.Trader;
  CheckFundsPassword(trader, c.Value("CustMoneyPwd"), scenario_.Market.LockAfterFailures);
  TSimAccount& account = RequireAccount(trader, c.Value("CustBankAcctNo"), c.Request.BankID);
  RequireAllowed(Bank(account.BankID), "90013", "入金登记申请");
  TSimApplication a;
  a.BusinType = c.Code("BusinType");
  a.MoneySty = c.Code("MoneySty");
  a.MoneyType = c.Code("MoneyType");
  a.ChangeMoney = c.Amount("ChangeMoney");
  a.InOutStart = c.Value("InOutStart");
  if (a.InOutStart != "1" && a.InOutStart != "2")
    Refuse(codes::InvalidValue, "InOutStart 应为 1（他行现金）或 2（他行转账）");
  a.RelName = c.Text("RelName", true);
  a.RelDate = c.Value("RelDate");
  if (!IsValidDate(a.RelDate)) Refuse(codes::InvalidValue, "RelDate 应为 yyyymmdd 格式的日期");
  a.RelBankName = c.Text("RelBankName", true);
  a.RelAccount = c.Text("RelAccount", true);
  a.WithBankPass = !c.Value("CustBankPass").empty();
  c.Text("IP", false);
  a.Memo = c.Text("Memo", false);
  a.ApplyDate = c.Date;
  a.ApplyTime = c.Time;
  a.CompWaterID = NextCompWaterID(c.Date);
  a.CustBankAcctNo = account.CustBankAcctNo;
  trader.Applications.push_back(a);
  TSimReply reply = Records(ApplicationReplyFields,
                            "入金登记申请 " + FormatYuan(a.ChangeMoney) + " 元，流水 " + a.CompWaterID);
  reply.Rows.push_back(
      {a.CompWaterID, a.ApplyDate, a.ApplyTime, a.CustBankAcctNo, Fen(a.ChangeMoney), a.CheckState, a.Memo});
  return reply;
}

TSimReply TSimMarket::DepositApplications(TContext& c) {
  TSimTrader& trader = *c.Trader;
  const std::string& acctNo = c.Value("CustBankAcctNo");
  if (!acctNo.empty()) RequireAccount(trader, acctNo, "");
  const std::string& moneyType = c.Value("MoneyType");
  TSimReply reply = Records(ApplicationFields, "");
  for (const auto& a : trader.Applications) {
    if (!acctNo.empty() && a.CustBankAcctNo != acctNo) continue;
    if (!moneyType.empty() && a.MoneyType != moneyType) continue;
    reply.Rows.push_back({a.ApplyDate, a.ApplyTime, a.CompWaterID, a.CustBankAcctNo, trader.ID,
                          trader.CardIDType, a.TradeType, a.BusinType, a.MoneySty, a.MoneyType, a.InOutStart,
                          Fen(a.ChangeMoney), a.RelName, a.RelDate, a.RelBankName, a.RelAccount, a.CheckState,
                          a.Memo});
  }
  reply.Note = "入金登记申请 " + std::to_string(reply.Rows.size()) + " 条";
  return reply;
}

TSimReply TSimMarket::TransferState(TContext& c) {
  TSimTrader& trader = *c.Trader;
  if (!c.Request.BankID.empty() && Bank(c.Request.BankID))
    RequireAllowed(Bank(c.Request.BankID), "90015", "出入金状态查询");
  // Trimmed, so a serial number sent with blanks around it still matches; one of blanks alone is
  // refused as empty.
  const std::string serial(Trim(c.Value("CompWaterID")));
  const std::string& tradeType = c.Value("TradeType");
  if (serial.empty()) Refuse(codes::InvalidValue, "CompWaterID 不能为空");
  // Looks through transfers alone, so the serial number of an exchange or application ends in
  // UnknownSerial. An empty TradeType matches both directions; serial numbers are unique, so the
  // first match is the answer.
  for (const auto& t : trader.Transfers) {
    if (t.CompWaterID != serial || (!tradeType.empty() && t.TradeType != tradeType)) continue;
    TSimReply reply = Records(StateFields, "流水 " + serial + " 状态 " + t.WaterState);
    reply.Rows.push_back({t.CompWaterID, t.BankWaterID, t.TradeDate, t.TradeTime, t.TradeType,
                          Fen(t.ChangeMoney), t.WaterState});
    return reply;
  }
  Refuse(codes::UnknownSerial, "没有流水号为 " + serial + " 的出入金记录");
}

}  // namespace vantrel::middleware
