/*
 * Turns the sections of Bank.ini into the fonts, colours, heights and switches the grids share,
 * and turns colour text into TColor values. The constructor first sets the folder paths, then
 * opens the ini file once, fills the three part styles through ReadStyle and reads the remaining
 * colours and switches from one further section. Colour text takes a separate path: ParseGridColor
 * reports failure as an empty optional, and GridColorOf turns that into an exception.
 */
#include "controls/grid_param.h"

#include <array>
#include <cstdint>

#include "common/bank_settings.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"

namespace vantrel {
namespace {

struct TNamedColor {
  std::string_view Name;
  // Red sits in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. Entries with
  // clSystemColor carry a system colour index instead of red, green and blue parts; the indexes
  // are not contiguous, as 25 has no entry.
  TColor Value;
};

// The colour names a deployment may write in the column lists.
constexpr std::array<TNamedColor, 52> kColorNames{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", clSystemColor | 0},
    {"clBackground", clSystemColor | 1},
    {"clActiveCaption", clSystemColor | 2},
    {"clInactiveCaption", clSystemColor | 3},
    {"clMenu", clSystemColor | 4},
    {"clWindow", clSystemColor | 5},
    {"clWindowFrame", clSystemColor | 6},
    {"clMenuText", clSystemColor | 7},
    {"clWindowText", clSystemColor | 8},
    {"clCaptionText", clSystemColor | 9},
    {"clActiveBorder", clSystemColor | 10},
    {"clInactiveBorder", clSystemColor | 11},
    {"clAppWorkSpace", clSystemColor | 12},
    {"clHighlight", clSystemColor | 13},
    {"clHighlightText", clSystemColor | 14},
    {"clBtnFace", clSystemColor | 15},
    {"clBtnShadow", clSystemColor | 16},
    {"clGrayText", clSystemColor | 17},
    {"clBtnText", clSystemColor | 18},
    {"clInactiveCaptionText", clSystemColor | 19},
    {"clBtnHighlight", clSystemColor | 20},
    {"cl3DDkShadow", clSystemColor | 21},
    {"cl3DLight", clSystemColor | 22},
    {"clInfoText", clSystemColor | 23},
    {"clInfoBk", clSystemColor | 24},
    {"clHotLight", clSystemColor | 26},
    {"clGradientActiveCaption", clSystemColor | 27},
    {"clGradientInactiveCaption", clSystemColor | 28},
    {"clMenuHighlight", clSystemColor | 29},
    {"clMenuBar", clSystemColor | 30},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

// The step through uint32_t keeps the bit pattern of a negative number: -1 is handed on as
// 0xFFFFFFFF.
TColor ToColor(int value) { return static_cast<TColor>(static_cast<std::uint32_t>(value)); }

// The three parts use the same key names and differ only in the section, so a key added here is
// read for title, data and footer alike.
TGridStyle ReadStyle(const TIniFile& ini, std::string_view section) {
  TGridStyle style;
  style.Font.Charset = ReadSettingInteger(ini, section, "FontCharset");
  style.Font.Name = ReadSettingString(ini, section, "FontName");
  style.Font.Color = ReadSettingColour(ini, section, "TextColor");
  style.Font.SetSize(ReadSettingInteger(ini, section, "FontSize"));
  // Each switch adds its own bit, so bold with underline gives fsBold | fsUnderline, and no switch
  // leaves a plain font.
  TFontStyles s = 0;
  if (ReadSettingBool(ini, section, "FontBold")) s |= fsBold;
  if (ReadSettingBool(ini, section, "FontItalic")) s |= fsItalic;
  if (ReadSettingBool(ini, section, "FontUnderLine")) s |= fsUnderline;
  if (ReadSettingBool(ini, section, "FontDelLine")) s |= fsStrikeOut;
  style.Font.Style = s;
  // This is the background; the text colour went into Font.Color above.
  style.Color = ReadSettingColour(ini, section, "Color");
  style.RowHeight = ReadSettingInteger(ini, section, "RowHeight");
  return style;
}

}  // namespace

// Names are tried before numbers, and the whole text must match. "CLRED" gives 0x0000FF through
// the table, "255" gives the same value through the integer.
std::optional<TColor> ParseGridColor(std::string_view text) {
  for (const TNamedColor& c : kColorNames)
    if (EqualsNoCase(c.Name, text)) return c.Value;
  // The number counts only when the parse succeeds; the initial 0 must not pass for black.
  int n = 0;
  if (ParseIniInteger(text, n)) return ToColor(n);
  return std::nullopt;
}

// The message quotes the text as given, so the bad item can be found in the configuration.
TColor GridColorOf(std::string_view text) {
  if (auto c = ParseGridColor(text)) return *c;
  throw TGridConfigError("“" + std::string(text) + "”不是有效的颜色值");
}

TGridParam::TGridParam() {
  libraryPath_ = AppPath();
  // "res" is appended directly, which relies on AppPath() ending in a delimiter.
  resourcePath_ = libraryPath_ + "res" + PathDelimiter;
  // A folder that cannot be made only means no glyph; the grid works without one.
  CreateDirectoryLevel(resourcePath_);

  // Without any Bank.ini the reads give the grid's built-in look, not the per-key defaults.
  const TIniFile ini(BankIniPath());
  headerStyle_ = ReadStyle(ini, "HeaderStyle");
  dataStyle_ = ReadStyle(ini, "DataStyle");
  footerStyle_ = ReadStyle(ini, "FooterStyle");

  constexpr std::string_view s = "GridParam";
  titleUpColor_ = ReadSettingColour(ini, s, "TitleUpColor");
  titleHotColor_ = ReadSettingColour(ini, s, "TitleHotColor");
  oldColor_ = ReadSettingColour(ini, s, "OldColor");
  evenColor_ = ReadSettingColour(ini, s, "EvenColor");
  selectColor_ = ReadSettingColour(ini, s, "SelectColor");
  focusColColor_ = ReadSettingColour(ini, s, "FocusColColor");
  checkedColor_ = ReadSettingColour(ini, s, "CheckedColor");
  titleLineColor_ = ReadSettingColour(ini, s, "TitleLineColor");
  dataLineColor_ = ReadSettingColour(ini, s, "DataLineColor");
  // Of these switches only footerCountFlag_ has a setter; the others keep the value read here for
  // the object's life.
  changeHeadColorFlag_ = ReadSettingBool(ini, s, "ChangeHeadColorFlag");
  changeDataColorFlag_ = ReadSettingBool(ini, s, "ChangeDataColorFlag");
  fixed3DFlag_ = ReadSettingBool(ini, s, "Fixed3DFlag");
  linesFlag_ = ReadSettingBool(ini, s, "LinesFlag");
  rowSelectFlag_ = ReadSettingBool(ini, s, "RowSelectFlag");
  footerCountFlag_ = ReadSettingBool(ini, s, "FooterCountFlag");
  columnsHintFlag_ = ReadSettingBool(ini, s, "ColumnsHintFlag");
  createIndexFlag_ = ReadSettingBool(ini, s, "CreateIndexFlag");
}

}  // namespace vantrel
