/*
 * Reads the clock once and splits that one instant, so the seconds and the milliseconds belong
 * together.
 */
#include <sys/time.h>

#include <ctime>

#include "common/clock.h"

namespace vantrel {

LocalDateTime NowLocal() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  const std::time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  // tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(tv.tv_usec / 1000)};
}

}  // namespace vantrel
