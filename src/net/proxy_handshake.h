#pragma once

// The proxy handshakes, run over an open connection to the proxy before it carries
// the middleware traffic. Each throws TNetError (Proxy for a refusal or a broken
// reply, Usage for names too long to send, Lost when the proxy closes); a Timeout or
// Aborted of the stream (the connect's bound) passes through unchanged.

#include <string>

#include "net/byte_stream.h"
#include "net/proxy_tcp_client.h"

namespace vantrel {

// SOCKS 4 (target resolved here to IPv4), 4A (name sent to the proxy) or 5 (RFC 1928,
// names sent as names, RFC 1929 user name and password when info.Authentication).
void SocksHandshake(IByteStream& proxy, const TSocksInfo& info, const std::string& targetHost,
                    int targetPort);

// The CONNECT request exactly as sent (with Proxy-Authorization: Basic when
// info.Authentication).
std::string BuildHttpConnectRequest(const TSocksInfo& info, const std::string& targetHost, int targetPort);

// Sends the CONNECT request, reads the reply header one byte at a time up to the blank
// line (CR LF and LF endings), and fails unless the status is 2xx, quoting the status line.
void HttpConnectHandshake(IByteStream& proxy, const TSocksInfo& info, const std::string& targetHost,
                          int targetPort);

}  // namespace vantrel
