// The log page of the funds form: its tool bar's buttons and what each does to the pane,
// saving the pane as rich text, and the day's log coming back after a clear.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ui/tool_bar.h"
#include "vantrel_logs_fixture.h"

namespace vantrel {
namespace {

// Walks the bar's child controls in order against a table of 16 rows, 12 buttons and 4 dividers,
// so a moved, missing or extra control fails as well as a wrong property.
TEST_F(VantrelLogs, TheToolBarHoldsTheTwelveButtonsAndFourGroovesAboveThePane) {
  // A null Name marks a divider: its name need only be non-empty, and after the style check its
  // other columns go unread.
  struct Row {
    const char* Name;
    int Tag;
    const char* Hint;
    int Image;
    TToolButtonStyle Style;
    bool Grouped;
    bool Down;
  };
  using S = TToolButtonStyle;
  const Row rows[] = {
      {"btnLogSave", 0, "保存", 0, S::Button, false, false},
      {"btnLogCopy", 1, "复制", 1, S::Button, false, false},
      {"btnLogB", 2, "粗体", 8, S::Check, false, false},
      {"btnLogI", 3, "斜体", 9, S::Check, false, false},
      {"btnLogU", 4, "下划线", 10, S::Check, false, false},
      {nullptr, 0, "", -1, S::Divider, false, false},
      {"btnLogLeft", 5, "左对齐", 11, S::Check, true, true},
      {"btnLogMid", 6, "居中", 12, S::Check, true, false},
      {"btnLogRight", 7, "右对齐", 13, S::Check, true, false},
      {"btnLogICO", 8, "定义标头", 103, S::Check, false, false},
      {nullptr, 0, "", -1, S::Divider, false, false},
      {"btnLogFont", 9, "字体/字号", 101, S::Button, false, false},
      {"btnLogColor", 10, "背景色", 81, S::Button, false, false},
      {nullptr, 0, "", -1, S::Divider, false, false},
      {"btnLogClear", 11, "清空", 147, S::Button, false, false},
      {nullptr, 0, "", -1, S::Divider, false, false},
  };
  // The form is created directly instead of through OnLogPage, so no click or log message precedes
  // the checks and Down is the initial state.
  auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state_);
  TToolBar& bar = form->ToolbarLogs;
  EXPECT_EQ(bar.Parent(), &form->TabSheet6);
  EXPECT_EQ(bar.Images(), &form->ilImages);
  EXPECT_EQ(bar.Height(), 26);
  EXPECT_EQ(bar.Align(), TAlign::Top);
  EXPECT_EQ(form->RichLogs.Top(), bar.Top() + bar.Height());
  const auto& children = bar.Controls();
  // Must stop the test on a mismatch, because the loop indexes the children by the table's row
  // numbers.
  ASSERT_EQ(children.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    auto* button = dynamic_cast<TToolButton*>(children[i]);
    ASSERT_NE(button, nullptr) << i;
    SCOPED_TRACE(button->Name());
    EXPECT_FALSE(button->Name().empty());
    if (row.Name != nullptr) {
      EXPECT_EQ(button->Name(), row.Name);
    }
    EXPECT_EQ(button->Style(), row.Style);
    // A divider's image is -1, which must not reach the Pixels lookup below.
    if (row.Style == S::Divider) continue;
    EXPECT_EQ(button->Tag(), row.Tag);
    EXPECT_EQ(button->Hint(), row.Hint);
    EXPECT_TRUE(button->ShowHint());
    EXPECT_EQ(button->ImageIndex(), row.Image);
    EXPECT_FALSE(form->ilImages.Pixels(row.Image).empty());
    EXPECT_EQ(button->Grouped(), row.Grouped);
    // Derived rather than tabled: btnLogB (Check, ungrouped) may be released by a second click,
    // btnLogLeft (Check, grouped) may not, and btnLogSave is no Check at all.
    EXPECT_EQ(button->AllowAllUp(), row.Style == S::Check && !row.Grouped);
    EXPECT_EQ(button->Down(), row.Down);
  }
}

TEST_F(VantrelLogs, BoldWithNothingSelectedTogglesTheDefaultAttributesOnly) {
  OnLogPage([&](TfrmVantrel& f) {
    const int block = LineOf(f, "连接失败");
    // An empty selection is what sends the style buttons to the default attributes instead of to
    // characters.
    f.RichLogs.SetSelection(0, 0);
    // Italic goes on first so that bold has something to preserve: the style becomes italic, then
    // bold with italic, then italic again.
    ui.Click(f.btnLogI);
    ui.Click(f.btnLogB);
    EXPECT_TRUE(f.btnLogB.Down());
    EXPECT_EQ(f.RichLogs.DefAttributes().Style, fsBold | fsItalic);
    // The day's log follows the default attributes; a block keeps its own.
    ASSERT_FALSE(f.RichLogs.Paragraphs()[0].Runs.empty());
    // RunAttributes falls back to DefAttributes for a run without attributes of its own, which is
    // how the day's log shows the new style without being rewritten.
    EXPECT_TRUE(RunAttributes(f, 0, 0).Bold());
    EXPECT_FALSE(RunAttributes(f, block, 0).Bold());
    EXPECT_EQ(RunAttributes(f, block, 0).Color, clRed);
    ui.Click(f.btnLogB);
    EXPECT_FALSE(f.btnLogB.Down());
    EXPECT_EQ(f.RichLogs.DefAttributes().Style, fsItalic);  // the other style stays
    EXPECT_EQ(f.RichLogs.DefAttributes().Name, "宋体");
  });
}

TEST_F(VantrelLogs, StylesWithASelectionChangeOnlyTheSelectedCharacters) {
  OnLogPage([&](TfrmVantrel& f) {
    const int block = LineOf(f, "连接失败");
    // A copy taken before any click, compared at the end to show that styling a selection never
    // leaks into the defaults.
    const TFont defaults = f.RichLogs.DefAttributes();
    struct Case {
      TToolButton* Button;
      TFontStyles Style;
    };
    // Two clicks per case put the style on and take it off again, so the next case starts from
    // unstyled text and the run count stays comparable.
    for (const Case& c :
         {Case{&f.btnLogB, fsBold}, Case{&f.btnLogI, fsItalic}, Case{&f.btnLogU, fsUnderline}}) {
      SCOPED_TRACE(c.Button->Name());
      Select(f, block, 2, 2);  // 失败
      ui.Click(*c.Button);
      EXPECT_EQ(f.RichLogs.SelText(), "失败");
      EXPECT_TRUE(f.RichLogs.SelAttributes().Style & c.Style);
      EXPECT_EQ(f.RichLogs.SelAttributes().Color, clRed);
      // Styling the last two of four characters splits the line: run 0 is 连接, untouched, and run 1
      // is 失败.
      ASSERT_EQ(f.RichLogs.Paragraphs()[block].Runs.size(), 2u);
      EXPECT_EQ(RunAttributes(f, block, 0).Style & c.Style, 0u);  // 连接
      ui.Click(*c.Button);
      EXPECT_EQ(f.RichLogs.SelAttributes().Style & c.Style, 0u);
    }
    EXPECT_EQ(f.RichLogs.DefAttributes(), defaults);
  });
}

TEST_F(VantrelLogs, TheAlignmentGroupKeepsOneDownAndBulletsFollowTheirButton) {
  OnLogPage([&](TfrmVantrel& f) {
    const int block = LineOf(f, "连接失败");
    // A count of 0 leaves just a caret inside the line, enough for alignment and bullets since
    // they apply to the caret's paragraph.
    Select(f, block, 1, 0);
    struct Case {
      TToolButton* Button;
      TAlignment Alignment;
    };
    // btnLogMid appears twice on purpose: clicking the button that is already down must leave it
    // down and the paragraph centred.
    for (const Case& c :
         {Case{&f.btnLogMid, TAlignment::Center}, Case{&f.btnLogMid, TAlignment::Center},
          Case{&f.btnLogRight, TAlignment::RightJustify}, Case{&f.btnLogLeft, TAlignment::LeftJustify}}) {
      SCOPED_TRACE(c.Button->Name());
      ui.Click(*c.Button);
      EXPECT_EQ(f.RichLogs.ParagraphAlignment(), c.Alignment);
      // Each Down() adds 0 or 1, so a sum of 1 means exactly one button of the group is pressed.
      EXPECT_EQ(f.btnLogLeft.Down() + f.btnLogMid.Down() + f.btnLogRight.Down(), 1);
      EXPECT_TRUE(c.Button->Down());
    }
    // The loop ended on left alignment, so centring again makes this paragraph differ from the one
    // before it.
    ui.Click(f.btnLogMid);
    EXPECT_EQ(f.RichLogs.Paragraphs()[block - 1].Alignment, TAlignment::LeftJustify);  // only the caret's
    ui.Click(f.btnLogICO);
    EXPECT_TRUE(f.btnLogICO.Down());
    EXPECT_TRUE(f.RichLogs.ParagraphBullet());
    EXPECT_FALSE(f.RichLogs.Paragraphs()[block - 1].Bullet);
    ui.Click(f.btnLogICO);
    EXPECT_FALSE(f.btnLogICO.Down());
    EXPECT_FALSE(f.RichLogs.ParagraphBullet());
  });
}

TEST_F(VantrelLogs, FontAndColourDialogsSetTheTargetAttributesAndCancelChangesNothing) {
  OnLogPage([&](TfrmVantrel& f) {
    const int block = LineOf(f, "连接失败");
    TFont chosen;
    chosen.Name = "黑体";
    chosen.Charset = charset::Gb2312;
    chosen.SetSize(14);
    chosen.Style = fsItalic;
    chosen.Color = clBlue;
    std::vector<TFont> offered;
    // Empty stands for a cancelled dialog. The responders capture the answers by reference, so
    // assigning one later changes the next reply without installing a new responder.
    std::optional<TFont> fontAnswer;
    ui.FontDialogResponder = [&](const TFont& initial) {
      offered.push_back(initial);
      return fontAnswer;
    };
    std::optional<TColor> colourAnswer;
    std::vector<bool> fullOpen;
    ui.ColorDialogResponder = [&](TColor, bool full) {
      fullOpen.push_back(full);
      return colourAnswer;
    };
    Select(f, block, 0, 2);  // 连接
    // The whole rich text serves as the snapshot, so a cancelled dialog that altered text, font or
    // colour would show.
    const std::string before = f.RichLogs.ToRtf();
    ui.Click(f.btnLogFont);
    ui.Click(f.btnLogColor);
    EXPECT_EQ(f.RichLogs.ToRtf(), before);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].Color, clRed);  // the selection's attributes
    fontAnswer = chosen;
    ui.Click(f.btnLogFont);
    // The font dialog's answer replaces every attribute, including the red that the selection had.
    EXPECT_EQ(f.RichLogs.SelAttributes(), chosen);
    colourAnswer = clGreen;
    ui.Click(f.btnLogColor);
    EXPECT_EQ(f.RichLogs.SelAttributes().Color, clGreen);
    // The colour dialog changes the colour alone; the name set by the font dialog stays.
    EXPECT_EQ(f.RichLogs.SelAttributes().Name, "黑体");
    // Two entries so far, the cancelled click and the green one; the third colour click comes
    // below.
    EXPECT_EQ(fullOpen, (std::vector<bool>{true, true}));
    // Nothing selected: the default attributes.
    f.RichLogs.SetSelection(0, 0);
    ui.Click(f.btnLogColor);
    EXPECT_EQ(f.RichLogs.DefAttributes().Color, clGreen);
    EXPECT_EQ(f.RichLogs.DefAttributes().Name, "宋体");
    EXPECT_EQ(ui.FontDialogCount(), 2);
    EXPECT_EQ(ui.ColorDialogCount(), 3);
  });
}

TEST_F(VantrelLogs, CopyTakesTheSelectionAndOtherTagsDoNothing) {
  OnLogPage([&](TfrmVantrel& f) {
    const int block = LineOf(f, "连接失败");
    Select(f, block - 1, 0, 10);  // "金额 100.00" and the break after it
    ui.Click(f.btnLogCopy);
    // The break counts as one character in the selection (9 for the text plus 1) but reaches the
    // clipboard as CR and LF.
    EXPECT_EQ(ui.ClipboardText(), "金额 100.00\r\n");
    const std::string before = f.RichLogs.ToRtf();
    // The button's action follows its Tag, not its identity: 12 is just past the last tag in use,
    // 11, and -1 lies below the first, so neither click may open the font dialog.
    f.btnLogFont.SetTag(12);
    ui.Click(f.btnLogFont);
    f.btnLogFont.SetTag(-1);
    ui.Click(f.btnLogFont);
    EXPECT_EQ(ui.FontDialogCount(), 0);
    EXPECT_EQ(f.RichLogs.ToRtf(), before);
    EXPECT_TRUE(ui.SaveDialogs().empty());
  });
}

TEST_F(VantrelLogs, ClearEmptiesThePaneAndTheDaysLogComesBackOnTheNextOpening) {
  // Declared outside the callback because the second opening compares against it.
  std::vector<std::string> dayLog;
  OnLogPage([&](TfrmVantrel& f) {
    dayLog = f.RichLogs.Lines();
    ui.Click(f.btnLogClear);
    EXPECT_EQ(f.RichLogs.LineCount(), 0);
    EXPECT_EQ(f.RichLogs.PlainText(), "");
  });
  // The two blocks sent above never reached the file; the login's blocks did.
  ASSERT_GE(dayLog.size(), 4u);
  // Drops the three lines OnLogPage sent, two from the first block and one from the second; the
  // size check above keeps the subtraction from wrapping below zero.
  dayLog.resize(dayLog.size() - 3);
  EXPECT_FALSE(dayLog.empty());
  // Opened without OnLogPage, so no extra blocks are sent and the pane must equal the trimmed
  // list.
  Open(
      "A001", [&](TfrmVantrel& f) { EXPECT_EQ(f.RichLogs.Lines(), dayLog); }, false);
}

TEST_F(VantrelLogs, ALogMessageWithoutTextAddsAnEmptyLineInTheColourLeftBefore) {
  OnLogPage([&](TfrmVantrel& f) {
    const int lines = f.RichLogs.LineCount();
    f.Send(WM_TRANSFER_LOG, 0, 1);
    // The text passed along must not appear, yet level 0 still counts: it replaces the red of
    // level 1 with the black that the level 2 line then inherits.
    f.Send(WM_TRANSFER_LOG, -5, 0, "不读");
    f.SendText(WM_TRANSFER_LOG, "二级", 2);
    EXPECT_EQ(f.RichLogs.LineCount(), lines + 3);
    // The old line count is also the index of the first added line, so the three messages sit at
    // lines, lines + 1 and lines + 2.
    EXPECT_EQ(f.RichLogs.Lines()[lines], "");
    EXPECT_EQ(f.RichLogs.Lines()[lines + 1], "");
    EXPECT_EQ(RunAttributes(f, lines + 2, 0).Color, clBlack);  // level 2 keeps level 0's black
  });
}

// Saving: the dialog's filter and extension, and a file of rich text under any filter.
TEST_F(VantrelLogs, SaveWritesThePaneAsRichTextWhicheverFilterWasChosen) {
  TempDir out;
  for (int filter : {1, 2}) {
    SCOPED_TRACE(filter);
    const std::string file = out.Path() + (filter == 1 ? "今日.log" : "今日.rtf");
    ui.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{file, filter}; };
    OnLogPage([&](TfrmVantrel& f) {
      ui.Click(f.btnLogSave);
      const std::optional<std::string> saved = ReadWholeFile(file);
      // Guards the dereferences below. A failed ASSERT leaves only this callback, so the loop
      // still tries the other filter.
      ASSERT_TRUE(saved);
      EXPECT_TRUE(saved->starts_with("{\\rtf1\\ansi\\ansicpg936"));
      EXPECT_EQ(*saved, f.RichLogs.ToRtf());
      EXPECT_TRUE(ui.MessageBoxes().empty());
    });
  }
  // The record of dialogs spans both openings of the form, one entry for each filter.
  ASSERT_EQ(ui.SaveDialogs().size(), 2u);
  // Pairs of label and pattern, so filter 1 is *.log and filter 2 is *.rtf, matching the file
  // names chosen in the loop.
  EXPECT_EQ(ui.SaveDialogs()[0].Filter, "日志文件(*.log)|*.log|RTF文件(*.rtf)|*.rtf");
  EXPECT_EQ(ui.SaveDialogs()[0].DefaultExt, "log");
  // Cancelled: nothing written.
  ui.SaveDialogResponder = nullptr;
  OnLogPage([&](TfrmVantrel& f) { ui.Click(f.btnLogSave); });
  // A cancelled dialog is still recorded, hence the third entry.
  EXPECT_EQ(ui.SaveDialogs().size(), 3u);
}

TEST_F(VantrelLogs, AFailedSaveTellsTheReasonAndLeavesThePaneAndNoFile) {
  TempDir out;
  CreateDirectoryLevel(out.Path() + "已有目录");
  // Two ways for a save to fail: a file inside a folder that does not exist, and a path that is
  // itself an existing folder.
  for (const std::string& target : {out.Path() + "没有的目录/日志.log", out.Path() + "已有目录"}) {
    SCOPED_TRACE(target);
    ui.ClearMessageBoxes();
    ui.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{target, 1}; };
    OnLogPage([&](TfrmVantrel& f) {
      const std::string before = f.RichLogs.ToRtf();
      ui.Click(f.btnLogSave);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
      EXPECT_TRUE(ui.MessageBoxes()[0].Text.starts_with("日志未能保存：")) << ui.MessageBoxes()[0].Text;
      // Requires more than 10 bytes after the prefix, so a message that names no reason fails.
      EXPECT_GT(ui.MessageBoxes()[0].Text.size(), std::string("日志未能保存：").size() + 10);
      EXPECT_EQ(f.RichLogs.ToRtf(), before);
    });
  }
  // The failed save must neither create the missing folder's file nor, as checked next, replace
  // the existing folder.
  EXPECT_FALSE(FileExists(out.Path() + "没有的目录/日志.log"));
  EXPECT_TRUE(DirectoryExists(out.Path() + "已有目录"));
  // Only the folder made above: no temporary file left behind.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(out.Path()), std::filesystem::directory_iterator()),
      1);
}

}  // namespace
}  // namespace vantrel
