#include "net/tls_client.h"

#include <algorithm>

#include "common/text.h"
#include "net/net_error.h"
#include "net/socket_connection.h"
#include "net/tls_engine.h"
#include "net/tls_pin.h"

namespace vantrel {

void StartClientTls(TSocketConnection& connection, const TTlsParam& settings, const std::string& host,
                    const TConnectBound& bound) {
  const std::vector<std::string> pins = ParseTlsPins(settings.TlsPin);
  TTlsClientSetup setup;
  const std::string_view name = Trim(settings.TlsServerName);
  setup.ServerName = name.empty() ? host : std::string(name);
  // With a pin the pin decides; without one the chain and the name must both verify.
  setup.VerifyChain = pins.empty();
  connection.StartTls(MakeTlsClient(setup), bound);
  if (pins.empty()) return;
  // Checked before a byte of a request is written.
  const std::string digest = connection.Tls()->PeerKeyDigest();
  if (std::find(pins.begin(), pins.end(), digest) == pins.end())
    throw TNetError(TNetError::TKind::Tls,
                    "证书公钥与 TlsPin 不符（服务器的公钥指纹为 " + TlsPinOf(digest) + "）");
}

}  // namespace vantrel
