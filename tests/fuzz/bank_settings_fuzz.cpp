// The typed readers of Bank.ini over arbitrary bytes: the settings table as the
// configuration view shows it, the transfer layer's and the proxy's settings, and the
// server list with a save that must read back as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/bank_settings.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "net/proxy_tcp_client.h"
#include "net/socks_param.h"
#include "protocol/bank_paras.h"
#include "scratch_file.h"
#include "servers/server_list.h"

namespace {

bool SameEntries(const vantrel::TServerList& a, const vantrel::TServerList& b) {
  if (a.Entries().size() != b.Entries().size()) return false;
  for (std::size_t i = 0; i < a.Entries().size(); ++i) {
    const auto& x = a.Entries()[i];
    const auto& y = b.Entries()[i];
    if (x.Name != y.Name || x.HasAddress != y.HasAddress || x.Address != y.Address || x.Port != y.Port ||
        x.Hidden != y.Hidden)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static const fuzz::TScratchDir dir;
  static const std::string path = [] {
    SetAppPath(dir.Path());
    return dir.Path() + "Bank.ini";
  }();
  WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size));
  TIniFile ini(path);

  (void)EffectiveConfigRows(ReadEffectiveConfig(ini));

  TBankParas paras;
  paras.AppPath = dir.Path();
  paras.Load();

  TNetState net;
  (void)net.LoadSocksSettings("Bank.ini");
  TProxyTCPClient client;
  const TSocksParam socks = net.SocksSettings();
  ApplySocksSettings(client, &socks);

  const TServerList list = TServerList::Load(ini);
  (void)list.ProbeServers();
  for (const auto& entry : list.Entries()) (void)entry.ChosenPort();
  try {
    // A list saved in full reads back as it was.
    if (list.Save(ini).empty() && !SameEntries(list, TServerList::Load(ini))) std::abort();
  } catch (const FileError&) {
  } catch (const TextError&) {
  }
  return 0;
}
