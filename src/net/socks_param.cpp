#include "net/socks_param.h"

#include <mutex>

#include "common/ini_file.h"
#include "common/paths.h"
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
  p.UseSocks = ini.ReadBool(Section, "UseSocks", false);
  const int type = ini.ReadInteger(Section, "SocksType", 2);
  // Above 3 means SOCKS 5; a negative type keeps meaning "no SOCKS" (direct), whatever its size.
  p.SocksType = type > 3 ? 2 : type < 0 ? 0xFF : static_cast<std::uint8_t>(type);
  p.SocksUsername.clear();
  p.SocksPassword.clear();
  p.SocksHost = ini.ReadString(Section, "SocksHost", "127.0.0.1");
  if (p.SocksHost.empty()) p.SocksHost = "127.0.0.1";
  p.SocksPort = ini.ReadInteger(Section, "SocksPort", 1080);
  p.SocksAuth = ini.ReadBool(Section, "SocksAuth", false);

  std::string problem;
  if (p.UseSocks && p.SocksAuth) {
    p.SocksUsername = ini.ReadString(Section, "SocksUsername", "");
    try {
      p.SocksPassword = UnprotectPassword(ini.ReadString(Section, "SocksPassword", ""));
    } catch (const ProtectionError& e) {
      problem = e.what();
    }
  }
  SetSocksSettings(p);
  return problem;
}

}  // namespace vantrel
