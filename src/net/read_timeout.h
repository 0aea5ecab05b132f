#pragma once

// How long a read waits for the next byte before the connection counts as lost.

namespace vantrel {

class TIniFile;

// [system] ReadTimeOut of Bank.ini in milliseconds, with the settings table's default;
// 0 = wait for ever (a negative value too).
int ReadTimeOutSetting();
int ReadTimeOutSetting(const TIniFile& ini);

}  // namespace vantrel
