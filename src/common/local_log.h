#pragma once

// The daily local log: LogPath + "yyyymmdd.log", GBK, CR LF, one line per call,
// "yyyy-mm-dd  hh:mm:ss" + two blanks + text. Opened, appended and closed per line.

#include <string>
#include <string_view>

#include "common/clock.h"

namespace vantrel {

class TLocalLog {
 public:
  // `folder` ends with a path delimiter; an empty clock means NowLocal.
  explicit TLocalLog(std::string folder, LocalClock clock = {});

  // False when the line could not be written; callers go on regardless.
  bool WriteLog(std::string_view text) const;

  // The file a line written at `when` goes to.
  std::string FileNameFor(const LocalDateTime& when) const;

 private:
  std::string folder_;
  LocalClock clock_;
};

// Writes one line to today's log in LogPath. Never throws.
bool WriteLog(std::string_view text);

}  // namespace vantrel
