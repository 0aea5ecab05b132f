#include "net/read_timeout.h"

#include "common/ini_file.h"
#include "common/paths.h"

namespace vantrel {

int ReadTimeOutSetting() {
  const int ms = TIniFile(BankIniPath()).ReadInteger("system", "ReadTimeOut", DefaultReadTimeOut);
  return ms < 0 ? 0 : ms;
}

}  // namespace vantrel
