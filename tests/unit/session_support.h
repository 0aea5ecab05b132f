#pragma once

// A test's own library state: fresh for every test, made on first use (so a test's
// Bank.ini is in place when the session reads its default key from it) and released
// as the library's unload does. Fixtures inherit it; nothing is shared between tests.

#include <optional>

#include "net/socks_param.h"
#include "protocol/session.h"

namespace vantrel {

class TSessionFixture {
 protected:
  TNetState& Net() { return net_; }
  TSession& Session() {
    if (!session_) session_.emplace(net_);
    return *session_;
  }
  // Disconnects and drops the session; the next use makes a new one.
  void ReleaseSession() { session_.reset(); }

  TProxyTCPClient& SharedClient() { return Session().SharedClient; }
  TLoginInfo& LoginInfo() { return Session().LoginInfo; }
  TRecordSet& SessionDataSet() { return Session().SessionDataSet; }
  std::string& SessionKey() { return Session().SessionKey; }
  bool& KeepConnection() { return Session().KeepConnection; }

 private:
  TNetState net_;
  std::optional<TSession> session_;
};

}  // namespace vantrel
