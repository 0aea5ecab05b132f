#include "protocol/session.h"

#include <memory>

#include "common/ini_file.h"
#include "common/paths.h"
#include "protocol/bank_paras.h"

namespace vantrel {
namespace {

struct TSession {
  TProxyTCPClient Client;
  TLoginInfo Login;
  TRecordSet DataSet;
  std::string Key;
  bool Keep = false;
};

std::unique_ptr<TSession>& SessionSlot() {
  static std::unique_ptr<TSession> session;
  return session;
}

TSession& Session() {
  auto& slot = SessionSlot();
  if (!slot) {
    slot = std::make_unique<TSession>();
    slot->Key = DefaultSessionKey();
    // Whoever listens to the connection events later, a closed connection always
    // brings the default key back (request objects replace this with their own
    // handler, which does the same after logging).
    slot->Client.OnDisconnected = [] { SessionKey() = DefaultSessionKey(); };
  }
  return *slot;
}

}  // namespace

TProxyTCPClient& SharedClient() { return Session().Client; }
TLoginInfo& LoginInfo() { return Session().Login; }
TRecordSet& SessionDataSet() { return Session().DataSet; }
std::string& SessionKey() { return Session().Key; }
bool& KeepConnection() { return Session().Keep; }

std::string DefaultSessionKey() { return ReadDefaultKey(TIniFile(BankIniPath())); }

void ReleaseSession() {
  auto& slot = SessionSlot();
  if (!slot) return;
  if (slot->Client.Connected()) {
    try {
      slot->Client.Disconnect();
    } catch (...) {
      // Unload goes on whatever a listener did with the event.
    }
  }
  slot.reset();
}

}  // namespace vantrel
