#include "ui/ui_types.h"

#include <array>
#include <cstdlib>

#include "common/text.h"

namespace vantrel {

TColor DefaultColorToRgb(TColor c) {
  if (!IsSystemColor(c)) return c;
  // The classic Windows scheme.
  static constexpr std::array<TColor, 31> kScheme = {
      0xC8C8C8,  // scroll bar
      0x000000,  // background
      0xD1B499,  // active caption
      0xDBCDBF,  // inactive caption
      0xF0F0F0,  // menu
      0xFFFFFF,  // window
      0x646464,  // window frame
      0x000000,  // menu text
      0x000000,  // window text
      0x000000,  // caption text
      0xB4B4B4,  // active border
      0xFCF7F4,  // inactive border
      0xABABAB,  // app workspace
      0xFF9933,  // highlight
      0xFFFFFF,  // highlight text
      0xF0F0F0,  // button face
      0xA0A0A0,  // button shadow
      0x6D6D6D,  // grey text
      0x000000,  // button text
      0x544E43,  // inactive caption text
      0xFFFFFF,  // button highlight
      0x696969,  // 3-D dark shadow
      0xE3E3E3,  // 3-D light
      0x000000,  // info text
      0xE1FFFF,  // info background
      0x000000,  // (unused)
      0xCC6600,  // hot light
      0xEAD1B9,  // gradient active caption
      0xF2E4D7,  // gradient inactive caption
      0xFF9933,  // menu highlight
      0xF0F0F0,  // menu bar
  };
  const int index = SystemColorIndex(c);
  return index < static_cast<int>(kScheme.size()) ? kScheme[index] : 0;
}

std::optional<TColor> StringToColor(std::string_view text) {
  struct TNamed {
    std::string_view Name;
    TColor Value;
  };
  static constexpr TNamed kNames[] = {
      {"clBlack", clBlack},
      {"clMaroon", clMaroon},
      {"clGreen", clGreen},
      {"clOlive", clOlive},
      {"clNavy", clNavy},
      {"clPurple", clPurple},
      {"clTeal", clTeal},
      {"clGray", clGray},
      {"clSilver", clSilver},
      {"clRed", clRed},
      {"clLime", clLime},
      {"clYellow", clYellow},
      {"clBlue", clBlue},
      {"clFuchsia", clFuchsia},
      {"clAqua", clAqua},
      {"clWhite", clWhite},
      {"clLtGray", clSilver},
      {"clDkGray", clGray},
      {"clMoneyGreen", clMoneyGreen},
      {"clSkyBlue", clSkyBlue},
      {"clCream", clCream},
      {"clMedGray", clMedGray},
      {"clNone", clNone},
      {"clDefault", clDefault},
      {"clScrollBar", clScrollBar},
      {"clBackground", clBackground},
      {"clActiveCaption", clActiveCaption},
      {"clInactiveCaption", clInactiveCaption},
      {"clMenu", clMenu},
      {"clWindow", clWindow},
      {"clWindowFrame", clWindowFrame},
      {"clMenuText", clMenuText},
      {"clWindowText", clWindowText},
      {"clCaptionText", clCaptionText},
      {"clHighlight", clHighlight},
      {"clHighlightText", clHighlightText},
      {"clBtnFace", clBtnFace},
      {"clBtnShadow", clBtnShadow},
      {"clGrayText", clGrayText},
      {"clBtnText", clBtnText},
      {"clBtnHighlight", clBtnHighlight},
      {"cl3DDkShadow", cl3DDkShadow},
      {"cl3DLight", cl3DLight},
      {"clInfoText", clInfoText},
      {"clInfoBk", clInfoBk},
  };
  const std::string_view t = Trim(text);
  for (const auto& named : kNames) {
    if (EqualsNoCase(named.Name, t)) return named.Value;
  }
  if (t.empty()) return std::nullopt;
  int base = 10;
  std::string_view digits = t;
  bool negative = false;
  if (digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  if (!digits.empty() && digits.front() == '$') {
    base = 16;
    digits.remove_prefix(1);
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty() || digits.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  unsigned long long value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * base + d;
  }
  if (value > 0xFFFFFFFFull) return std::nullopt;
  auto result = static_cast<TColor>(value);
  if (negative) result = static_cast<TColor>(0u - result);
  return result;
}

TKeyStroke KeyStrokeOfChar(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return {static_cast<TKeyCode>(vk::KeyA + (ch - 'a')), false};
  if (ch >= 'A' && ch <= 'Z') return {static_cast<TKeyCode>(vk::KeyA + (ch - 'A')), true};
  if (ch >= '0' && ch <= '9') return {static_cast<TKeyCode>(vk::Key0 + (ch - '0')), false};
  switch (ch) {
    case 8:
      return {vk::Back, false};
    case 9:
      return {vk::Tab, false};
    case 13:
      return {vk::Return, false};
    case 27:
      return {vk::Escape, false};
    case ' ':
      return {vk::Space, false};
    case '.':
      return {vk::OemPeriod, false};
    case '-':
      return {vk::OemMinus, false};
    case '_':
      return {vk::OemMinus, true};
    case ')':
      return {vk::Key0, true};
    case '!':
      return {vk::Key0 + 1, true};
    case '@':
      return {vk::Key0 + 2, true};
    case '#':
      return {vk::Key0 + 3, true};
    case '$':
      return {vk::Key0 + 4, true};
    case '%':
      return {vk::Key0 + 5, true};
    case '^':
      return {vk::Key0 + 6, true};
    case '&':
      return {vk::Key0 + 7, true};
    case '*':
      return {vk::Key0 + 8, true};
    case '(':
      return {vk::Key0 + 9, true};
    case ';':
      return {186, false};
    case ':':
      return {186, true};
    case '=':
      return {187, false};
    case '+':
      return {187, true};
    case ',':
      return {188, false};
    case '<':
      return {188, true};
    case '>':
      return {190, true};
    case '/':
      return {191, false};
    case '?':
      return {191, true};
    case '`':
      return {192, false};
    case '~':
      return {192, true};
    case '[':
      return {219, false};
    case '{':
      return {219, true};
    case '\\':
      return {220, false};
    case '|':
      return {220, true};
    case ']':
      return {221, false};
    case '}':
      return {221, true};
    case '\'':
      return {222, false};
    case '"':
      return {222, true};
    default:
      return {0, false};
  }
}

char32_t CharOfControlKey(TKeyCode key) {
  switch (key) {
    case vk::Back:
      return 8;
    case vk::Tab:
      return 9;
    case vk::Return:
      return 13;
    case vk::Escape:
      return 27;
    case vk::Space:
      return ' ';
    default:
      return 0;
  }
}

std::vector<int> MessageBoxButtons(unsigned flags) {
  switch (flags & mb::ButtonMask) {
    case mb::OkCancel:
      return {id::Ok, id::Cancel};
    case mb::AbortRetryIgnore:
      return {id::Abort, id::Retry, id::Ignore};
    case mb::YesNoCancel:
      return {id::Yes, id::No, id::Cancel};
    case mb::YesNo:
      return {id::Yes, id::No};
    case mb::RetryCancel:
      return {id::Retry, id::Cancel};
    default:
      return {id::Ok};
  }
}

}  // namespace vantrel
