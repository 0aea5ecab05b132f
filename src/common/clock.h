#pragma once

// Local wall-clock time and the formats the logs use.

#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

struct LocalDateTime {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

LocalDateTime NowLocal();

// Milliseconds from an arbitrary start, never going backwards.
std::uint64_t TickCountMs();

std::string FormatYmd(const LocalDateTime& t);             // "20261218"
std::string FormatDateDashed(const LocalDateTime& t);      // "2026-12-18"
std::string FormatHms(const LocalDateTime& t);             // "090507"
std::string FormatTimeColons(const LocalDateTime& t);      // "09:05:07"

// A replaceable source of the current time, so day boundaries can be tested.
using LocalClock = std::function<LocalDateTime()>;

}  // namespace vantrel
