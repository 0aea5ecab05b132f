// TGridParam: the shared grid look read from Bank.ini, its two sets of defaults (file
// present but silent, file missing), and the colour text of the column lists.

#include "controls/grid_param.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "test_support.h"

namespace vantrel {
namespace {

// The library's directory in a temp folder, with or without a Bank.ini (GBK, CR LF).
class TLibraryHome {
 public:
  // The application path is process-wide state, so the old value is kept before the temp folder
  // takes its place. The destructor puts it back, or later tests in the same run would look for
  // their files in a deleted folder.
  TLibraryHome() : oldAppPath_(AppPath()) { SetAppPath(dir_.Path()); }
  ~TLibraryHome() { SetAppPath(oldAppPath_); }
  // Must run before the TGridParam under test is built. The lines are joined as UTF-8 and
  // converted in one go, which is what lets a value such as 黑体 reach the file in GBK.
  void WriteIni(const std::vector<std::string>& lines) const {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    WriteFileAtomic(dir_.Path() + "Bank.ini", Utf8ToGbk(text));
  }
  std::string Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::string oldAppPath_;
};

// No WriteIni call here, so the folder holds no Bank.ini when p is built. The resource folder has
// to exist as soon as the constructor returns.
TEST(GridParam, WithoutBankIniTakesTheBuiltInLookAndMakesTheResourceFolder) {
  TLibraryHome home;
  const TGridParam p;
  EXPECT_EQ(p.LibraryPath(), home.Path());
  EXPECT_EQ(p.ResourcePath(), home.Path() + "res" + PathDelimiter);
  EXPECT_TRUE(DirectoryExists(p.ResourcePath()));

  // Style is a reference into p, so p has to outlive the table.
  struct {
    const TGridStyle& Style;
    TColor FontColor;
    TColor Background;
  } const cases[] = {{p.HeaderStyle(), clBlack, clBtnFace},
                     {p.DataStyle(), clBlack, clWhite},
                     {p.FooterStyle(), clRed, clMoneyGreen}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.Style.Font.Name, "宋体");
    EXPECT_EQ(c.Style.Font.Size(), 9);
    EXPECT_EQ(c.Style.Font.Charset, 134);
    EXPECT_EQ(c.Style.Font.Style, 0u);
    EXPECT_EQ(c.Style.Font.Color, c.FontColor);
    EXPECT_EQ(c.Style.Color, c.Background);
    EXPECT_EQ(c.Style.RowHeight, 20);
  }
  for (TColor c : {p.TitleUpColor(), p.TitleHotColor(), p.OldColor(), p.EvenColor(), p.SelectColor(),
                   p.FocusColColor(), p.CheckedColor()})
    EXPECT_EQ(c, clBlack);
  EXPECT_EQ(p.TitleLineColor(), clGray);
  EXPECT_EQ(p.DataLineColor(), clSilver);
  for (bool flag : {p.ChangeHeadColorFlag(), p.ChangeDataColorFlag(), p.Fixed3DFlag(), p.LinesFlag(),
                    p.RowSelectFlag(), p.FooterCountFlag(), p.ColumnsHintFlag(), p.CreateIndexFlag()})
    EXPECT_FALSE(flag);
}

// The unrelated section only makes the file exist. That alone switches to the other set of
// defaults: row height 21 instead of 20, and Fixed3DFlag on instead of off.
TEST(GridParam, AnExistingFileWithoutTheKeysGivesTheFileDefaults) {
  TLibraryHome home;
  home.WriteIni({"[system]", "Other=1"});
  const TGridParam p;
  for (const TGridStyle* s : {&p.HeaderStyle(), &p.DataStyle(), &p.FooterStyle()}) {
    EXPECT_EQ(s->Font.Name, "宋体");
    EXPECT_EQ(s->Font.Size(), 9);
    EXPECT_EQ(s->Font.Charset, 134);
    EXPECT_EQ(s->Font.Color, clBlack);  // the footer too: red is only the no-file look
    // One background for all three styles, where the no-file look has white data and a green
    // footer.
    EXPECT_EQ(s->Color, clBtnFace);
    EXPECT_EQ(s->RowHeight, 21);
  }
  EXPECT_EQ(p.TitleUpColor(), clBtnFace);
  EXPECT_EQ(p.TitleHotColor(), clBtnFace);
  EXPECT_EQ(p.OldColor(), clWhite);
  EXPECT_EQ(p.EvenColor(), clWhite);
  EXPECT_EQ(p.SelectColor(), clMoneyGreen);
  EXPECT_EQ(p.FocusColColor(), clMoneyGreen);
  EXPECT_EQ(p.CheckedColor(), clMoneyGreen);
  EXPECT_EQ(p.TitleLineColor(), clGray);
  EXPECT_EQ(p.DataLineColor(), clSilver);
  EXPECT_TRUE(p.Fixed3DFlag());
  EXPECT_FALSE(p.ChangeHeadColorFlag());
  EXPECT_FALSE(p.FooterCountFlag());
}

TEST(GridParam, ReadsStylesColoursAndFlagsWithTheIniNumberRules) {
  TLibraryHome home;
  // The three columns are only layout; the strings become lines in reading order. A section name
  // at the end of a row therefore governs the rows after it: FontUnderLine=1 belongs to
  // [DataStyle], FontBold=x to [FooterStyle].
  home.WriteIni({"[HeaderStyle]",     "FontName=黑体",          "FontSize=12",
                 "FontBold=1",        "FontItalic=2",           "TextColor=$000000FF",
                 "Color=$00EFE3D6",   "RowHeight=22",           "[DataStyle]",
                 "FontUnderLine=1",   "FontDelLine=1",          "FontCharset=0",
                 "Color=abc",         "RowHeight=1e3",          "[FooterStyle]",
                 "FontBold=x",        "TextColor=128",          "Color=$FF00000F",
                 "[GridParam]",       "TitleUpColor=$00EFE3D6", "TitleHotColor=16777215",
                 "OldColor=12.5",     "ChangeHeadColorFlag=1",  "ChangeDataColorFlag=7",
                 "Fixed3DFlag=0",     "LinesFlag=yes",          "RowSelectFlag=-1",
                 "FooterCountFlag=1", "ColumnsHintFlag=0",      "CreateIndexFlag=1"});
  TGridParam p;
  EXPECT_EQ(p.HeaderStyle().Font.Name, "黑体");
  EXPECT_EQ(p.HeaderStyle().Font.Size(), 12);
  // Any non-zero integer switches a flag on, so FontItalic=2 counts like FontBold=1. The flags set
  // to 7 and -1 further down follow the same rule.
  EXPECT_EQ(p.HeaderStyle().Font.Style, fsBold | fsItalic);
  // A leading $ marks hexadecimal, and red sits in the lowest byte: $000000FF is 255, pure red.
  EXPECT_EQ(p.HeaderStyle().Font.Color, clRed);
  EXPECT_EQ(p.HeaderStyle().Color, 0x00EFE3D6u);
  EXPECT_EQ(p.HeaderStyle().RowHeight, 22);
  EXPECT_EQ(p.DataStyle().Font.Style, fsUnderline | fsStrikeOut);
  EXPECT_EQ(p.DataStyle().Font.Charset, 0);
  EXPECT_EQ(p.DataStyle().Color, clBtnFace);  // not a number: the default
  // 1e3 is not read as 1000. Only integers count, so the row height falls back to 21.
  EXPECT_EQ(p.DataStyle().RowHeight, 21);
  EXPECT_EQ(p.FooterStyle().Font.Style, 0u);
  // Decimal 128 is $80, half-strength red in the lowest byte, which is clMaroon.
  EXPECT_EQ(p.FooterStyle().Font.Color, clMaroon);
  EXPECT_EQ(p.FooterStyle().Color, clBtnFace);
  EXPECT_EQ(p.TitleUpColor(), 0x00EFE3D6u);
  EXPECT_EQ(p.TitleHotColor(), clWhite);
  // 12.5 is refused as a whole rather than cut to 12, so the file default, white, remains.
  EXPECT_EQ(p.OldColor(), clWhite);
  EXPECT_TRUE(p.ChangeHeadColorFlag());
  EXPECT_TRUE(p.ChangeDataColorFlag());
  EXPECT_FALSE(p.Fixed3DFlag());
  EXPECT_FALSE(p.LinesFlag());  // not a number: the default
  EXPECT_TRUE(p.RowSelectFlag());
  EXPECT_FALSE(p.ColumnsHintFlag());
  EXPECT_TRUE(p.CreateIndexFlag());
  EXPECT_TRUE(p.FooterCountFlag());
  p.SetFooterCountFlag(false);
  EXPECT_FALSE(p.FooterCountFlag());
}

// Names match whatever their case, but the whole text must match: a leading space or a trailing
// digit spoils it. Numbers are decimal or $ hexadecimal, not 0x, and a negative one wraps to 32
// bits, so -1 becomes $FFFFFFFF.
TEST(GridParam, ColourTextIsANameOrAnIniInteger) {
  struct {
    const char* Text;
    std::optional<TColor> Expected;
  } const cases[] = {
      {"clRed", clRed},
      {"CLRED", clRed},
      {"clMoneyGreen", clMoneyGreen},
      {"clHotLight", 0xFF00001Au},
      {"clMenuBar", 0xFF00001Eu},
      {"clInactiveCaptionText", 0xFF000013u},
      {"clNone", clNone},
      {"clDefault", clDefault},
      {"255", 0x0000FFu},
      {"$00C0DCC0", clMoneyGreen},
      {"$FF00000F", clBtnFace},
      {"-1", 0xFFFFFFFFu},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {" clRed", std::nullopt},
      {"0x10", std::nullopt},
      {"clRed2", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseGridColor(c.Text), c.Expected) << c.Text;
    if (c.Expected) {
      // The two functions accept the same texts and differ only on failure: ParseGridColor gives
      // nullopt, GridColorOf throws TGridConfigError.
      EXPECT_EQ(GridColorOf(c.Text), *c.Expected);
    } else {
      EXPECT_THROW(GridColorOf(c.Text), TGridConfigError) << c.Text;
    }
  }
}

}  // namespace
}  // namespace vantrel
