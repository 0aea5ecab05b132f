// Scenario files of the middleware simulator as a user may write them: parsed, and when
// accepted, a market made of them that answers a login.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vantrel-middleware/scenario.h"
#include "vantrel-middleware/sim_market.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::middleware;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // An amount or rate that parses formats to a text that parses to the same value.
  const std::string_view firstLine = text.substr(0, text.find('\n'));
  TFen fen = 0;
  TFen again = 0;
  if (ParseYuan(firstLine, fen) && (!ParseYuan(FormatYuan(fen), again) || again != fen)) std::abort();
  std::int64_t rate = 0;
  std::int64_t rateAgain = 0;
  if (ParseRate(firstLine, rate) && (!ParseRate(FormatRate(rate), rateAgain) || rateAgain != rate))
    std::abort();
  TScenario scenario;
  try {
    scenario = ParseScenario(text, "fuzz.ini");
  } catch (const TScenarioError&) {
    return 0;
  }
  for (const TSimTrader& trader : scenario.Traders) {
    for (const TSimTransfer& transfer : trader.Transfers) (void)FormatYuan(transfer.ChangeMoney);
    for (const TSimExchange& exchange : trader.Exchanges) (void)FormatRate(exchange.Rate);
  }
  TSimMarket market(std::move(scenario), [] { return LocalDateTime{2024, 1, 31, 10, 30, 0, 0}; });
  if (const auto trader = market.Trader("A001")) {
    TSimRequest login;
    login.TradeCode = "90001";
    login.Fields = {{"CustTradeID", trader->ID},
                    {"CustMoneyPwd", trader->FundsPassword},
                    {"TradeDate", "20240131"},
                    {"TradeTime", "103000"}};
    (void)market.Handle(login);
  }
  return 0;
}
