#pragma once

// Session state of the library, shared by every request object and form. Used on the
// interface thread only. Created on first use; ReleaseSession ends it (library unload).

#include <string>

#include "common/record_set.h"
#include "net/proxy_tcp_client.h"

namespace vantrel {

struct TLoginInfo {
  std::string Host;
  int Port = 0;
  std::string CustTradeID;
  int TimeOut = 0;
};

TProxyTCPClient& SharedClient();
TLoginInfo& LoginInfo();
TRecordSet& SessionDataSet();
// GBK bytes of the reply unscrambler's key; starts as DefaultSessionKey(), goes back to
// it whenever the shared connection closes. Never logged or shown.
std::string& SessionKey();
bool& KeepConnection();
std::string DefaultSessionKey();  // [system] DefaultKey of Bank.ini, default "40917253"

// Library unload: disconnects and releases everything above.
void ReleaseSession();

}  // namespace vantrel
