/*
 * Keeps the server list in memory between reading it from an ini file and writing it back. Load
 * fills the entries, hidden ones included; Named filters out the hidden ones, and ProbeServers
 * builds on Named to give each visible server its probe data. What Add appends stays in memory
 * until Save replaces the stored sections.
 */
#include "servers/server_list.h"

#include <exception>
#include <utility>

namespace vantrel {

TServerList::TServerList(std::string prefix) : prefix_(std::move(prefix)) {}

TServerList TServerList::Load(const TIniFile& ini, std::string prefix) {
  TServerList list(std::move(prefix));
  list.entries_ = ReadServerEntries(ini, list.prefix_);
  return list;
}

TServerEntry TServerList::ReadEntry(const TIniFile& ini, int number, std::string_view prefix) {
  return ReadServerEntry(ini, prefix, number);
}

std::vector<TServerEntry> TServerList::Named() const {
  std::vector<TServerEntry> named;
  for (const TServerEntry& entry : entries_)
    if (!entry.Hidden) named.push_back(entry);
  return named;
}

std::vector<TProbeServer> TServerList::ProbeServers() const {
  std::vector<TProbeServer> servers;
  for (TServerEntry& entry : Named()) {
    TProbeServer server;
    // The size before the push gives the next Id, so hidden entries leave no gap: with entries A,
    // blank, B, the server B gets Id 2.
    server.Id = static_cast<std::int32_t>(servers.size()) + 1;
    server.Host = entry.HostOrDefault();
    server.Port = entry.ProbePort();
    // Moved last, because host and port are read from the entry first. Named returned copies, so
    // entries_ keeps its own.
    server.Entry = std::move(entry);
    servers.push_back(std::move(server));
  }
  return servers;
}

void TServerList::Add(std::string name, std::string address, std::string port) {
  TServerEntry entry;
  entry.Number = static_cast<int>(entries_.size()) + 1;
  // Must be worked out before the name is moved away on the next line.
  entry.Hidden = IsBlankServerName(name);
  entry.Name = std::move(name);
  entry.Address = std::move(address);
  entry.HasAddress = true;
  entry.Port = std::move(port);
  entries_.push_back(std::move(entry));
}

std::string TServerList::Save(TIniFile& ini) const {
  // One write of every server section: a refused entry or a file that cannot be
  // written leaves the old list as it was, never half of the new one.
  try {
    EditIniAtomically(ini.FileName(), [this](TIniFile& scratch) {
      // The old count has to be read before the new one overwrites it: going from 5 servers to 3,
      // this loop is what removes sections 4 and 5.
      const int stored = ReadServerCount(scratch, prefix_);
      for (int n = 1; n <= stored; ++n) scratch.EraseSection(ServerSection(prefix_, n));
      if (entries_.empty()) return;
      scratch.WriteInteger(prefix_, ServerCountKey, static_cast<int>(entries_.size()));
      int number = 0;
      for (const TServerEntry& entry : entries_) {
        const std::string section = ServerSection(prefix_, ++number);
        scratch.WriteString(section, ServerNameKey, entry.Name);
        // A missing address stays missing: the login reads that as "127.0.0.1", an empty one as empty.
        if (entry.HasAddress) scratch.WriteString(section, ServerAddressKey, entry.Address);
        scratch.WriteString(section, ServerPortKey, entry.Port);
      }
    });
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace vantrel
