#pragma once

// Basic value types of the ui model: geometry, colours, keys, shift states, modal
// results, message box flags and the identifiers of its buttons.
//
// Every number here has the value Windows gives it, so the Win32 backend passes them
// through unchanged. The names avoid the Windows spellings (VK_RETURN, MB_OK, IDYES ...)
// because <windows.h> defines those as macros and the Win32 backend includes both.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// --- Geometry (logical pixels at 96 DPI) -------------------------------------------------

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// Left, top inclusive; right, bottom exclusive, as Windows rectangles are.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TRect&) const = default;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  TRect Inflate(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
};

inline TRect RectOfSize(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// A selection of `length` characters from `start`, clamped to a text of `total` characters.
inline void ClampSelection(int total, int& start, int& length) {
  start = start < 0 ? 0 : start > total ? total : start;
  length = length < 0 ? 0 : length > total - start ? total - start : length;
}

// --- Colours -----------------------------------------------------------------------------

// 0x00BBGGRR for a plain colour. A value with the high byte 0xFF names a system colour
// by its Windows index (clBtnFace = 0xFF00000F); the canvas of a backend resolves it.
using TColor = std::uint32_t;

inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

inline constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000) == clSystemColor; }
inline constexpr int SystemColorIndex(TColor c) { return static_cast<int>(c & 0xFF); }

// The classic Windows scheme's value of a system colour; what the headless backend and
// tests use where a plain colour is needed. A plain colour is returned unchanged.
TColor DefaultColorToRgb(TColor c);

// "clRed" and the other names above (without regard to case), a decimal number, or a
// hexadecimal one after "$" or "0x"; none for anything else.
std::optional<TColor> StringToColor(std::string_view text);

// --- Keys --------------------------------------------------------------------------------

// A virtual key code, as Windows numbers them.
using TKeyCode = std::uint16_t;

namespace vk {
inline constexpr TKeyCode Back = 8;
inline constexpr TKeyCode Tab = 9;
inline constexpr TKeyCode Return = 13;
inline constexpr TKeyCode Shift = 16;
inline constexpr TKeyCode Control = 17;
inline constexpr TKeyCode Menu = 18;  // Alt
inline constexpr TKeyCode Pause = 19;
inline constexpr TKeyCode Capital = 20;  // Caps Lock
inline constexpr TKeyCode Escape = 27;
inline constexpr TKeyCode Space = 32;
inline constexpr TKeyCode Prior = 33;  // Page Up
inline constexpr TKeyCode Next = 34;   // Page Down
inline constexpr TKeyCode End = 35;
inline constexpr TKeyCode Home = 36;
inline constexpr TKeyCode Left = 37;
inline constexpr TKeyCode Up = 38;
inline constexpr TKeyCode Right = 39;
inline constexpr TKeyCode Down = 40;
inline constexpr TKeyCode Insert = 45;  // 0x2D
inline constexpr TKeyCode Delete = 46;  // 0x2E
inline constexpr TKeyCode Key0 = 48;    // '0' .. '9' are 48 .. 57
inline constexpr TKeyCode KeyA = 65;    // 'A' .. 'Z' are 65 .. 90
inline constexpr TKeyCode Numpad0 = 96;
inline constexpr TKeyCode Multiply = 106;
inline constexpr TKeyCode Add = 107;
inline constexpr TKeyCode Subtract = 109;
inline constexpr TKeyCode Decimal = 110;
inline constexpr TKeyCode Divide = 111;
inline constexpr TKeyCode F1 = 112;
inline constexpr TKeyCode F2 = 113;
inline constexpr TKeyCode F3 = 114;
inline constexpr TKeyCode F4 = 115;
inline constexpr TKeyCode F5 = 116;
inline constexpr TKeyCode F10 = 121;
inline constexpr TKeyCode F12 = 123;
inline constexpr TKeyCode OemPeriod = 190;
inline constexpr TKeyCode OemMinus = 189;
}  // namespace vk

// Shift state of a key or mouse event: a set of these bits.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
inline constexpr TShiftState ssLeft = 8;
inline constexpr TShiftState ssRight = 16;
inline constexpr TShiftState ssMiddle = 32;
inline constexpr TShiftState ssDouble = 64;

enum class TMouseButton { Left, Right, Middle };

// The key that types a character: its virtual key, the shift keys held for it (ssShift;
// ssCtrl | ssAlt for AltGr) and the keyboard's scan code (0: unknown).
struct TKeyStroke {
  TKeyCode Key = 0;
  TShiftState Shift = 0;
  std::uint8_t ScanCode = 0;
};
// The key of a character on a US keyboard: what the headless backend types and reports
// as its keyboard layout. Characters without a key (Chinese text) give key 0.
TKeyStroke KeyStrokeOfChar(char32_t ch);

// The character a key produces by itself (Enter 13, Esc 27, Backspace 8, Tab 9, Space),
// 0 for keys that produce none (arrows, F-keys, Delete ...).
char32_t CharOfControlKey(TKeyCode key);

// The accelerator of a caption: the character after the first single "&" ("&&" shows one
// "&" and marks nothing); 0 when the caption has none.
char32_t AcceleratorOf(std::string_view caption);
// Whether typing `ch` picks the caption's accelerator; ASCII letters match in either case.
bool IsAccelerator(char32_t ch, std::string_view caption);
// The caption as it shows: each "&" that marks the next character dropped.
std::string ShownCaption(std::string_view caption);

// --- Forms and dialogs -------------------------------------------------------------------

// Modal results; the values of the message box button identifiers.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// Message box styles, as the Windows MB_ values.
namespace mb {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned AbortRetryIgnore = 0x2;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned RetryCancel = 0x5;
inline constexpr unsigned ButtonMask = 0xF;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned IconMask = 0xF0;
inline constexpr unsigned DefButton2 = 0x100;
inline constexpr unsigned SystemModal = 0x1000;
inline constexpr unsigned TaskModal = 0x2000;
inline constexpr unsigned TopMost = 0x40000;
}  // namespace mb

// Message box results, as the Windows ID values.
namespace id {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace id

// The buttons a message box of these flags shows, in order (id::Ok for 0, id::Yes and
// id::No for 4 ...).
std::vector<int> MessageBoxButtons(unsigned flags);

// --- Layout and look ---------------------------------------------------------------------

enum class TAlign { None, Top, Bottom, Left, Right, Client };
enum class TAlignment { LeftJustify, RightJustify, Center };
enum class TVerticalAlignment { Top, Center, Bottom };
enum class TBevelCut { None, Lowered, Raised };
enum class TCursor { Default, Arrow, HandPoint, SizeAll, IBeam, Wait, Cross };

// Sides of a control's border (a thin raised line on the top side only, and so on).
using TBorderSides = unsigned;
inline constexpr TBorderSides sdLeft = 1;
inline constexpr TBorderSides sdTop = 2;
inline constexpr TBorderSides sdRight = 4;
inline constexpr TBorderSides sdBottom = 8;
inline constexpr TBorderSides sdAll = 15;

}  // namespace vantrel
