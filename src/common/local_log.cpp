#include "common/local_log.h"

#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"

namespace vantrel {

TLocalLog::TLocalLog(std::string folder, LocalClock clock)
    : folder_(std::move(folder)), clock_(clock ? std::move(clock) : LocalClock(NowLocal)) {}

std::string TLocalLog::FileNameFor(const LocalDateTime& when) const { return folder_ + FormatYmd(when) + ".log"; }

bool TLocalLog::WriteLog(std::string_view text) const {
  try {
    // The file is named from one reading of the clock and the line stamped from a
    // second one, as the log has always been written.
    const std::string file = FileNameFor(clock_());
    const LocalDateTime now = clock_();
    std::string line = FormatDateDashed(now) + "  " + FormatTimeColons(now) + "  ";
    line += text;
    line += "\r\n";
    return AppendToFile(file, Utf8ToGbkEscaped(line));
  } catch (...) {
    return false;  // a failure to log never stops the caller
  }
}

bool WriteLog(std::string_view text) {
  try {
    return TLocalLog(LogPath()).WriteLog(text);
  } catch (...) {
    return false;
  }
}

}  // namespace vantrel
