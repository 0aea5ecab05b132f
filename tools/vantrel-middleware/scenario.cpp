#include "scenario.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "common/file_system.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "common/utf8.h"

namespace vantrel::middleware {

// Works in whole fen: 12345 fen at RateBp 5 gives (61725 + 5000) / 10000 = 6, which a Min of 10
// then lifts to 10. RateBp 0 with a Min above 0 is a flat fee.
TFen TCommissionRule::For(TFen amount) const {
  if (RateBp == 0 && Min == 0) return 0;
  // Rounded half up to the fen.
  TFen fee = (amount * RateBp + 5000) / 10000;
  // Min is applied before Max, so Max would win if the two crossed; the Commission setter refuses
  // such a rule. Max 0 means no upper bound, hence the test before the second step.
  fee = std::max(fee, Min);
  if (Max > 0) fee = std::min(fee, Max);
  return fee;
}

namespace {

constexpr TFen MaxScenarioFen = 100'000'000'000'000;  // a trillion yuan, far from overflow

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits, optionally "." and at most `decimals` more digits, scaled by 10^decimals.
bool ParseScaled(std::string_view text, int decimals, std::int64_t& out) {
  // Without a point `dot` is npos and substr(0, dot) yields the whole text. ".5" fails on the
  // empty whole part and "5." on the empty fraction, while a sign or separator fails the digit
  // test.
  const auto dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // Up to 18 digits in all fit a 64-bit value once scaled.
  if (!AllDigits(whole) || whole.size() > 15 || whole.size() + std::size_t(decimals) > 18) return false;
  if (dot != std::string_view::npos && (!AllDigits(fraction) || fraction.size() > std::size_t(decimals)))
    return false;
  std::int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  // Shifts one decimal place per round and fills the places the text left out with zero: "7.12"
  // with 4 decimals runs 7, 71, 712, 7120, 71200.
  for (int i = 0; i < decimals; ++i) {
    value *= 10;
    if (std::size_t(i) < fraction.size()) value += fraction[i] - '0';
  }
  out = value;
  return true;
}

std::string FormatScaled(std::int64_t value, int decimals) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  if (digits.size() <= std::size_t(decimals)) digits.insert(0, decimals + 1 - digits.size(), '0');
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  digits.insert(digits.size() - decimals, ".");
  VANTREL_STRING_COPY_END
  if (negative) digits.insert(0, 1, '-');
  return digits;
}

struct TRawEntry {
  std::string Key;   // lower case
  std::string Name;  // as written
  std::string Value;
  int Line = 0;
};

// One section with its entries in file order. ParseScenario keeps pointers to these while it links
// records, so the vector that Split returns must stay unchanged until linking is done.
struct TRawSection {
  std::string Kind;  // lower case
  std::string Argument;
  int Line = 0;
  std::vector<TRawEntry> Entries;
};

class TParser {
 public:
  explicit TParser(std::string_view sourceName) : source_(sourceName) {}

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw TScenarioError(source_ + "，第 " + std::to_string(line) + " 行：" + what);
  }

  // Knows the syntax but not the section kinds: unknown kinds and keys are left to ParseScenario
  // and Apply. Lines are counted from 1, blank and comment lines included, so that messages match
  // what an editor shows.
  std::vector<TRawSection> Split(std::string_view text) const {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<TRawSection> sections;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = Trim(text.substr(pos, end - pos));
      pos = end + 1;
      ++lineNo;
      if (line.empty() || line.front() == ';' || line.front() == '#') {
        if (end == text.size()) break;
        continue;
      }
      if (line.front() == '[') {
        // A lone "[" ends here as well, since its last character is not "]"; the substr below
        // therefore has two characters to drop.
        if (line.back() != ']') Fail(lineNo, "节名缺少 \"]\"");
        std::string_view inner = Trim(line.substr(1, line.size() - 2));
        const auto blank = inner.find(' ');
        TRawSection section;
        section.Kind = AsciiLower(inner.substr(0, blank));
        section.Argument = blank == std::string_view::npos ? "" : std::string(Trim(inner.substr(blank + 1)));
        section.Line = lineNo;
        sections.push_back(std::move(section));
      } else {
        // Splits at the first "=", so a value may contain more of them, as a web address with a
        // query does.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) Fail(lineNo, "应为 \"键=值\"");
        if (sections.empty()) Fail(lineNo, "键值出现在任何节之前");
        const std::string_view name = Trim(line.substr(0, eq));
        TRawEntry entry{AsciiLower(name), std::string(name), std::string(Trim(line.substr(eq + 1))), lineNo};
        if (entry.Key.empty()) Fail(lineNo, "键名为空");
        // Keys are compared in lower case and within this section: "Name" and "name" clash, while
        // another section may use the key again.
        for (const auto& other : sections.back().Entries)
          if (other.Key == entry.Key) Fail(lineNo, "键 " + entry.Name + " 重复");
        CheckText(lineNo, entry.Value);
        sections.back().Entries.push_back(std::move(entry));
      }
      if (end == text.size()) break;
    }
    return sections;
  }

  // Values travel on the wire in GBK between 0x08 separators.
  void CheckText(int line, std::string_view value) const {
    if (value.find('\x08') != std::string_view::npos || value.find('\r') != std::string_view::npos)
      Fail(line, "值中含有控制字符");
    // Found here, a character without a GBK form is reported with its line; later it would surface
    // as a TextError when the reply is packed.
    if (!TryUtf8ToGbk(value)) Fail(line, "值中含有 GBK 无法表示的字符");
  }

  const std::string& Source() const { return source_; }

 private:
  std::string source_;
};

using TSetter = std::function<bool(const std::string& value)>;

// Applies the entries of one section through its key table; unknown keys are errors.
void Apply(const TParser& parser, const TRawSection& section, const std::map<std::string, TSetter>& keys,
           std::initializer_list<const char*> required = {}) {
  // Setters run in file order and write into the record at once. Table keys have to be lower case,
  // since entry.Key is; an upper-case one would never be found.
  for (const auto& entry : section.Entries) {
    const auto it = keys.find(entry.Key);
    if (it == keys.end()) parser.Fail(entry.Line, "[" + section.Kind + "] 中没有键 " + entry.Name);
    if (!it->second(entry.Value)) parser.Fail(entry.Line, entry.Name + " 的值无效：" + entry.Value);
  }
  // A required key has to be there with a value: "Name=" passes the Text setter but is caught
  // here. The section's line is reported, as a missing key has none of its own.
  for (const char* name : required) {
    const std::string key = AsciiLower(name);
    const bool present = std::any_of(section.Entries.begin(), section.Entries.end(),
                                     [&](const TRawEntry& e) { return e.Key == key && !e.Value.empty(); });
    if (!present) parser.Fail(section.Line, "[" + section.Kind + "] 缺少 " + name);
  }
}

// This and the setters below capture their target by reference, so a table must not outlive the
// record it fills; the callers build it inside the Apply call.
TSetter Text(std::string& target) {
  return [&target](const std::string& v) {
    target = v;
    return true;
  };
}
TSetter Code(std::string& target) {
  return [&target](const std::string& v) {
    if (!AllDigits(v)) return false;
    target = v;
    return true;
  };
}
TSetter Date(std::string& target) {
  return [&target](const std::string& v) {
    if (!IsValidDate(v)) return false;
    target = v;
    return true;
  };
}
TSetter Time(std::string& target) {
  return [&target](const std::string& v) {
    if (!IsValidTime(v)) return false;
    target = v;
    return true;
  };
}
TSetter Money(TFen& target) {
  return [&target](const std::string& v) { return ParseYuan(v, target) && target <= MaxScenarioFen; };
}
TSetter Flag(bool& target) {
  return [&target](const std::string& v) {
    if (v != "0" && v != "1") return false;
    target = v == "1";
    return true;
  };
}
// Six digits at most keep std::stoi inside int before the range test; both bounds are allowed
// values.
TSetter Integer(int& target, int low, int high) {
  return [&target, low, high](const std::string& v) {
    if (!AllDigits(v) || v.size() > 6) return false;
    const int value = std::stoi(v);
    if (value < low || value > high) return false;
    target = value;
    return true;
  };
}
TSetter OneOf(std::string& target, std::initializer_list<const char*> allowed) {
  std::vector<std::string> values(allowed.begin(), allowed.end());
  return [&target, values](const std::string& v) {
    if (std::find(values.begin(), values.end(), v) == values.end()) return false;
    target = v;
    return true;
  };
}
// "rate,min,max": ten-thousandths of the amount, then yuan bounds.
TSetter Commission(TCommissionRule& target) {
  return [&target](const std::string& v) {
    const auto a = v.find(',');
    const auto b = a == std::string::npos ? a : v.find(',', a + 1);
    if (b == std::string::npos) return false;
    const std::string rate(Trim(std::string_view(v).substr(0, a)));
    // Built aside and assigned at the end, so a refused text leaves the target alone.
    // "15,1.00,50.00" gives RateBp 15, Min 100 and Max 5000 fen: on 1000000 fen the fee is 1500,
    // on 10000 fen it is lifted from 15 to 100.
    TCommissionRule rule;
    if (!AllDigits(rate) || rate.size() > 5) return false;
    rule.RateBp = std::stoi(rate);
    if (rule.RateBp > 10000) return false;
    if (!ParseYuan(Trim(std::string_view(v).substr(a + 1, b - a - 1)), rule.Min)) return false;
    if (!ParseYuan(Trim(std::string_view(v).substr(b + 1)), rule.Max)) return false;
    if (rule.Max > 0 && rule.Max < rule.Min) return false;
    target = rule;
    return true;
  };
}

// The trader and account a history section belongs to, found after all sections are read.
struct TPending {
  const TRawSection* Section = nullptr;
  std::string Trader;
  std::string Account;
};

}  // namespace

bool ParseYuan(std::string_view text, TFen& fen) { return ParseScaled(text, 2, fen); }
std::string FormatYuan(TFen fen) { return FormatScaled(fen, 2); }
// The bound of 10,000,000 is a rate of 1000.0000. Together with the largest request amount in
// sim_market.cpp it keeps the product of an exchange within 64 bits. `rate` is written even when
// the bound refuses it.
bool ParseRate(std::string_view text, std::int64_t& rate) {
  return ParseScaled(text, 4, rate) && rate > 0 && rate <= 10'000'000;
}
std::string FormatRate(std::int64_t rate) { return FormatScaled(rate, 4); }

// The digit test has to come before std::stoi, which throws on text without digits. February has
// 28 days in 1900 and 29 in 2000, by the century rule below.
bool IsValidDate(std::string_view text) {
  if (text.size() != 8 || !AllDigits(text)) return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(4, 2)));
  const int day = std::stoi(std::string(text.substr(6, 2)));
  if (year < 1900 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsValidTime(std::string_view text) {
  if (text.size() != 6 || !AllDigits(text)) return false;
  return std::stoi(std::string(text.substr(0, 2))) < 24 && std::stoi(std::string(text.substr(2, 2))) < 60 &&
         std::stoi(std::string(text.substr(4, 2))) < 60;
}

// Reads in two passes. The first handles sections in file order and fills banks and traders at
// once, while accounts and history are set aside with the section they came from; the second
// attaches them. So an account may stand above its trader or bank, but [params] needs its [bank]
// section above it.
TScenario ParseScenario(std::string_view text, std::string_view sourceName) {
  std::string converted;
  if (!utf8::IsValid(text)) {
    // `text` becomes a view of `converted`, which is declared outside the block so that the bytes
    // last through the parse.
    converted = GbkToUtf8(text);
    text = converted;
  }
  const TParser parser(sourceName);
  const std::vector<TRawSection> sections = parser.Split(text);

  TScenario scenario;
  // These lists run in step with a second one: index i of accounts and accountTraders, or of
  // transfers and transferValues, belongs to the same section.
  std::vector<std::pair<const TRawSection*, TSimAccount>> accounts;
  std::vector<std::string> accountTraders;
  std::vector<TPending> transfers, exchanges, applications;
  std::vector<TSimTransfer> transferValues;
  std::vector<TSimExchange> exchangeValues;
  std::vector<TSimApplication> applicationValues;
  // Positions instead of pointers, since the bank and trader vectors may move their elements as
  // they grow.
  std::map<std::string, std::size_t> bankIndex, traderIndex;
  bool marketSeen = false;

  for (const auto& section : sections) {
    const std::string& kind = section.Kind;
    if (kind == "market") {
      if (marketSeen) parser.Fail(section.Line, "[market] 重复");
      marketSeen = true;
      auto& m = scenario.Market;
      std::string hours;
      Apply(parser, section,
            {{"name", Text(m.Name)},
             {"tradinghours", Text(hours)},
             {"lockafterfailures", Integer(m.LockAfterFailures, 0, 100)}});
      // Without TradingHours both times stay empty, which Transfer takes as open around the clock.
      // A missing dash leaves CloseTime empty and so fails the time test; blanks around the dash
      // fail it too.
      if (!hours.empty()) {
        const auto dash = hours.find('-');
        m.OpenTime = hours.substr(0, dash);
        m.CloseTime = dash == std::string::npos ? "" : hours.substr(dash + 1);
        if (!IsValidTime(m.OpenTime) || !IsValidTime(m.CloseTime))
          parser.Fail(section.Line, "TradingHours 应为 hhmmss-hhmmss");
      }
    } else if (kind == "bank") {
      TSimBank bank;
      bank.BankID = section.Argument;
      // Three bytes is what the request header has for the bank (bytes 49 to 51), so a longer
      // number could not be asked for.
      if (bank.BankID.empty() || bank.BankID.size() > 3 || bank.BankID.find(' ') != std::string::npos)
        parser.Fail(section.Line, "银行编号应为 1 到 3 个字符：[bank 002]");
      if (bankIndex.count(bank.BankID)) parser.Fail(section.Line, "银行 " + bank.BankID + " 重复");
      std::string rate;
      Apply(parser, section,
            {{"name", Text(bank.Name)},
             {"weburl", Text(bank.WebUrl)},
             {"unionpayurl", Text(bank.UnionPayUrl)},
             {"urlnorecord", Flag(bank.UrlNoRecord)},
             {"commissionin", Commission(bank.CommissionIn)},
             {"commissionout", Commission(bank.CommissionOut)},
             {"singlelimit", Money(bank.SingleLimit)},
             {"dailylimit", Money(bank.DailyLimit)},
             {"busy", Flag(bank.Busy)},
             {"exchangerate", [&](const std::string& v) { return ParseRate(v, bank.ExchangeRate); }}},
            {"Name"});
      bankIndex[bank.BankID] = scenario.Banks.size();
      scenario.Banks.push_back(std::move(bank));
    } else if (kind == "params") {
      const auto it = bankIndex.find(section.Argument);
      if (it == bankIndex.end())
        parser.Fail(section.Line, "[params] 之前没有银行 " + section.Argument + " 的 [bank] 节");
      auto& params = scenario.Banks[it->second].Params;
      if (!params.empty()) parser.Fail(section.Line, "银行 " + section.Argument + " 的 [params] 重复");
      // Keys are the parameter codes as the middleware sends them; the spelling is kept.
      for (const auto& entry : section.Entries) params.emplace_back(entry.Name, entry.Value);
    } else if (kind == "trader") {
      TSimTrader trader;
      trader.ID = section.Argument;
      if (trader.ID.empty() || trader.ID.size() > 20 || trader.ID.find(' ') != std::string::npos)
        parser.Fail(section.Line, "交易商号应为 1 到 20 个字符：[trader A001]");
      if (traderIndex.count(trader.ID)) parser.Fail(section.Line, "交易商 " + trader.ID + " 重复");
      Apply(parser, section,
            {{"name", Text(trader.Name)},
             {"fundspassword", Text(trader.FundsPassword)},
             {"cardidtype", Code(trader.CardIDType)},
             {"marketfunds", Money(trader.MarketFunds)},
             {"frozenfunds", Money(trader.FrozenFunds)},
             {"logincode", [&](const std::string& v) { return v.size() == 5 && Code(trader.LoginCode)(v); }},
             {"loginmessage", Text(trader.LoginMessage)},
             {"locked", Flag(trader.Locked)}},
            {"FundsPassword"});
      // Login sends a non-empty LoginCode as an error reply, which the code 00000 would
      // contradict; leaving the key out gives a normal login.
      if (trader.LoginCode == "00000") parser.Fail(section.Line, "LoginCode 不能为 00000");
      traderIndex[trader.ID] = scenario.Traders.size();
      scenario.Traders.push_back(std::move(trader));
    } else if (kind == "account") {
      TSimAccount account;
      std::string trader;
      Apply(parser, section,
            {{"trader", Text(trader)},
             {"bankid", Text(account.BankID)},
             {"bankname", Text(account.BankName)},
             {"custbankacctno", Text(account.CustBankAcctNo)},
             {"moneytype", Code(account.MoneyType)},
             {"compid", Text(account.CompId)},
             {"banktype", Integer(account.BankType, 0, 3)},
             {"url", Text(account.Url)},
             {"bankpassword", Text(account.BankPassword)},
             {"bankfunds", Money(account.BankFunds)},
             {"foreignfunds", Money(account.ForeignFunds)},
             {"custodybalance", Money(account.CustodyBalance)}},
            {"Trader", "BankID", "CustBankAcctNo"});
      accounts.emplace_back(&section, std::move(account));
      accountTraders.push_back(trader);
    } else if (kind == "transfer") {
      TSimTransfer t;
      TPending pending{&section, {}, {}};
      Apply(parser, section,
            {{"trader", Text(pending.Trader)},
             {"account", Text(pending.Account)},
             {"date", Date(t.TradeDate)},
             {"time", Time(t.TradeTime)},
             {"type", OneOf(t.TradeType, {"0", "1"})},
             {"money", Money(t.ChangeMoney)},
             {"commission", Money(t.CommMoney)},
             {"state", Code(t.WaterState)},
             {"checkstate", Code(t.CheckState)},
             {"start", Code(t.TradeStart)},
             {"busintype", Code(t.BusinType)},
             {"moneysty", Code(t.MoneySty)},
             {"moneytype", Code(t.MoneyType)},
             {"compwaterid", Text(t.CompWaterID)},
             {"bankwaterid", Text(t.BankWaterID)},
             {"memo", Text(t.Memo)}},
            {"Trader", "Account", "Date", "Time", "Type", "Money", "CompWaterID"});
      transfers.push_back(pending);
      transferValues.push_back(std::move(t));
    } else if (kind == "exchange") {
      TSimExchange x;
      TPending pending{&section, {}, {}};
      Apply(parser, section,
            {{"trader", Text(pending.Trader)},
             {"account", Text(pending.Account)},
             {"date", Date(x.TradeDate)},
             {"time", Time(x.TradeTime)},
             {"type", OneOf(x.TradeType, {"0", "1"})},
             {"money", Money(x.ChangeMoney)},
             {"rate", [&](const std::string& v) { return ParseRate(v, x.Rate); }},
             {"exchangemoney", Money(x.ExchangeMoney)},
             {"basemoneytype", Code(x.BaseMoneyType)},
             {"state", Code(x.WaterState)},
             {"dealstate", Code(x.DealState)},
             {"checkstate", Code(x.CheckState)},
             {"compwaterid", Text(x.CompWaterID)},
             {"bankwaterid", Text(x.BankWaterID)},
             {"memo", Text(x.Memo)}},
            {"Trader", "Account", "Date", "Time", "Type", "Money", "Rate", "CompWaterID"});
      // Set after Apply, as the default may have been replaced; Exchange in sim_market.cpp fills
      // Sign the same way, so both kinds of history look alike.
      x.Sign = x.BaseMoneyType;
      exchanges.push_back(pending);
      exchangeValues.push_back(std::move(x));
    } else if (kind == "application") {
      TSimApplication a;
      TPending pending{&section, {}, {}};
      Apply(parser, section,
            {{"trader", Text(pending.Trader)},
             {"account", Text(pending.Account)},
             {"date", Date(a.ApplyDate)},
             {"time", Time(a.ApplyTime)},
             {"inoutstart", OneOf(a.InOutStart, {"1", "2"})},
             {"money", Money(a.ChangeMoney)},
             {"relname", Text(a.RelName)},
             {"reldate", Date(a.RelDate)},
             {"relbankname", Text(a.RelBankName)},
             {"relaccount", Text(a.RelAccount)},
             {"checkstate", Code(a.CheckState)},
             {"compwaterid", Text(a.CompWaterID)},
             {"memo", Text(a.Memo)}},
            {"Trader", "Account", "Date", "Time", "Money", "RelName", "RelDate", "RelBankName", "RelAccount",
             "CompWaterID"});
      applications.push_back(pending);
      applicationValues.push_back(std::move(a));
    } else {
      parser.Fail(section.Line, "未知的节 [" + kind + "]");
    }
  }

  // The reference stays valid because no trader is added after the first pass.
  auto traderOf = [&](const std::string& id, int line) -> TSimTrader& {
    const auto it = traderIndex.find(id);
    if (it == traderIndex.end()) parser.Fail(line, "没有交易商 " + id);
    return scenario.Traders[it->second];
  };
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    auto& [section, account] = accounts[i];
    TSimTrader& trader = traderOf(accountTraders[i], section->Line);
    const auto bank = bankIndex.find(account.BankID);
    if (bank == bankIndex.end()) parser.Fail(section->Line, "没有银行 " + account.BankID + " 的 [bank] 节");
    if (account.BankName.empty()) account.BankName = scenario.Banks[bank->second].Name;
    // Account numbers are unique per trader, whatever the bank, because requests and history find
    // an account by its number.
    for (const auto& other : trader.Accounts)
      if (other.CustBankAcctNo == account.CustBankAcctNo)
        parser.Fail(section->Line, "交易商 " + trader.ID + " 的银行账号 " + account.CustBankAcctNo + " 重复");
    trader.Accounts.push_back(std::move(account));
  }

  // One set for transfers, exchanges and applications together: NextCompWaterID draws new numbers
  // for all three from one series.
  std::set<std::string> serials;
  // Finds the trader and account of a history record and copies the account's bank and number out
  // for it. Needs the accounts attached by the loop above.
  auto resolve = [&](const TPending& pending, std::string& bankID, std::string& acctNo,
                     const std::string& serial) -> TSimTrader& {
    TSimTrader& trader = traderOf(pending.Trader, pending.Section->Line);
    const auto it = std::find_if(trader.Accounts.begin(), trader.Accounts.end(),
                                 [&](const TSimAccount& a) { return a.CustBankAcctNo == pending.Account; });
    if (it == trader.Accounts.end())
      parser.Fail(pending.Section->Line, "交易商 " + trader.ID + " 没有银行账号 " + pending.Account);
    bankID = it->BankID;
    acctNo = it->CustBankAcctNo;
    if (!serials.insert(serial).second) parser.Fail(pending.Section->Line, "流水号 " + serial + " 重复");
    return trader;
  };
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    TSimTransfer& t = transferValues[i];
    // std::move(t) is just a cast here; the contents leave inside push_back, after resolve has
    // filled the fields and read the serial number.
    resolve(transfers[i], t.BankID, t.CustBankAcctNo, t.CompWaterID).Transfers.push_back(std::move(t));
  }
  for (std::size_t i = 0; i < exchanges.size(); ++i) {
    TSimExchange& x = exchangeValues[i];
    std::string bankID;
    resolve(exchanges[i], bankID, x.CustBankAcctNo, x.CompWaterID).Exchanges.push_back(std::move(x));
  }
  for (std::size_t i = 0; i < applications.size(); ++i) {
    TSimApplication& a = applicationValues[i];
    std::string bankID;
    resolve(applications[i], bankID, a.CustBankAcctNo, a.CompWaterID).Applications.push_back(std::move(a));
  }
  return scenario;
}

TScenario LoadScenarioFile(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) throw TScenarioError("无法读取场景文件：" + path);
  return ParseScenario(*bytes, path);
}

TScenario ShippedScenario() { return ParseScenario(ShippedScenarioText(), "scenario.ini"); }

}  // namespace vantrel::middleware
