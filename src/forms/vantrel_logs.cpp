// The log page of the funds form: the blocks the request objects report, appended in
// their level's colour, the trader's transfer log of the day loaded at start-up, and the
// tool bar that saves, copies and formats the pane (never the log file itself).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/vantrel_form.h"
#include "protocol/bank_transfer.h"
#include "ui/application.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
constexpr std::string_view SaveFilter = "日志文件(*.log)|*.log|RTF文件(*.rtf)|*.rtf";
constexpr std::string_view SaveDefaultExt = "log";

// The command of each tool button's tag; the button as the click left it.
using TLogCommand = void (*)(TfrmVantrel& form, const TToolButton& button);

constexpr std::array<TLogCommand, 12> LogCommands = {
    [](TfrmVantrel& f, const TToolButton&) { f.SaveLog(); },
    [](TfrmVantrel& f, const TToolButton&) { f.CopyLog(); },
    [](TfrmVantrel& f, const TToolButton& b) { f.SetLogStyle(fsBold, b.Down()); },
    [](TfrmVantrel& f, const TToolButton& b) { f.SetLogStyle(fsItalic, b.Down()); },
    [](TfrmVantrel& f, const TToolButton& b) { f.SetLogStyle(fsUnderline, b.Down()); },
    [](TfrmVantrel& f, const TToolButton&) { f.AlignLog(TAlignment::LeftJustify); },
    [](TfrmVantrel& f, const TToolButton&) { f.AlignLog(TAlignment::Center); },
    [](TfrmVantrel& f, const TToolButton&) { f.AlignLog(TAlignment::RightJustify); },
    [](TfrmVantrel& f, const TToolButton& b) { f.SetLogBullet(b.Down()); },
    [](TfrmVantrel& f, const TToolButton&) { f.ChooseLogFont(); },
    [](TfrmVantrel& f, const TToolButton&) { f.ChooseLogColour(); },
    [](TfrmVantrel& f, const TToolButton&) { f.ClearLog(); },
};

}  // namespace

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

void TfrmVantrel::WireLogEvents() {
  for (TControl* child : ToolbarLogs.Controls()) {
    auto* button = dynamic_cast<TToolButton*>(child);
    if (button == nullptr || button->Style() == TToolButtonStyle::Divider) continue;
    button->OnClick = [this](TComponent& sender) { btnLogSaveClick(sender); };
  }
}

void TfrmVantrel::btnLogSaveClick(TComponent& Sender) {
  auto* button = dynamic_cast<TToolButton*>(&Sender);
  if (button == nullptr) return;
  const int tag = button->Tag();
  if (tag < 0 || tag >= static_cast<int>(LogCommands.size())) return;
  LogCommands[static_cast<std::size_t>(tag)](*this, *button);
}

TFont TfrmVantrel::LogTargetAttributes() const {
  return RichLogs.SelLength() > 0 ? RichLogs.SelAttributes() : RichLogs.DefAttributes();
}

void TfrmVantrel::ModifyLogTarget(const std::function<void(TFont&)>& change) {
  if (RichLogs.SelLength() > 0) {
    RichLogs.ModifySelAttributes(change);
    return;
  }
  TFont attributes = RichLogs.DefAttributes();
  change(attributes);
  RichLogs.SetDefAttributes(attributes);
}

void TfrmVantrel::SaveLog() {
  TSaveDialogOptions options;
  options.Filter = SaveFilter;
  options.DefaultExt = SaveDefaultExt;
  const std::optional<TSaveDialogResult> chosen = Application().Services().SaveDialog(this, options);
  if (!chosen) return;
  // Rich text whichever filter was chosen; a failed write leaves any old file as it was.
  try {
    WriteFileAtomic(chosen->FileName, RichLogs.ToRtf());
  } catch (const FileError& e) {
    ShowMessageBox(std::string("日志未能保存：") + e.what(), 0, Title);
  }
}

void TfrmVantrel::CopyLog() {
  const std::string selected = RichLogs.SelText();
  if (!selected.empty()) Application().Services().SetClipboardText(selected);
}

void TfrmVantrel::SetLogStyle(TFontStyles style, bool on) {
  ModifyLogTarget(
      [style, on](TFont& font) { font.Style = on ? (font.Style | style) : (font.Style & ~style); });
}

void TfrmVantrel::AlignLog(TAlignment alignment) { RichLogs.SetParagraphAlignment(alignment); }

void TfrmVantrel::SetLogBullet(bool on) { RichLogs.SetParagraphBullet(on); }

void TfrmVantrel::ChooseLogFont() {
  const std::optional<TFont> chosen = Application().Services().FontDialog(this, LogTargetAttributes());
  if (!chosen) return;
  ModifyLogTarget([&](TFont& font) {
    font.Name = chosen->Name;
    font.Charset = chosen->Charset;  // the name's own script
    font.Height = chosen->Height;
    font.Style = chosen->Style;
    font.Color = chosen->Color;
  });
}

void TfrmVantrel::ChooseLogColour() {
  const std::optional<TColor> chosen =
      Application().Services().ColorDialog(this, LogTargetAttributes().Color, true);
  if (!chosen) return;
  ModifyLogTarget([&](TFont& font) { font.Color = *chosen; });
}

void TfrmVantrel::ClearLog() { RichLogs.Clear(); }

}  // namespace vantrel
