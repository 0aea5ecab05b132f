#include "controls/grid_param.h"

#include <array>
#include <cstdint>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"

namespace vantrel {
namespace {

struct TNamedColor {
  std::string_view Name;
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

TColor ToColor(int value) { return static_cast<TColor>(static_cast<std::uint32_t>(value)); }
int FromColor(TColor value) { return static_cast<int>(static_cast<std::int32_t>(value)); }

TGridStyle ReadStyle(const TIniFile& ini, std::string_view section) {
  TGridStyle style;
  style.Font.Charset = ini.ReadInteger(section, "FontCharset", charset::Gb2312);
  style.Font.Name = ini.ReadString(section, "FontName", "宋体");
  style.Font.Color = ToColor(ini.ReadInteger(section, "TextColor", 0));
  style.Font.SetSize(ini.ReadInteger(section, "FontSize", 9));
  TFontStyles s = 0;
  if (ini.ReadBool(section, "FontBold", false)) s |= fsBold;
  if (ini.ReadBool(section, "FontItalic", false)) s |= fsItalic;
  if (ini.ReadBool(section, "FontUnderLine", false)) s |= fsUnderline;
  if (ini.ReadBool(section, "FontDelLine", false)) s |= fsStrikeOut;
  style.Font.Style = s;
  style.Color = ToColor(ini.ReadInteger(section, "Color", FromColor(clBtnFace)));
  style.RowHeight = ini.ReadInteger(section, "RowHeight", 21);
  return style;
}

// The look of a grid when there is no Bank.ini at all.
TGridStyle BuiltInStyle(TColor fontColor, TColor background) {
  TGridStyle style;
  style.Font.Name = "宋体";
  style.Font.SetSize(9);
  style.Font.Charset = charset::Gb2312;
  style.Font.Color = fontColor;
  style.Font.Style = 0;
  style.Color = background;
  style.RowHeight = 20;
  return style;
}

}  // namespace

std::optional<TColor> ParseGridColor(std::string_view text) {
  for (const TNamedColor& c : kColorNames)
    if (EqualsNoCase(c.Name, text)) return c.Value;
  int n = 0;
  if (ParseIniInteger(text, n)) return ToColor(n);
  return std::nullopt;
}

TColor GridColorOf(std::string_view text) {
  if (auto c = ParseGridColor(text)) return *c;
  throw TGridConfigError("“" + std::string(text) + "”不是有效的颜色值");
}

TGridParam::TGridParam() {
  libraryPath_ = AppPath();
  resourcePath_ = libraryPath_ + "res" + PathDelimiter;
  // A folder that cannot be made only means no glyph; the grid works without one.
  CreateDirectoryLevel(resourcePath_);

  const TIniFile ini(BankIniPath());
  if (!ini.Exists()) {
    headerStyle_ = BuiltInStyle(clBlack, clBtnFace);
    dataStyle_ = BuiltInStyle(clBlack, clWhite);
    footerStyle_ = BuiltInStyle(clRed, clMoneyGreen);
    return;  // the colours and flags keep their built-in values (see the members)
  }

  headerStyle_ = ReadStyle(ini, "HeaderStyle");
  dataStyle_ = ReadStyle(ini, "DataStyle");
  footerStyle_ = ReadStyle(ini, "FooterStyle");

  constexpr std::string_view s = "GridParam";
  auto color = [&](std::string_view key, TColor def) {
    return ToColor(ini.ReadInteger(s, key, FromColor(def)));
  };
  titleUpColor_ = color("TitleUpColor", clBtnFace);
  titleHotColor_ = color("TitleHotColor", clBtnFace);
  oldColor_ = color("OldColor", clWhite);
  evenColor_ = color("EvenColor", clWhite);
  selectColor_ = color("SelectColor", clMoneyGreen);
  focusColColor_ = color("FocusColColor", clMoneyGreen);
  checkedColor_ = color("CheckedColor", clMoneyGreen);
  titleLineColor_ = color("TitleLineColor", clGray);
  dataLineColor_ = color("DataLineColor", clSilver);
  changeHeadColorFlag_ = ini.ReadBool(s, "ChangeHeadColorFlag", false);
  changeDataColorFlag_ = ini.ReadBool(s, "ChangeDataColorFlag", false);
  fixed3DFlag_ = ini.ReadBool(s, "Fixed3DFlag", true);
  linesFlag_ = ini.ReadBool(s, "LinesFlag", false);
  rowSelectFlag_ = ini.ReadBool(s, "RowSelectFlag", false);
  footerCountFlag_ = ini.ReadBool(s, "FooterCountFlag", false);
  columnsHintFlag_ = ini.ReadBool(s, "ColumnsHintFlag", false);
  createIndexFlag_ = ini.ReadBool(s, "CreateIndexFlag", false);
}

}  // namespace vantrel
