#include "protocol/session.h"

#include "common/ini_file.h"
#include "common/paths.h"
#include "protocol/bank_paras.h"
#include "protocol/bank_transfer.h"

namespace vantrel {
namespace {

std::string DefaultKeyOrBuiltIn() {
  try {
    return DefaultSessionKey();
  } catch (...) {
    return BuiltInSessionKey();
  }
}

}  // namespace

TSession::TSession(TNetState& net) : Net(net), SessionKey(DefaultKeyOrBuiltIn()) {
  // The one listener of the shared client: it reports to the bound request, and a closed
  // connection brings the default key back whether a request is bound or not. A failure
  // to log must not escape into the client's own connect or close path.
  SharedClient.OnConnected = [this] {
    if (boundRequest_ == nullptr) return;
    try {
      boundRequest_->ClientConnected();
    } catch (...) {
    }
  };
  SharedClient.OnDisconnected = [this] {
    if (boundRequest_ != nullptr) {
      try {
        boundRequest_->ClientDisconnected();
      } catch (...) {
      }
    }
    SessionKey = DefaultKeyOrBuiltIn();
  };
}

TSession::~TSession() { Close(); }

TBankParas TSession::LoadSettings() const {
  TBankParas paras;
  paras.Load();
  return paras;
}

void TSession::BindConnectionEvents(TBankTransfer* owner) { boundRequest_ = owner; }

void TSession::UnbindConnectionEvents(const TBankTransfer* owner) {
  if (boundRequest_ == owner) boundRequest_ = nullptr;
}

void TSession::Close() {
  if (!SharedClient.Connected()) return;
  try {
    SharedClient.Disconnect();
  } catch (...) {
    // Closing goes on whatever a listener did with the event.
  }
}

std::string DefaultSessionKey() { return ReadDefaultKey(TIniFile(BankIniPath())); }

}  // namespace vantrel
