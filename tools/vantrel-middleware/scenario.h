#pragma once

// The simulated market as a scenario file describes it: banks with their system
// parameters and fees, traders with their passwords, market funds and signed bank
// accounts, and the history of transfers, exchanges and deposit applications.
//
// The file is UTF-8 text (a file that is not valid UTF-8 is read as GBK), with
// sections "[kind argument]" and "Key=Value" lines; ";" or "#" starts a comment line,
// keys match without regard to case, values are trimmed. Amounts are written in yuan
// with at most two decimals ("100000.00") and held here in fen.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::middleware {

using TFen = std::int64_t;

// A fee of RateBp ten-thousandths of the amount, at least Min and (when Max > 0) at most Max.
struct TCommissionRule {
  int RateBp = 0;
  TFen Min = 0;
  TFen Max = 0;
  TFen For(TFen amount) const;
};

struct TSimBank {
  std::string BankID;
  std::string Name;
  std::string WebUrl;        // online-bank page (address query, sign "0")
  std::string UnionPayUrl;   // UnionPay page (address query, sign "1")
  bool UrlNoRecord = false;  // the address query succeeds with no record at all
  TCommissionRule CommissionIn;
  TCommissionRule CommissionOut;
  TFen SingleLimit = 0;           // per transfer; 0 = none
  TFen DailyLimit = 0;            // per account and day, both directions; 0 = none
  bool Busy = false;              // every bank operation answers "bank busy"
  std::int64_t ExchangeRate = 0;  // yuan per unit of foreign currency, times 10000; 0 = no exchange
  std::vector<std::pair<std::string, std::string>> Params;  // system parameters, file order
};

struct TSimAccount {
  std::string BankID;
  std::string BankName;
  std::string CustBankAcctNo;
  std::string MoneyType = "0";
  std::string CompId;
  int BankType = 0;
  std::string Url;
  std::string BankPassword;
  TFen BankFunds = 0;       // the trader's balance at the bank, in fen
  TFen ForeignFunds = 0;    // foreign currency held on an exchange account, in cents
  TFen CustodyBalance = 0;  // the market's supervised balance at this bank, now
};

struct TSimTransfer {
  std::string TradeDate, TradeTime, CompWaterID, BankWaterID, BankID, CustBankAcctNo;
  std::string TradeType;  // "1" in (bank to market), "0" out
  std::string BusinType = "0", MoneySty = "0", MoneyType = "0";
  TFen ChangeMoney = 0;
  TFen CommMoney = 0;
  std::string WaterState = "0", CheckState = "0", TradeStart = "0", Memo;
};

struct TSimExchange {
  std::string TradeDate, TradeTime, CompWaterID, BankWaterID, CustBankAcctNo;
  std::string TradeType;  // "0" purchase, "1" settlement
  std::string BusinType = "1", MoneySty = "0", BaseMoneyType = "1", Sign = "1", MoneyType = "0";
  TFen ChangeMoney = 0;    // foreign currency, in cents
  std::int64_t Rate = 0;   // times 10000
  TFen ExchangeMoney = 0;  // yuan equivalent, in fen
  std::string WaterState = "0", DealState = "2", CheckState = "0", Memo;
};

struct TSimApplication {
  std::string ApplyDate, ApplyTime, CompWaterID, CustBankAcctNo;
  std::string TradeType = "1", BusinType = "0", MoneySty = "0", MoneyType = "0", InOutStart = "1";
  TFen ChangeMoney = 0;
  std::string RelName, RelDate, RelBankName, RelAccount, CheckState = "0", Memo;
  // A bank password came with it (none is asked for, none is kept).
  bool WithBankPass = false;
};

struct TSimTrader {
  std::string ID;
  std::string Name;
  std::string FundsPassword;
  std::string CardIDType = "1";
  TFen MarketFunds = 0;
  TFen FrozenFunds = 0;
  // A login answer in place of success, e.g. "21030" with a page address and its parameters.
  std::string LoginCode;
  std::string LoginMessage;
  bool Locked = false;
  int FailedPasswords = 0;
  std::vector<TSimAccount> Accounts;
  std::vector<TSimTransfer> Transfers;
  std::vector<TSimExchange> Exchanges;
  std::vector<TSimApplication> Applications;
};

struct TSimMarketSettings {
  std::string Name;
  std::string OpenTime, CloseTime;  // "hhmmss"; both empty: open around the clock
  int LockAfterFailures = 0;        // wrong funds passwords in a row that lock a trader; 0 = never
};

struct TScenario {
  TSimMarketSettings Market;
  std::vector<TSimBank> Banks;
  std::vector<TSimTrader> Traders;
};

class TScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws TScenarioError naming the source and line of the first problem.
TScenario ParseScenario(std::string_view text, std::string_view sourceName);
TScenario LoadScenarioFile(const std::string& path);

// The scenario shipped with the tool (scenario.ini beside its sources, built in).
std::string_view ShippedScenarioText();
TScenario ShippedScenario();

// "100000.00" -> 10000000; at most two decimals, no sign, no separators.
bool ParseYuan(std::string_view text, TFen& fen);
// 10000000 -> "100000.00".
std::string FormatYuan(TFen fen);
// "7.1234" -> 71234; at most four decimals.
bool ParseRate(std::string_view text, std::int64_t& rate);
std::string FormatRate(std::int64_t rate);

// A valid calendar date "yyyymmdd" / time "hhmmss".
bool IsValidDate(std::string_view text);
bool IsValidTime(std::string_view text);

}  // namespace vantrel::middleware
