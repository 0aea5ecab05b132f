#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

// Every failure of the network layer. The kind lets callers tell "nothing was sent"
// from "the request may have reached the server".
class TNetError : public std::runtime_error {
 public:
  enum class TKind {
    Resolve,      // host name could not be resolved
    Refused,      // the first hop refused or failed the connect
    Timeout,      // connect time-out ("Connect timed out.")
    Proxy,        // the proxy refused or broke the handshake
    Lost,         // connection closed or failed while writing or reading
    ReadTimeout,  // no byte arrived within the read time-out
    Deadline,     // the whole request ran past its deadline
    Aborted,      // a pending connect was abandoned through ConnectAbort
    Tls,          // the TLS handshake failed or the server's certificate was refused
    Usage,        // bad arguments (e.g. a name longer than 255 bytes for SOCKS)
  };
  TNetError(TKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  TKind Kind() const { return kind_; }

 private:
  TKind kind_;
};

}  // namespace vantrel
