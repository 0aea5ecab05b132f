/*
 * Reads numbered server sections of an ini file into entries that keep the text as found and apply
 * defaults only when asked. ReadServerEntries gets the capped count, then builds and reads one
 * section per number. The port stays text so that the probe and the manual choice can each apply
 * their own fallback.
 */
#include "common/server_entries.h"

#include <algorithm>

#include "common/bank_settings.h"
#include "common/text.h"

namespace vantrel {

namespace {

int PortOr(const std::string& text, int fallback) {
  // Starts as the fallback, which is what remains if the parse stores nothing.
  int port = fallback;
  ParseIniInteger(text, port);
  return port;
}

int CountDefault() {
  // Looked up once per process, under ServerSectionPrefix whatever prefix ReadServerCount was
  // given.
  static const int count = [] {
    int n = 0;
    if (const TSettingKey* key = FindSettingKey(ServerSectionPrefix, ServerCountKey))
      ParseIniInteger(key->Default, n);
    return n;
  }();
  return count;
}

}  // namespace

bool IsBlankServerName(std::string_view name) { return Trim(name).empty(); }

std::string TServerEntry::HostOrDefault() const {
  return HasAddress ? Address : std::string(ServerAddressWhenMissing);
}

int TServerEntry::ProbePort() const { return PortOr(Port, ProbePortWhenNoNumber); }

int TServerEntry::ChosenPort() const { return PortOr(Port, ChosenPortWhenNoNumber); }

std::string ServerSection(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

int ReadServerCount(const TIniFile& ini, std::string_view prefix) {
  // Only the top is capped: zero or a negative count passes through, and the loop in
  // ReadServerEntries then does not run.
  return std::min(ini.ReadInteger(prefix, ServerCountKey, CountDefault()), MaxServerCount);
}

TServerEntry ReadServerEntry(const TIniFile& ini, std::string_view prefix, int number) {
  const std::string section = ServerSection(prefix, number);
  TServerEntry entry;
  entry.Number = number;
  entry.Name = ini.ReadString(section, ServerNameKey, "");
  // Kept apart because a missing key and an empty value both read as "" below.
  entry.HasAddress = ini.ValueExists(section, ServerAddressKey);
  entry.Address = ini.ReadString(section, ServerAddressKey, "");
  entry.Port = ini.ReadString(section, ServerPortKey, "");
  entry.Hidden = IsBlankServerName(entry.Name);
  return entry;
}

std::vector<TServerEntry> ReadServerEntries(const TIniFile& ini, std::string_view prefix) {
  std::vector<TServerEntry> entries;
  const int count = ReadServerCount(ini, prefix);
  for (int n = 1; n <= count; ++n) entries.push_back(ReadServerEntry(ini, prefix, n));
  return entries;
}

}  // namespace vantrel
