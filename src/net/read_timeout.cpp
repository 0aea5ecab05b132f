/*
 * Reads the read timeout from the ini file and turns a negative value into 0, meaning no limit.
 */
#include "net/read_timeout.h"

#include "common/bank_settings.h"
#include "common/ini_file.h"
#include "common/paths.h"

namespace vantrel {

int ReadTimeOutSetting() { return ReadTimeOutSetting(TIniFile(BankIniPath())); }

int ReadTimeOutSetting(const TIniFile& ini) {
  const int ms = ReadSettingInteger(ini, "system", "ReadTimeOut");
  return ms < 0 ? 0 : ms;
}

}  // namespace vantrel
