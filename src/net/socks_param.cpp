/*
 * Loads the proxy and TLS settings from an ini file and hands them out across threads. Each loader
 * fills a local struct first and then calls the setter, so the lock is not held while the file is
 * read, and a reader gets the old settings or the new ones, not a mixture. Getters and setters
 * copy whole structs under the same mutex.
 */
#include "net/socks_param.h"

#include <mutex>

#include "common/bank_settings.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "net/password_protection.h"

namespace vantrel {
namespace {

constexpr std::string_view Section = "SocksParam";

}  // namespace

TSocksParam TNetState::SocksSettings() const {
  std::lock_guard lock(mutex_);
  return socks_;
}

void TNetState::SetSocksSettings(const TSocksParam& settings) {
  std::lock_guard lock(mutex_);
  socks_ = settings;
}

std::string TNetState::LoadSocksSettings(const std::string& fileName) {
  const TIniFile ini(AppPath() + fileName);
  TSocksParam p;
  p.UseSocks = ReadSettingBool(ini, Section, "UseSocks");
  // Above 3 is already read as SOCKS 5; a negative type keeps meaning "no SOCKS" (direct),
  // whatever its size.
  const int type = ReadSettingInteger(ini, Section, "SocksType");
  // Cast directly, -256 would wrap to 0, which is SOCKS 4, so a negative value becomes 0xFF
  // instead.
  p.SocksType = type < 0 ? 0xFF : static_cast<std::uint8_t>(type);
  p.SocksUsername.clear();
  p.SocksPassword.clear();
  p.SocksHost = ReadSettingString(ini, Section, "SocksHost");  // an empty value is the default
  p.SocksPort = ReadSettingInteger(ini, Section, "SocksPort");
  p.SocksAuth = ReadSettingBool(ini, Section, "SocksAuth");

  std::string problem;
  // With either flag off the credentials stay empty and a stored password is not opened, so it
  // cannot cause an error.
  if (p.UseSocks && p.SocksAuth) {
    p.SocksUsername = ReadSettingString(ini, Section, "SocksUsername");
    try {
      p.SocksPassword = UnprotectPassword(ReadSettingString(ini, Section, "SocksPassword"));
    } catch (const ProtectionError& e) {
      // The throw skips the assignment, so the password stays empty while the other settings are
      // still stored below.
      problem = e.what();
    }
  }
  SetSocksSettings(p);
  return problem;
}

TTlsParam TNetState::TlsSettings() const {
  std::lock_guard lock(mutex_);
  return tls_;
}

void TNetState::SetTlsSettings(const TTlsParam& settings) {
  std::lock_guard lock(mutex_);
  tls_ = settings;
}

void TNetState::LoadTlsSettings(const std::string& fileName) {
  const TIniFile ini(AppPath() + fileName);
  TTlsParam p;
  p.UseTls = ReadSettingBool(ini, "system", "UseTls");
  p.TlsPin = std::string(Trim(ReadSettingString(ini, "system", "TlsPin")));
  p.TlsServerName = std::string(Trim(ReadSettingString(ini, "system", "TlsServerName")));
  SetTlsSettings(p);
}

}  // namespace vantrel
