/*
 * Turns the fields of a LocalDateTime into zero-padded text through one shared helper, and reads a
 * steady tick counter that changes to the wall clock do not move.
 */
#include "common/clock.h"

#include <chrono>
#include <cstdio>

namespace vantrel {
namespace {

// The padding is a minimum width: 9, 5, 7 under "%02d%02d%02d" give "090507". snprintf cuts the
// text at 31 characters.
std::string Format(const char* fmt, int a, int b, int c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

}  // namespace

std::uint64_t TickCountMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string FormatYmd(const LocalDateTime& t) { return Format("%04d%02d%02d", t.Year, t.Month, t.Day); }
std::string FormatDateDashed(const LocalDateTime& t) { return Format("%04d-%02d-%02d", t.Year, t.Month, t.Day); }
std::string FormatHms(const LocalDateTime& t) { return Format("%02d%02d%02d", t.Hour, t.Minute, t.Second); }
std::string FormatTimeColons(const LocalDateTime& t) {
  return Format("%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
}

}  // namespace vantrel
