#pragma once

// The funds form's grid of places in 96-DPI pixels, shared by the layout table and the
// page table's own rows.

#include <string_view>

#include "forms/vantrel_layout.h"

namespace vantrel::metrics {

// Three columns of label and input on every page: labels at 10, 240 and 490, inputs at
// 70, 300 and 550; rows 28 pixels apart, the button row at the bottom of the sheet.
inline constexpr int R0 = 10, R1 = 38, R2 = 66, R3 = 94, RB = 120;
inline constexpr int L1 = 10, I1 = 70, L2 = 240, I2 = 300, L3 = 490, I3 = 550;
inline constexpr int LabelDy = 4, LabelW = 58, LabelH = 12, InputW = 150, InputW2 = 170, InputH = 20;
inline constexpr int KeyW = 30, ButtonW = 80, ButtonH = 25;
// Tool buttons side by side, grooved spacers between their groups.
inline constexpr int ToolW = 23, ToolH = 22, SpacerW = 8;
// The amount panel: fourteen digit columns (up to hundreds of billions, then 角 and 分),
// narrow enough that all of them fit right of the amount box.
inline constexpr int AmountStart = 44, AmountSpace = 14, AmountColumns = 14;
inline constexpr int AmountW = AmountStart + AmountColumns * (AmountSpace + 2) + 1;
// Hidden inputs sit out of the way at the right edge.
inline constexpr int HiddenX = 730;

inline constexpr TRowFlags rfHiddenOff = rfHidden | rfDisabled;
inline constexpr TRowFlags rfKey = rfFlat;
// Pasted text would pass by the key filter and the mask of a password input.
inline constexpr TRowFlags rfPasswordInput = rfPassword | rfNoPaste;

}  // namespace vantrel::metrics
