#pragma once

// How long a read waits for the next byte before the connection counts as lost.

namespace vantrel {

inline constexpr int DefaultReadTimeOut = 30000;

// [system] ReadTimeOut of Bank.ini in milliseconds: default 30000, 0 = wait for ever
// (a negative value too).
int ReadTimeOutSetting();

}  // namespace vantrel
