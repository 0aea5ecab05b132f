#pragma once

// TLS to the middleware as Bank.ini sets it: the session on an open connection (after the
// proxy handshake), verified by the pins or else by the trust store and the server name.

#include <string>

#include "net/socks_param.h"

namespace vantrel {

class TSocketConnection;
class TConnectBound;

// `host` is the server connected to: the name to send and check unless TlsServerName
// gives one. Throws TNetError (Tls) naming the reason, e.g. "证书公钥与 TlsPin 不符".
void StartClientTls(TSocketConnection& connection, const TTlsParam& settings, const std::string& host,
                    const TConnectBound& bound);

}  // namespace vantrel
