#pragma once

// Settings of the transfer layer, loaded from Bank.ini when a request object is created.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/bank_settings.h"
#include "common/secret.h"

namespace vantrel {

// The scrambler key a session starts with when Bank.ini names none: the default of
// [system] DefaultKey.
inline std::string BuiltInSessionKey() { return SettingDefaultString("system", "DefaultKey"); }

// The settings start as the defaults of [system]; Load replaces them with the file's.
class TBankParas {
 public:
  TBankParas();  // sets constants and paths, creates LogPath when missing (throws FileError)
  void Load();   // reads AppPath + IniName

  int Port = SettingDefaultInteger("system", "Port");
  std::string Host = SettingDefaultString("system", "Host");
  int TimeOut = SettingDefaultInteger("system", "TimeOut");
  TSecret CustMoneyPwd;     // set by the login dialog; never logged
  std::string CustTradeID;  // set by the forms before each request
  std::string Section = "system";
  std::string AppPath;
  std::string LogPath;
  std::string IniName = "Bank.ini";
  int DefaultPort = SettingDefaultInteger("system", "Port");
  bool NetBank = SettingDefaultBool("system", "NetBank");
  bool ConnectStyle = SettingDefaultBool("system", "ConnectStyle");
  std::array<std::string, 16> Items;
  std::vector<std::string> DataFields;
  std::vector<std::string> TimeFields;
  std::vector<std::string> MoneyFields;
  // Added settings: read time-out of the shared client in ms (0 = none; a negative value
  // too) and the default scrambler key of a session (GBK bytes; an empty value means the
  // built-in key).
  int ReadTimeOut = SettingDefaultInteger("system", "ReadTimeOut");
  std::string DefaultKey = BuiltInSessionKey();
  // Bounds of one request: its whole time in ms (connect, write and every reply packet),
  // and a reply's bytes (prefixes included), packets (key packets included) and rows.
  int RequestTimeOut = SettingDefaultInteger("system", "RequestTimeOut");
  int MaxReplyBytes = SettingDefaultInteger("system", "MaxReplyBytes");
  int MaxReplyPackets = SettingDefaultInteger("system", "MaxReplyPackets");
  int MaxReplyRows = SettingDefaultInteger("system", "MaxReplyRows");

  void LoadFieldList(const std::string& section, std::vector<std::string>& list) const;
};

// [system] DefaultKey of an ini file as the key bytes, the built-in key when it is
// missing, blank or has no GBK form.
class TIniFile;
std::string ReadDefaultKey(const TIniFile& ini);

}  // namespace vantrel
