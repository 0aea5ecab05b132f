#pragma once

// The protocol layer's part of the library state: the one shared connection, the
// session's address and accounts, the reply unscrambler's key and the keep flag. Owned
// by whoever runs a session (the library while it is loaded, the command-line client, a
// test); every request object takes it when it is made. Used on the interface thread
// only.

#include <string>

#include "common/bank_settings.h"
#include "common/record_set.h"
#include "net/proxy_tcp_client.h"
#include "net/socks_param.h"
#include "protocol/bank_paras.h"
#include "protocol/journal.h"

namespace vantrel {

class TBankTransfer;

struct TLoginInfo {
  std::string Host;
  int Port = 0;
  std::string CustTradeID;
  int TimeOut = 0;
};

class TSession {
 public:
  // `net` holds the proxy settings applied before every connection; it outlives this.
  explicit TSession(TNetState& net);
  ~TSession();  // disconnects the shared client when it is connected
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  TNetState& Net;
  TProxyTCPClient SharedClient;
  TLoginInfo LoginInfo;
  TRecordSet SessionDataSet;
  // GBK bytes of the reply unscrambler's key; starts as DefaultSessionKey(), goes back
  // to it whenever the shared connection closes. Never logged or shown.
  std::string SessionKey;
  bool KeepConnection = SettingDefaultBool("system", "ConnectStyle");  // until a request copies it
  TJournal Journal;  // the trader's journal of requests that move money

  // The settings a request starts from: Bank.ini as it is now (TIniFile reads the file
  // again only when it has changed, so making a request reads nothing), with the log
  // folder made when it is missing. Throws FileError.
  TBankParas LoadSettings() const;

  // The request object the session's listener of the shared client's connection events
  // reports to: the most recently constructed one (requests bind and unbind themselves).
  void BindConnectionEvents(TBankTransfer* owner);
  void UnbindConnectionEvents(const TBankTransfer* owner);
  TBankTransfer* BoundRequest() const { return boundRequest_; }

  // Disconnects the shared client, whatever a listener does with the event.
  void Close();

 private:
  TBankTransfer* boundRequest_ = nullptr;
};

std::string DefaultSessionKey();  // [system] DefaultKey of Bank.ini, BuiltInSessionKey() without one

}  // namespace vantrel
