#pragma once

// A font as the model describes it. Height is in logical pixels (96 DPI) with the Windows
// sign rule: negative is the character height, positive the cell height. Size is in
// points and derived from Height.

#include <string>

#include "ui/ui_types.h"

namespace vantrel {

// Character sets, as the Windows values.
namespace charset {
inline constexpr int Ansi = 0;
inline constexpr int Default = 1;
inline constexpr int Gb2312 = 134;
}  // namespace charset

using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  int Charset = charset::Default;
  TColor Color = clWindowText;
  TFontStyles Style = 0;

  bool operator==(const TFont&) const = default;

  // Points at 96 DPI: -Height * 72 / 96, rounded.
  int Size() const;
  void SetSize(int points);

  bool Bold() const { return (Style & fsBold) != 0; }
};

}  // namespace vantrel
