/*
 * Supplies the transfer layer's settings from an ini file under AppPath. Construction fixes the
 * paths and secures the log directory; a separate Load then overwrites the defaults one field at a
 * time. The field lists and the session key go through helpers, which settle what holds when the
 * file or the value is unusable.
 */
#include "protocol/bank_paras.h"

#include "common/bank_settings.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "net/read_timeout.h"

namespace vantrel {

TBankParas::TBankParas() : AppPath(vantrel::AppPath()) {
  LogPath = AppPath + "logs" + PathDelimiter;
  // Creation is tried only when the directory is missing, and its failure throws, so no object
  // comes to exist without a log directory.
  if (!DirectoryExists(LogPath) && !CreateDirectoryLevel(LogPath))
    throw FileError("无法创建日志目录 " + LogPath);
}

void TBankParas::Load() {
  const TIniFile ini(AppPath + IniName);
  Host = ReadSettingString(ini, Section, "Host");
  Port = ReadSettingInteger(ini, Section, "Port");
  TimeOut = ReadSettingInteger(ini, Section, "TimeOut");
  NetBank = ReadSettingBool(ini, Section, "NetBank");
  ConnectStyle = ReadSettingBool(ini, Section, "ConnectStyle");
  // The array's size sets the keys, Item0 to Item15.
  for (std::size_t i = 0; i < Items.size(); ++i)
    Items[i] = ReadSettingString(ini, "OptionKind", "Item" + std::to_string(i));
  LoadFieldList("DataFieldsList", DataFields);
  LoadFieldList("TimeFieldsList", TimeFields);
  LoadFieldList("MoneyFieldsList", MoneyFields);
  ReadTimeOut = ReadTimeOutSetting(ini);
  DefaultKey = ReadDefaultKey(ini);
  RequestTimeOut = ReadSettingInteger(ini, Section, "RequestTimeOut");
  MaxReplyBytes = ReadSettingInteger(ini, Section, "MaxReplyBytes");
  MaxReplyPackets = ReadSettingInteger(ini, Section, "MaxReplyPackets");
  MaxReplyRows = ReadSettingInteger(ini, Section, "MaxReplyRows");
}

void TBankParas::LoadFieldList(const std::string& section, std::vector<std::string>& list) const {
  const TIniFile ini(AppPath + IniName);
  // Without the file the list keeps its contents instead of being emptied.
  if (!ini.Exists()) return;
  list = ini.ReadSectionValueList(section);
}

std::string ReadDefaultKey(const TIniFile& ini) {
  const std::string text = ReadSettingString(ini, "system", "DefaultKey");
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return BuiltInSessionKey();
  auto gbk = TryUtf8ToGbk(trimmed);
  return gbk ? *gbk : BuiltInSessionKey();
}

}  // namespace vantrel
