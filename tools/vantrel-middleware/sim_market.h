#pragma once

// The business side of the simulator: the market's state loaded from a scenario and the
// answer to every trade code. Thread-safe: every request runs under one mutex, so the
// requests of concurrent connections see each other's effects in some order, whole.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "common/clock.h"
#include "scenario.h"
#include "sim_request.h"

namespace vantrel::middleware {

class TSimMarket {
 public:
  explicit TSimMarket(TScenario scenario, LocalClock clock = NowLocal);

  // The reply to a request that passed ParseRequest.
  TSimReply Handle(const TSimRequest& request);

  // A copy of one trader's state (tests and diagnostics); nothing when unknown.
  std::optional<TSimTrader> Trader(const std::string& id) const;

 private:
  struct TContext;

  TSimReply Login(TContext& c);
  TSimReply SystemParams(TContext& c);
  TSimReply CommissionQuery(TContext& c, bool in);
  TSimReply WebUrl(TContext& c);
  TSimReply ChangePassword(TContext& c);
  TSimReply Transfer(TContext& c, bool in);
  TSimReply TransferDetails(TContext& c);
  TSimReply CustodyBalance(TContext& c);
  TSimReply BankBalance(TContext& c);
  TSimReply Exchange(TContext& c, bool settlement);
  TSimReply ExchangeDetails(TContext& c);
  TSimReply MarketFunds(TContext& c);
  TSimReply DepositApplication(TContext& c);
  TSimReply DepositApplications(TContext& c);
  TSimReply TransferState(TContext& c);

  const TSimBank* Bank(const std::string& bankID) const;
  std::string NextCompWaterID(const std::string& date);
  std::string NextBankWaterID(const std::string& bankID, const std::string& date);

  mutable std::mutex mutex_;
  TScenario scenario_;
  LocalClock clock_;
  std::uint64_t compSerial_ = 0;
  std::map<std::string, std::uint64_t> bankSerials_;
};

}  // namespace vantrel::middleware
