/*
 * Fills LocalDateTime from one GetLocalTime call, whose months already run from 1.
 */
#include <windows.h>

#include "common/clock.h"

namespace vantrel {

LocalDateTime NowLocal() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

}  // namespace vantrel
