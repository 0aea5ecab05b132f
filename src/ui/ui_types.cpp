#include "ui/ui_types.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "common/utf8.h"

namespace vantrel {

// The table is in the order of the Windows system colour indexes, so position is meaning:
// clBtnFace (0xFF00000F) has index 15 and gives 0xF0F0F0. clNone and clDefault lack the 0xFF high
// byte and come back unchanged.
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
  // The index can be 0 to 255 but the table ends at 30; anything higher gives black.
  const int index = SystemColorIndex(c);
  return index < static_cast<int>(kScheme.size()) ? kScheme[index] : 0;
}

// Names are tried before numbers, both on the trimmed text. A number is an optional minus, an
// optional hexadecimal prefix, then digits only: "-$10" gives 0xFFFFFFF0.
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
  // The digit limit, which counts leading zeros, keeps the loop's sum within 64 bits. Ten decimal
  // digits can still exceed 32 bits, so "4294967296" passes here and is refused after the loop.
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
  // Unsigned subtraction wraps to the two's complement, so a colour written as a signed 32-bit
  // number works: "-16777201" gives 0xFF00000F, clBtnFace.
  if (negative) result = static_cast<TColor>(0u - result);
  return result;
}

namespace {

// Characters that share a key return the same code and differ only in ssShift, as ';' and ':' do.
// Key 0 means no key; the scan code stays 0 for KeyStrokeOfChar to fill in.
TKeyStroke UsVirtualKey(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return {static_cast<TKeyCode>(vk::KeyA + (ch - 'a')), 0};
  if (ch >= 'A' && ch <= 'Z') return {static_cast<TKeyCode>(vk::KeyA + (ch - 'A')), ssShift};
  if (ch >= '0' && ch <= '9') return {static_cast<TKeyCode>(vk::Key0 + (ch - '0')), 0};
  switch (ch) {
    case 8:
      return {vk::Back, 0};
    case 9:
      return {vk::Tab, 0};
    case 13:
      return {vk::Return, 0};
    case 27:
      return {vk::Escape, 0};
    case ' ':
      return {vk::Space, 0};
    case '.':
      return {vk::OemPeriod, 0};
    case '-':
      return {vk::OemMinus, 0};
    case '_':
      return {vk::OemMinus, ssShift};
    case ')':
      return {vk::Key0, ssShift};
    case '!':
      return {vk::Key0 + 1, ssShift};
    case '@':
      return {vk::Key0 + 2, ssShift};
    case '#':
      return {vk::Key0 + 3, ssShift};
    case '$':
      return {vk::Key0 + 4, ssShift};
    case '%':
      return {vk::Key0 + 5, ssShift};
    case '^':
      return {vk::Key0 + 6, ssShift};
    case '&':
      return {vk::Key0 + 7, ssShift};
    case '*':
      return {vk::Key0 + 8, ssShift};
    case '(':
      return {vk::Key0 + 9, ssShift};
    case ';':
      return {186, 0};
    case ':':
      return {186, ssShift};
    case '=':
      return {187, 0};
    case '+':
      return {187, ssShift};
    case ',':
      return {188, 0};
    case '<':
      return {188, ssShift};
    case '>':
      return {190, ssShift};
    case '/':
      return {191, 0};
    case '?':
      return {191, ssShift};
    case '`':
      return {192, 0};
    case '~':
      return {192, ssShift};
    case '[':
      return {219, 0};
    case '{':
      return {219, ssShift};
    case '\\':
      return {220, 0};
    case '|':
      return {220, ssShift};
    case ']':
      return {221, 0};
    case '}':
      return {221, ssShift};
    case '\'':
      return {222, 0};
    case '"':
      return {222, ssShift};
    default:
      return {0, 0};
  }
}

// The scan code of a character's key on a US keyboard; 0 for none.
std::uint8_t UsScanCode(char32_t ch) {
  // Keys in a row have consecutive scan codes, so position plus First is the code: 'e' is at 2 in
  // the second row, giving 0x10 + 2 = 0x12, and so is 'E'. Plain and Shifted must stay aligned.
  struct TRow {
    std::string_view Plain;
    std::string_view Shifted;
    std::uint8_t First;
  };
  static constexpr std::array<TRow, 4> rows{{
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  }};
  // Without this test the cast to char could fold a larger code point onto an ASCII key: U+0131
  // would become 0x31, the digit '1'.
  if (ch > 0x7F) return 0;
  const char c = static_cast<char>(ch);
  for (const TRow& row : rows) {
    for (std::string_view keys : {row.Plain, row.Shifted}) {
      if (const auto at = keys.find(c); at != std::string_view::npos)
        return static_cast<std::uint8_t>(row.First + at);
    }
  }
  switch (ch) {
    case ' ':
      return 0x39;
    case '\b':
      return 0x0E;
    case '\t':
      return 0x0F;
    case '\r':
      return 0x1C;
    case 0x1B:
      return 0x01;
    default:
      return 0;
  }
}

}  // namespace

TKeyStroke KeyStrokeOfChar(char32_t ch) {
  TKeyStroke stroke = UsVirtualKey(ch);
  if (stroke.Key != 0) stroke.ScanCode = UsScanCode(ch);
  return stroke;
}

// The reverse of the control character cases in UsVirtualKey; letter and digit keys also give 0.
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

char32_t AcceleratorOf(std::string_view caption) {
  // Stopping one short of the end keeps i + 1 readable and makes a trailing "&" mark nothing. A
  // byte scan is enough, as "&" can't occur inside a multi-byte UTF-8 sequence.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // Both characters of a pair are skipped, so in "A&&&B" the third "&" marks 'B'.
    if (caption[i + 1] == '&') {
      ++i;  // a shown "&"
      continue;
    }
    const utf8::TCodePoint next = utf8::Next(caption, i + 1);
    // The first mark decides: if invalid UTF-8 follows it, the result is 0 and later marks aren't
    // tried.
    return next.Valid ? next.Value : 0;
  }
  return 0;
}

bool IsAccelerator(char32_t ch, std::string_view caption) {
  const auto fold = [](char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  const char32_t accelerator = AcceleratorOf(caption);
  // Without the tests for 0, a ch of 0 would match a caption that has no mark.
  return accelerator != 0 && ch != 0 && fold(ch) == fold(accelerator);
}

std::string ShownCaption(std::string_view caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown.push_back(caption[i]);
  }
  return shown;
}

std::vector<int> MessageBoxButtons(unsigned flags) {
  // Masking drops the icon and default button bits: 0x24 (IconQuestion with YesNo) leaves 4. A
  // masked value without a case shows Ok alone.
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
