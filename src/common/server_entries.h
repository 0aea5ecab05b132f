#pragma once

// The server list as Bank.ini holds it: [P] Count, then [P1] ... [PCount], each with
// ServerName, ServerIP and Port, P the section prefix ("MoneyServer"). This is the part
// every reader shares, the configuration view included; the list that the login, the
// server list dialogs, the speed test, the response check and the command line work with
// is TServerList (servers/server_list.h), built on it.

#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"

namespace vantrel {

inline constexpr std::string_view ServerSectionPrefix = "MoneyServer";
// The keys: Count in [P], the others in each [Pn].
inline constexpr std::string_view ServerCountKey = "Count";
inline constexpr std::string_view ServerNameKey = "ServerName";
inline constexpr std::string_view ServerAddressKey = "ServerIP";
inline constexpr std::string_view ServerPortKey = "Port";

// What the readers use in place of what an entry leaves out.
inline constexpr std::string_view ServerAddressWhenMissing = "127.0.0.1";  // no ServerIP key
inline constexpr int ProbePortWhenNoNumber = 11111;                        // the response check
inline constexpr int ChosenPortWhenNoNumber = 0;                           // a server chosen by hand at login

// A name that is empty after trimming hides its entry from every reader.
bool IsBlankServerName(std::string_view name);

struct TServerEntry {
  int Number = 0;           // its section: prefix + Number
  std::string Name;         // ServerName as read, empty when missing
  std::string Address;      // ServerIP as read, empty when missing
  bool HasAddress = false;  // the ServerIP key is there (possibly empty)
  std::string Port;         // Port as read, empty when missing
  bool Hidden = false;      // blank name: not listed, not probed

  // ServerIP, or "127.0.0.1" when the key is missing (an empty value stays empty).
  std::string HostOrDefault() const;
  // Port as an integer for the response check: 11111 when missing or not a number.
  int ProbePort() const;
  // Port as an integer for a server chosen by hand at login: 0 when missing or not a number.
  int ChosenPort() const;
};

std::string ServerSection(std::string_view prefix, int number);
// Each entry up to Count is read from the file, and a save rewrites the file for each of
// its keys, so a Count far beyond any real list (a slip of the keyboard, a damaged file)
// would stall every reader and the next save; a larger Count reads as this.
inline constexpr int MaxServerCount = 100;

// [prefix] Count, with the settings table's default, at most MaxServerCount.
int ReadServerCount(const TIniFile& ini, std::string_view prefix);
// Section prefix + number as it stands, whatever Count says.
TServerEntry ReadServerEntry(const TIniFile& ini, std::string_view prefix, int number);
// Entries 1 .. Count in order, hidden ones included; none for a Count below 1.
std::vector<TServerEntry> ReadServerEntries(const TIniFile& ini, std::string_view prefix);

}  // namespace vantrel
