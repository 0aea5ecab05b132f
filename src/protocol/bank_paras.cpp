#include "protocol/bank_paras.h"

#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"

namespace vantrel {

TBankParas::TBankParas() : AppPath(vantrel::AppPath()) {
  LogPath = AppPath + "logs" + PathDelimiter;
  if (!DirectoryExists(LogPath) && !CreateDirectoryLevel(LogPath))
    throw FileError("无法创建日志目录 " + LogPath);
}

void TBankParas::Load() {
  const TIniFile ini(AppPath + IniName);
  Host = ini.ReadString(Section, "Host", "127.0.0.1");
  Port = ini.ReadInteger(Section, "Port", DefaultPort);
  TimeOut = ini.ReadInteger(Section, "TimeOut", 5000);
  NetBank = ini.ReadBool(Section, "NetBank", false);
  ConnectStyle = ini.ReadBool(Section, "ConnectStyle", false);
  for (std::size_t i = 0; i < Items.size(); ++i)
    Items[i] = ini.ReadString("OptionKind", "Item" + std::to_string(i), "");
  LoadFieldList("DataFieldsList", DataFields);
  LoadFieldList("TimeFieldsList", TimeFields);
  LoadFieldList("MoneyFieldsList", MoneyFields);
  ReadTimeOut = ini.ReadInteger(Section, "ReadTimeOut", 30000);
  if (ReadTimeOut < 0) ReadTimeOut = 0;
  DefaultKey = ReadDefaultKey(ini);
}

void TBankParas::LoadFieldList(const std::string& section, std::vector<std::string>& list) const {
  const TIniFile ini(AppPath + IniName);
  if (!ini.Exists()) return;
  list = ini.ReadSectionValueList(section);
}

std::string ReadDefaultKey(const TIniFile& ini) {
  const std::string text = ini.ReadString("system", "DefaultKey", BuiltInSessionKey);
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return std::string(BuiltInSessionKey);
  auto gbk = TryUtf8ToGbk(trimmed);
  return gbk ? *gbk : std::string(BuiltInSessionKey);
}

}  // namespace vantrel
