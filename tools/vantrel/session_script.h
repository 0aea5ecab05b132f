#pragma once

// The pieces of `vantrel session` that its files share: a command's result, the sink that
// collects a command's log and messages, and the script session with what a login keeps
// (the trader, the funds password, the signed accounts) for the named operations.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "common/record_set.h"
#include "common/secret.h"
#include "protocol/bank_transfer.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"

namespace vantrel::cli {

enum class TOutcome { Succeeded, Failed, NotUnderstood };

struct TCommandResult {
  TOutcome Outcome = TOutcome::NotUnderstood;
  std::string Title;  // the command without its values: "login A001", "transfer in"
  std::string LastMsg;
  std::string ReturnCode;
  std::string ReturnMsg;
  // The request the command sent, kept until its result is printed; each command has its own.
  std::unique_ptr<TBankTransfer> Request;
  const TRecordSet* DataSet = nullptr;  // the rows of this command's success only
};

TCommandResult NotUnderstood(std::string title, std::string message);

// The log blocks go to standard error as text (the .mlog file gets them as always); the
// messages of the command under way are kept, for the reason of a failure.
class TCommandLog final : public ITransferSink {
 public:
  explicit TCommandLog(std::ostream& err) : err_(err) {}
  void Deliver(unsigned msg, const std::string& text, int level) override;

  struct TNotice {
    std::string Text;
    int Level = 0;
  };
  void StartCommand() { notices_.clear(); }
  const std::vector<TNotice>& Notices() const { return notices_; }

 private:
  std::ostream& err_;
  std::vector<TNotice> notices_;
};

// A signed account of the login's reply.
struct TAccount {
  std::string BankID;
  std::string CustBankAcctNo;
};

// The words of a named operation: its positional values and its --options.
struct TOperationArgs {
  std::vector<std::string> Values;
  std::vector<std::pair<std::string, std::string>> Options;
  std::optional<std::string> Option(std::string_view name) const;
};

class TScriptSession {
 public:
  TScriptSession(TCliContext& context, TSession& session);
  ~TScriptSession();
  TScriptSession(const TScriptSession&) = delete;
  TScriptSession& operator=(const TScriptSession&) = delete;

  int Run(std::istream& script);

  // For the named operations (session_operations.cpp).
  TRecordSet& JournalRows() { return journalRows_; }
  bool LoggedIn() const { return loggedIn_; }
  const std::string& Trader() const { return trader_; }
  const TSecret& MoneyPassword() const { return moneyPassword_; }
  void SetMoneyPassword(const TSecret& password) { moneyPassword_ = password; }
  TSession& Session() { return session_; }
  // A fresh request object of the class, its log going to standard error and its reply
  // kept as received (the result shows it in plain units beside the raw values).
  std::unique_ptr<TBankTransfer> NewRequest(std::string_view className);
  template <class T>
  std::unique_ptr<T> New() {
    auto request = NewRequest(T::ClassDescriptor.ClassName);
    return std::unique_ptr<T>(static_cast<T*>(request.release()));
  }
  // Runs a filled request and takes this command's outcome from it.
  TCommandResult Send(std::unique_ptr<TBankTransfer> request, std::string title);
  // The failure of a command that needs a login, before any.
  static TCommandResult NotLoggedIn(std::string title);
  // The signed account an operation works on: the one given by --account (its number or
  // its bank's ID), else the only one there is. `foreignExchange` picks from the foreign
  // exchange accounts, else from the others. Nothing, with `failure` set, when none fits.
  std::optional<TAccount> ChooseAccount(const TOperationArgs& args, bool foreignExchange,
                                        const std::string& title, TCommandResult& failure);
  void Logout();
  // The system parameters of this login, asked once when an operation first needs them,
  // as the funds form asks them when it opens; nullptr when they could not be had (the
  // middleware then judges alone).
  TQuerySysParam* SystemParams();

 private:
  TCommandResult RunLine(std::string_view text);
  // The line's command when it is one ("login", "transfer" ...), else a placeholder.
  static std::string KnownCommand(std::string_view text);
  TCommandResult Login(const std::vector<std::string>& words);
  TCommandResult Request(const std::vector<std::string>& words);
  void AfterLogin(const TBankTransfer& login, TCommandResult& result);
  std::string WithReason(const TBankTransfer& request) const;

  TCliContext& context_;
  TSession& session_;
  TCommandLog log_;
  bool loggedIn_ = false;
  std::string trader_;     // of the last successful login
  TSecret moneyPassword_;  // the funds password of that login, as the funds form keeps it
  std::unique_ptr<TQuerySysParam> params_;
  bool paramsAsked_ = false;
  TRecordSet journalRows_;  // what the last journal command showed
};

// The named operations, one row each (session_operations.cpp).
struct TNamedOperation {
  std::string_view Name;
  std::string_view Usage;  // the words after the name
  std::string_view What;
  TCommandResult (*Run)(TScriptSession& session, const std::vector<std::string>& words);
};
std::span<const TNamedOperation> NamedOperations();

// Splits the words after `first` into values and --options: `flags` lists the options
// that take a value. False, with `error` set, for an unknown option or one without value.
bool ParseOperationArgs(const std::vector<std::string>& words, std::size_t first,
                        std::span<const std::string_view> options, TOperationArgs& args, std::string& error);

}  // namespace vantrel::cli
