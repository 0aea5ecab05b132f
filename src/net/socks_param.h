#pragma once

// The network layer's part of the library state: the proxy and TLS settings and the flag
// that cuts short pending probe connects.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/bank_settings.h"
#include "common/secret.h"

namespace vantrel {

// Starts as the defaults of [SocksParam].
struct TSocksParam {
  bool UseSocks = SettingDefaultBool("SocksParam", "UseSocks");
  // 0 SOCKS 4, 1 SOCKS 4A, 2 SOCKS 5, 3 HTTP CONNECT; 0xFF (a negative type) no SOCKS
  std::uint8_t SocksType = static_cast<std::uint8_t>(SettingDefaultInteger("SocksParam", "SocksType"));
  std::string SocksHost = SettingDefaultString("SocksParam", "SocksHost");
  int SocksPort = SettingDefaultInteger("SocksParam", "SocksPort");
  bool SocksAuth = SettingDefaultBool("SocksParam", "SocksAuth");
  std::string SocksUsername;
  TSecret SocksPassword;  // in clear inside the process only
};

// Starts as the defaults of [system]'s TLS keys.
struct TTlsParam {
  bool UseTls = SettingDefaultBool("system", "UseTls");
  std::string TlsPin = SettingDefaultString("system", "TlsPin");  // "sha256//…" pins, ";"-separated
  std::string TlsServerName = SettingDefaultString("system", "TlsServerName");  // empty: the host
};

// Owned by whoever runs a session (the library while it is loaded, the command-line
// client, a test) and passed by reference.
class TNetState {
 public:
  // Written on the interface thread (login dialog, proxy dialog), read by probe threads
  // too, so access goes through a copy taken under a lock.
  TSocksParam SocksSettings() const;
  void SetSocksSettings(const TSocksParam& settings);

  // Reads [SocksParam] of `fileName` in AppPath into the settings. A stored protected
  // password that cannot be opened leaves the password empty and returns the reason;
  // an empty result means success.
  std::string LoadSocksSettings(const std::string& fileName);

  // TLS to the middleware, read and written as the proxy settings are.
  TTlsParam TlsSettings() const;
  void SetTlsSettings(const TTlsParam& settings);
  // Reads [system]'s UseTls, TlsPin and TlsServerName of `fileName` in AppPath.
  void LoadTlsSettings(const std::string& fileName);

  // Set by the server check's Stop; watched only by the probes' own clients.
  std::atomic<bool> ConnectAbort{false};

 private:
  mutable std::mutex mutex_;
  TSocksParam socks_;
  TTlsParam tls_;
};

}  // namespace vantrel
