#pragma once

// TServerList: the list of funds middleware servers in Bank.ini, [P] Count and the
// sections [P1] ... [PCount] with ServerName, ServerIP and Port (P the section prefix,
// "MoneyServer"). One unit for the login dialog, the server list dialogs, the speed test,
// the response check and the command line:
//  - Load reads entries 1 .. Count as they stand, hidden ones included;
//  - the named entries (name not blank) are the ones listed and probed, and the check
//    numbers them 1, 2, ... in list order, so that its host n is the n-th listed name
//    whatever blank entries lie between;
//  - the two port rules: the check probes a port that is missing or no number at 11111,
//    a server chosen by hand at login is tried at 0 (TServerEntry::ProbePort, ChosenPort);
//  - Save renumbers from 1 and keeps every other byte of the file.

#include <cstdint>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "common/server_entries.h"

namespace vantrel {

// A named entry as the response check probes it.
struct TProbeServer {
  std::int32_t Id = 0;  // the check's host Id: the entry's place among the named ones, from 1
  TServerEntry Entry;
  std::string Host;  // ServerIP, "127.0.0.1" when missing
  std::int32_t Port = 0;
};

class TServerList {
 public:
  explicit TServerList(std::string prefix = std::string(ServerSectionPrefix));

  static TServerList Load(const TIniFile& ini, std::string prefix = std::string(ServerSectionPrefix));
  // One entry's section read as it stands, whatever Count says (the login reads the
  // chosen server afresh when the trader logs in).
  static TServerEntry ReadEntry(const TIniFile& ini, int number,
                                std::string_view prefix = ServerSectionPrefix);

  const std::string& Prefix() const { return prefix_; }
  // In list order: as loaded (1 .. Count), then what Add appended.
  const std::vector<TServerEntry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  // The entries whose name is not blank, in list order.
  std::vector<TServerEntry> Named() const;
  // The named entries with the check's Ids, addresses and ports.
  std::vector<TProbeServer> ProbeServers() const;

  // Appends an entry with these values as text (the address key present even when
  // empty); numbered by the next Save.
  void Add(std::string name, std::string address, std::string port);

  // Erases the sections of the last save ([P1] ... [Pm], m the Count stored now), then,
  // unless the list is empty, writes Count and the entries as [P1] ... in list order,
  // hidden ones too (the list dialog only ever holds named ones).
  // An empty list thus leaves the old Count. All of it is one write of the file: any
  // error (a refused entry, a read-only or full file) leaves the file as it was and is
  // returned as text (empty when everything was written).
  std::string Save(TIniFile& ini) const;

 private:
  std::string prefix_;
  std::vector<TServerEntry> entries_;
};

}  // namespace vantrel
