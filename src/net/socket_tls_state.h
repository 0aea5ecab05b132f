#pragma once

// The TLS session of a TSocketConnection, for the socket layer's own units only.

#include <memory>
#include <string>

#include "net/socket_connection.h"
#include "net/tls_engine.h"

namespace vantrel {

struct TSocketConnection::TTlsState {
  std::unique_ptr<TTlsEngine> Engine;
  std::string Plain;    // decrypted, not yet read
  std::string Answer;   // what the engine must send (a key update), with the next write
  bool Closed = false;  // the peer ended the session
};

}  // namespace vantrel
