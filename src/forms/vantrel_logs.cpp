// The log page of the funds form: the blocks the request objects report, appended in
// their level's colour, and the trader's transfer log of the day loaded at start-up.

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "protocol/bank_transfer.h"

namespace vantrel {

void TfrmVantrel::TransferLog(std::string_view text, int level) {
  // New text goes after the last line; a selection the trader made keeps its colour.
  RichLogs.SetSelection(RichLogs.TextLength(), 0);
  if (level == 0 || level == 1) {
    const TColor colour = level == 0 ? clBlack : clRed;
    RichLogs.ModifySelAttributes([colour](TFont& font) { font.Color = colour; });
  }
  RichLogs.AppendLines(text);
}

std::string TfrmVantrel::DayLogFileName() const {
  // The file the requests write to.
  return TraderLogFileName(LogPath(), tradeNo_, NowLocal());
}

void TfrmVantrel::LoadDayLog() {
  const std::optional<std::string> content = ReadWholeFile(DayLogFileName());
  if (!content) return;
  std::vector<std::string> lines = SplitLines(GbkToUtf8(*content));
  // A last line without its break still counts; the break after the last line adds none.
  if (lines.back().empty()) lines.pop_back();
  RichLogs.SetLines(lines);
}

}  // namespace vantrel
