#pragma once

// One TLS session on memory buffers: the engine turns the bytes that arrived into the
// bytes to send and the plaintext they carry; the socket layer moves them. The platform
// halves are OpenSSL (tls_engine_posix.cpp) and Schannel through SSPI (tls_engine_win.cpp).
// Every failure throws TNetError (Tls) with a message naming the reason.

#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

struct TTlsClientSetup {
  std::string ServerName;  // sent as the server name (not when it is an IPv4 address)
  // The system's trust store and ServerName must verify the certificate; off when a pin
  // decides alone.
  bool VerifyChain = true;
};

class TTlsEngine {
 public:
  virtual ~TTlsEngine() = default;

  // Takes what arrived (nothing on the first call of a client) and gives what to send.
  virtual std::string Handshake(std::string_view received) = 0;
  virtual bool Established() const = 0;
  // After Handshake threw: the alert that tells the peer why, or nothing.
  virtual std::string TakeAlert() = 0;

  // Application data to records.
  virtual std::string Seal(std::string_view plain) = 0;
  // Records to application data, appended to `plain`; what the engine must answer
  // (a key update) goes to `reply`. false once the peer has closed the session.
  virtual bool Open(std::string_view received, std::string& plain, std::string& reply) = 0;

  // SHA-256 of the DER SubjectPublicKeyInfo of the peer's certificate (32 bytes).
  virtual std::string PeerKeyDigest() const = 0;
  virtual std::string ProtocolName() const = 0;  // "TLSv1.2", "TLSv1.3"
};

std::unique_ptr<TTlsEngine> MakeTlsClient(const TTlsClientSetup& setup);

// A server's certificate and key, loaded once for all its connections.
class TTlsServerCredentials {
 public:
  virtual ~TTlsServerCredentials() = default;
  virtual std::unique_ptr<TTlsEngine> NewSession() const = 0;
};

// PEM files; throws TNetError (Tls) when they cannot be read or do not belong together,
// or where this build serves no TLS.
std::shared_ptr<const TTlsServerCredentials> LoadTlsServerCredentials(const std::string& certFile,
                                                                      const std::string& keyFile);

}  // namespace vantrel
