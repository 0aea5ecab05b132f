/*
 * Holds the state of the standard controls and the rules for changing it. Code enters through
 * setters, which mostly ignore an equal value, store a new one and name the changed property to
 * Changed. The Native methods bring what the user did in the native control: they store it and,
 * where an event belongs to it, raise that under the application's Guard. The Default methods act
 * on keys by changing the same state. New state is stored before handlers are called, so they read
 * the new values. Which events a setter raises differs: a combo box's SetItemIndex stays silent,
 * while a check box's SetChecked clicks.
 */
#include "ui/std_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/money.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "common/utf8.h"
#include "ui/application.h"
#include "ui/display_format.h"
#include "ui/form.h"

namespace vantrel {

// --- TPanel ---------------------------------------------------------------------------------

TPanel::TPanel(TForm& owner, std::string name) : TControl(owner, std::move(name), TControlKind::Panel) {
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  if (cut == bevelOuter_) return;
  bevelOuter_ = cut;
  Changed(TProp::Style);
  Realign();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  if (cut == bevelInner_) return;
  bevelInner_ = cut;
  Changed(TProp::Style);
  Realign();
}

void TPanel::SetBevelWidth(int width) {
  if (width == bevelWidth_) return;
  bevelWidth_ = std::max(0, width);
  Changed(TProp::Style);
  Realign();
}

void TPanel::SetBorderWidth(int width) {
  if (width == borderWidth_) return;
  borderWidth_ = std::max(0, width);
  Changed(TProp::Style);
  Realign();
}

void TPanel::SetBorderSides(TBorderSides sides) {
  if (sides == borderSides_) return;
  borderSides_ = sides & sdAll;
  Changed(TProp::Style);
  Realign();
}

void TPanel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(TProp::Style);
}

// The inset is the border width plus one bevel width for each bevel in use, taken only from the
// sides in borderSides_. With border 2, bevel width 1 and only the outer bevel it is 3, so a
// client area of 185 by 41 with all sides on leaves 179 by 35. A panel smaller than its inset
// gives an empty area, not a negative size.
TRect TPanel::AlignArea() const {
  int bevel = borderWidth_;
  if (bevelOuter_ != TBevelCut::None) bevel += bevelWidth_;
  if (bevelInner_ != TBevelCut::None) bevel += bevelWidth_;
  TRect r = ClientRect();
  if (borderSides_ & sdLeft) r.Left += bevel;
  if (borderSides_ & sdTop) r.Top += bevel;
  if (borderSides_ & sdRight) r.Right -= bevel;
  if (borderSides_ & sdBottom) r.Bottom -= bevel;
  r.Right = std::max(r.Left, r.Right);
  r.Bottom = std::max(r.Top, r.Bottom);
  return r;
}

// --- TLabel ---------------------------------------------------------------------------------

TLabel::TLabel(TForm& owner, std::string name) : TControl(owner, std::move(name), TControlKind::Label) {
  SetKindFocusable(false);
  SetBounds(0, 0, 65, 13);
}

void TLabel::SetAutoSize(bool on) {
  if (on == autoSize_) return;
  autoSize_ = on;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(TProp::Style);
}

void TLabel::SetLayout(TVerticalAlignment layout) {
  if (layout == layout_) return;
  layout_ = layout;
  Changed(TProp::Style);
}

void TLabel::SetWordWrap(bool on) {
  if (on == wordWrap_) return;
  wordWrap_ = on;
  Changed(TProp::Style);
  AdjustSize();
}

void TLabel::TextChanged() { AdjustSize(); }

void TLabel::FontChanged() { AdjustSize(); }

// Does nothing with AutoSize off, so callers need no check. With word wrap only the height changes
// and the width stays as set; otherwise both follow the text.
void TLabel::AdjustSize() {
  if (!autoSize_) return;
  // "&x" shows as an underlined x: the ampersand takes no room.
  const std::string shown = ShownCaption(Caption());
  TSize extent = Application().Backend().TextExtent(Font(), shown);
  // A measured height of 0 falls back on the font height, which can be negative, so that the label
  // does not collapse.
  if (extent.Height == 0) extent.Height = std::abs(Font().Height);
  if (wordWrap_) {
    SetHeight(extent.Height);
  } else {
    SetBounds(Left(), Top(), extent.Width, extent.Height);
  }
}

// --- TGroupBox ------------------------------------------------------------------------------

TGroupBox::TGroupBox(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::GroupBox) {
  SetBounds(0, 0, 185, 105);
}

TRect TGroupBox::AlignArea() const {
  TRect r = ClientRect();
  // Keeps the caption row clear: a font height of -12 takes 13 units off the top, before the inset
  // of one unit.
  r.Top += std::abs(Font().Height) + 1;
  return r.Inflate(-1, -1);
}

// --- TButton --------------------------------------------------------------------------------

TButton::TButton(TForm& owner, std::string name) : TControl(owner, std::move(name), TControlKind::Button) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool on) {
  if (on == default_) return;
  default_ = on;
  Changed(TProp::Style);
}

void TButton::SetCancel(bool on) { cancel_ = on; }

void TButton::SetFlat(bool on) {
  if (on == flat_) return;
  flat_ = on;
  Changed(TProp::Style);
}

void TButton::SetImage(TImageList* images, int index) {
  images_ = images;
  imageIndex_ = index;
  Changed(TProp::Images);
}

// The modal result is set before the base click, so code run by the click can still replace it.
void TButton::Click() {
  if (modalResult_ != mrNone) OwnerForm().SetModalResult(modalResult_);
  TControl::Click();
}

void TButton::DefaultKeyDown(TKeyCode key, TShiftState shift) {
  if (key == vk::Space && shift == 0) Click();
}

// --- TCheckBox ------------------------------------------------------------------------------

TCheckBox::TCheckBox(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::CheckBox) {
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

// Setting the state from code raises the click just as the user does. checked_ is stored first, so
// a handler reads the new state, and setting the same state again from the handler returns at
// once.
void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed(TProp::Checked);
  Click();
}

void TCheckBox::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(TProp::Style);
}

void TCheckBox::DefaultKeyDown(TKeyCode key, TShiftState shift) {
  if (key == vk::Space && shift == 0) UserClick();
}

// --- TRadioButton ---------------------------------------------------------------------------

TRadioButton::TRadioButton(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::RadioButton) {
  SetBounds(0, 0, 113, 17);
}

// Checking one button unchecks the other radio buttons with the same parent. Those calls return
// early at !checked, so they raise no click and do not go through the siblings again. Click comes
// last, when the others have been unchecked.
void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // The tab stop follows the checked state, so that Tab enters the group at the chosen button.
  SetTabStop(checked);
  Changed(TProp::Checked);
  if (!checked) return;
  if (Parent() != nullptr) {
    for (TControl* sibling : Parent()->Controls()) {
      if (sibling != this && sibling->Kind() == TControlKind::RadioButton) {
        static_cast<TRadioButton*>(sibling)->SetChecked(false);
      }
    }
  }
  Click();
}

void TRadioButton::DefaultKeyDown(TKeyCode key, TShiftState shift) {
  if (key == vk::Space && shift == 0) UserClick();
}

// --- TEdit ----------------------------------------------------------------------------------

TEdit::TEdit(TForm& owner, std::string name) : TControl(owner, std::move(name), TControlKind::Edit) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

void TEdit::SetReadOnly(bool on) {
  if (on == readOnly_) return;
  readOnly_ = on;
  Changed(TProp::Style);
}

void TEdit::SetPasswordChar(char32_t ch) {
  if (ch == passwordChar_) return;
  passwordChar_ = ch;
  Changed(TProp::Style);
}

void TEdit::SetMaxLength(int length) {
  length = std::max(0, length);
  if (length == maxLength_) return;
  maxLength_ = length;
  Changed(TProp::Style);
}

void TEdit::SetCharCase(TEditCharCase charCase) {
  if (charCase == charCase_) return;
  charCase_ = charCase;
  Changed(TProp::Style);
  if (charCase == TEditCharCase::Upper) SetText(AsciiUpper(Text()));
  if (charCase == TEditCharCase::Lower) SetText(AsciiLower(Text()));
}

void TEdit::SetImeDisabled(bool on) {
  if (on == imeDisabled_) return;
  imeDisabled_ = on;
  Changed(TProp::Style);
}

void TEdit::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(TProp::Style);
}

int TEdit::TextLength() const { return static_cast<int>(utf8::Length(Text())); }

void TEdit::SetSelection(int start, int length) {
  ClampSelection(TextLength(), start, length);
  if (start == selStart_ && length == selLength_) return;
  selStart_ = start;
  selLength_ = length;
  Changed(TProp::Selection);
}

void TEdit::NativeSelectionChanged(int start, int length) {
  ClampSelection(TextLength(), start, length);
  selStart_ = start;
  selLength_ = length;
}

std::string TEdit::SelText() const {
  const std::string& text = Text();
  const std::size_t from = utf8::Offset(text, selStart_);
  const std::size_t to = utf8::Offset(text, selStart_ + selLength_);
  return text.substr(from, to - from);
}

// Replaces the selection with typed characters and puts the caret after them. The numeric rules
// are not applied here: DefaultChar asks AcceptsTyped first. OnChange comes last, when text and
// caret are both up to date.
bool TEdit::InsertTyped(std::string_view chars) {
  if (readOnly_) return false;
  std::string insert(chars);
  if (charCase_ == TEditCharCase::Upper) insert = AsciiUpper(insert);
  if (charCase_ == TEditCharCase::Lower) insert = AsciiLower(insert);
  int room = static_cast<int>(utf8::Length(insert));
  if (maxLength_ > 0) {
    // Selected characters give up their room: with a maximum of 5, the text "abcd" and two
    // characters selected, 5 - (4 - 2) = 3 fit, so "wxyz" is cut to "wxy".
    room = std::min(room, maxLength_ - (TextLength() - selLength_));
    if (room <= 0) return false;
    insert = insert.substr(0, utf8::Offset(insert, room));
  }
  const std::string& text = Text();
  const std::size_t from = utf8::Offset(text, selStart_);
  const std::size_t to = utf8::Offset(text, selStart_ + selLength_);
  std::string changed = text.substr(0, from) + insert + text.substr(to);
  const int caret = selStart_ + room;
  StoreText(std::move(changed));
  selStart_ = caret;
  selLength_ = 0;
  Changed(TProp::Text);
  Changed(TProp::Selection);
  if (OnChange) OnChange(*this);
  return true;
}

void TEdit::SetNumeric(TNumericKind kind) {
  if (kind == numeric_) return;
  numeric_ = kind;
  Changed(TProp::Style);
}

void TEdit::SetDisplayFormat(std::string format) { displayFormat_ = std::move(format); }

// Drops commas and surrounding blanks, then demands that strtod read all the rest: "1,234.50"
// gives 1234.5, while "12a", an empty text and values that are not finite give 0. A result of 0
// therefore does not prove that the text was a number.
double TEdit::Value() const {
  std::string digits;
  for (char c : Trim(Text())) {
    if (c != ',') digits.push_back(c);
  }
  if (digits.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  if (end == digits.c_str() || *end != '\0' || !std::isfinite(value)) return 0;
  return value;
}

// Counts the 0 and # signs after the format's point as decimals. Without a format, a float edit
// shows up to 15 significant digits, marked by -1, and the other kinds show no decimals.
std::string TEdit::FormatValue(double value) const {
  const std::string& format = displayFormat_;
  int decimals = 0;
  if (format.empty()) {
    decimals = numeric_ == TNumericKind::Float ? -1 : 0;
  } else {
    const auto point = format.find('.');
    if (point != std::string::npos) {
      for (std::size_t i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
        ++decimals;
    }
  }
  char buffer[64];
  if (decimals < 0) {
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (format.find(',') != std::string::npos) {
    // The sign is set aside so that grouping counts digits only; otherwise "-123456" would become
    // "-,123,456".
    const bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    const auto point = digits.find('.');
    // Without a point, substr gets npos and takes everything. The commas go in from the right, so
    // the positions still to come stay valid: 1234567 becomes 1234,567 and then 1,234,567.
    std::string whole = digits.substr(0, point);
    const std::string rest = point == std::string::npos ? "" : digits.substr(point);
    // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
    VANTREL_STRING_COPY_BEGIN
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ",");
    VANTREL_STRING_COPY_END
    text = (negative ? "-" : "") + whole + rest;
  }
  return text;
}

void TEdit::SetValue(double value) { SetText(FormatValue(value)); }

namespace {

TGrouping GroupingOf(std::string_view displayFormat) {
  const auto format = ParseNumberFormat(displayFormat);
  return format && format->Thousands ? TGrouping::Thousands : TGrouping::None;
}

}  // namespace

// Reads the amount in fen, a hundredth of a yuan, allowing thousands separators according to the
// display format.
std::optional<std::int64_t> TEdit::Fen() const { return ExactYuanToFen(Text(), GroupingOf(displayFormat_)); }

void TEdit::SetButtonVisible(bool on) {
  if (on == buttonVisible_) return;
  buttonVisible_ = on;
  Changed(TProp::Style);
}

void TEdit::NativeButtonClick() {
  Application().Guard("NativeButtonClick " + Name(), [&] {
    if (OnButtonClick && VisibleChain() && EnabledChain())
      OwnerForm().RunOperation([&] { OnButtonClick(*this); });
  });
}

void TEdit::TextChanged() {
  if (!InNativeChange()) {
    // Code put a new text: the caret goes to its end.
    selStart_ = TextLength();
    selLength_ = 0;
  } else {
    // The stored selection may lie past the end of the text the native control reported, so it is
    // clamped again.
    NativeSelectionChanged(selStart_, selLength_);
  }
  if (OnChange) OnChange(*this);
}

// In numeric edits a minus is taken only at the start, and a point only in float edits. A second
// one is refused unless the existing one is selected and so replaced: with "-5" and the caret at 0
// a minus is refused, with everything selected it is accepted.
bool TEdit::AcceptsTyped(char32_t ch) const {
  if (numeric_ == TNumericKind::None) return true;
  if (ch >= '0' && ch <= '9') return true;
  const std::string& text = Text();
  const std::string selected = SelText();
  if (ch == '-')
    return allowNegative_ && selStart_ == 0 &&
           (text.find('-') == std::string::npos || selected.find('-') != std::string::npos);
  if (ch == '.' && numeric_ == TNumericKind::Float) {
    return text.find('.') == std::string::npos || selected.find('.') != std::string::npos;
  }
  return false;
}

void TEdit::DefaultKeyDown(TKeyCode key, TShiftState /*shift*/) {
  const int total = TextLength();
  switch (key) {
    case vk::Left:
      // Left collapses a selection to its start and Right to its end; only without one does the
      // caret move. At the ends of the text these calls pass -1 or total + 1 and rely on the clamp
      // in SetSelection.
      SetSelection(selLength_ > 0 ? selStart_ : selStart_ - 1, 0);
      break;
    case vk::Right:
      SetSelection(selLength_ > 0 ? selStart_ + selLength_ : selStart_ + 1, 0);
      break;
    case vk::Home:
      SetSelection(0, 0);
      break;
    case vk::End:
      SetSelection(total, 0);
      break;
    case vk::Delete:
      if (readOnly_) break;
      if (selLength_ == 0) {
        if (selStart_ >= total) break;
        selLength_ = 1;
      }
      InsertTyped("");
      break;
    default:
      break;
  }
}

void TEdit::DefaultChar(char32_t ch) {
  if (readOnly_) return;
  if (ch == 8) {
    if (selLength_ == 0) {
      if (selStart_ == 0) return;
      --selStart_;
      selLength_ = 1;
    }
    InsertTyped("");
    return;
  }
  // Control characters and DEL do not become text; backspace (8) has been handled above.
  if (ch < 32 || ch == 127) return;
  if (!AcceptsTyped(ch)) return;
  InsertTyped(utf8::Encode(ch));
}

// Selects everything before the base DoEnter runs, unless the form says the user is focusing the
// control; then the selection is left alone.
void TEdit::DoEnter() {
  if (!OwnerForm().FocusingByUser()) SelectAll();
  TControl::DoEnter();
}

// Rewrites a numeric text in its display format: under ",0.00" the text "1234.5" is 123450 fen and
// becomes "1,234.50". Text that is not an amount stays as typed. This comes before the base
// DoExit, so code run from there sees the formatted text.
void TEdit::DoExit() {
  if (numeric_ != TNumericKind::None && !displayFormat_.empty()) {
    // Shown only when the shown text reads back as the same amount (a format with fewer
    // decimals than the amount would round it).
    if (const auto fen = Fen()) {
      std::string shown = FormatNumberText(FenToYuan(*fen), displayFormat_);
      if (ExactYuanToFen(shown, GroupingOf(displayFormat_)) == fen) SetText(std::move(shown));
    }
  }
  TControl::DoExit();
}

// --- TComboBox ------------------------------------------------------------------------------

TComboBox::TComboBox(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::ComboBox) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

TWantedKeys TComboBox::WantedKeys() const {
  TWantedKeys keys = wkArrows | wkChars;
  // Return and Escape are claimed only while the list is down, where they close it; otherwise they
  // are left to the form.
  if (droppedDown_) keys |= wkReturn | wkEscape;
  return keys;
}

void TComboBox::SetStyle(TComboStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed(TProp::Style);
}

void TComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  // A drop-down list shows only its own items, so its text goes with them; an editable box keeps
  // what was typed.
  if (style_ == TComboStyle::DropDownList) StoreText({});
  Changed(TProp::Items);
  Changed(TProp::ItemIndex);
}

void TComboBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Changed(TProp::Items);
}

int TComboBox::IndexOf(std::string_view item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (EqualsNoCase(items_[i], item)) return static_cast<int>(i);
  }
  return -1;
}

std::string TComboBox::Value() const {
  if (itemIndex_ >= 0 && itemIndex_ < static_cast<int>(values_.size())) return values_[itemIndex_];
  return Text();
}

// For code: raises neither Click nor OnSelect nor OnChange, unlike UserSelect. An index out of
// range means no selection, which empties a drop-down list but leaves the text of an editable box.
void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  if (index >= 0) {
    StoreText(items_[index]);
  } else if (style_ == TComboStyle::DropDownList) {
    StoreText({});
  }
  Changed(TProp::ItemIndex);
}

void TComboBox::SetDroppedDown(bool on) {
  if (on == droppedDown_) return;
  droppedDown_ = on;
  Changed(TProp::Style);
}

void TComboBox::SetDropDownCount(int count) {
  dropDownCount_ = std::max(1, count);
  Changed(TProp::Style);
}

// Choosing the current item again is ignored, so keys and wheel held at either end of the list
// raise no events.
void TComboBox::UserSelect(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == itemIndex_) return;
  itemIndex_ = index;
  StoreText(items_[index]);
  Changed(TProp::ItemIndex);
  // As the platform's combo box: the click event, then the selection event, or the
  // change event when there is no selection handler.
  Click();
  if (OnSelect) {
    OnSelect(*this);
  } else if (OnChange) {
    OnChange(*this);
  }
}

void TComboBox::NativeItemSelected(int index) {
  Application().Guard("NativeItemSelected " + Name(), [&] {
    // Dropped while another operation runs: the list shows the model's item again.
    if (!OwnerForm().RunOperation([&] { UserSelect(index); })) Changed(TProp::ItemIndex);
  });
}

void TComboBox::NativeWheel(int delta) {
  Application().Guard("NativeWheel " + Name(), [&] {
    if (ignoreWheel_ || delta == 0 || items_.empty()) return;
    // Wheel up goes to the previous item, and from no selection (-1) either direction gives item
    // 0. The check for an empty list above is needed because the upper bound would be -1, below
    // the lower one, which std::clamp does not allow.
    const int index = std::clamp(itemIndex_ + (delta > 0 ? -1 : 1), 0, static_cast<int>(items_.size()) - 1);
    if (!OwnerForm().RunOperation([&] { UserSelect(index); })) Changed(TProp::ItemIndex);
  });
}

// Stores without calling Changed, as the native list has already opened or closed.
void TComboBox::NativeDroppedDown(bool on) { droppedDown_ = on; }

void TComboBox::DefaultKeyDown(TKeyCode key, TShiftState shift) {
  const int last = static_cast<int>(items_.size()) - 1;
  if (key == vk::F4 || (key == vk::Down && (shift & ssAlt))) {
    SetDroppedDown(!droppedDown_);
    return;
  }
  if (key == vk::Return || key == vk::Escape) {
    SetDroppedDown(false);
    return;
  }
  if (last < 0) return;
  switch (key) {
    case vk::Up:
    case vk::Left:
      UserSelect(std::max(0, itemIndex_ - 1));
      break;
    case vk::Down:
    case vk::Right:
      UserSelect(std::min(last, itemIndex_ + 1));
      break;
    case vk::Home:
      UserSelect(0);
      break;
    case vk::End:
      UserSelect(last);
      break;
    default:
      break;
  }
}

void TComboBox::DefaultChar(char32_t ch) {
  if (ch < 32) return;
  if (style_ == TComboStyle::DropDown) {
    NativeTextChanged(Text() + utf8::Encode(ch));
    return;
  }
  // A drop-down list jumps to the next item starting with the character.
  const std::string typed = AsciiLower(utf8::Encode(ch));
  const int n = static_cast<int>(items_.size());
  // The search starts after the current item and wraps round to it last. With Ale, Amber and Beer
  // and Ale selected, "a" picks Amber and the next "a" Ale again. An empty list skips the loop and
  // with it the division by n.
  for (int step = 1; step <= n; ++step) {
    const int index = (itemIndex_ + step) % n;
    if (AsciiLower(items_[index]).rfind(typed, 0) == 0) {
      UserSelect(index);
      return;
    }
  }
}

// In an editable box the index follows the text: the first item equal but for case, or -1.
// OnChange is raised only for a change from the native side, not for text set by code.
void TComboBox::TextChanged() {
  if (selecting_) return;
  if (style_ == TComboStyle::DropDownList) {
    // Code sets the text of a list by choosing the matching item.
    const int index = IndexOf(Text());
    itemIndex_ = index;
    if (index < 0) StoreText({});
    Changed(TProp::ItemIndex);
    return;
  }
  itemIndex_ = IndexOf(Text());
  if (InNativeChange() && OnChange) OnChange(*this);
}

// --- TSpinEdit ------------------------------------------------------------------------------

TSpinEdit::TSpinEdit(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::SpinEdit) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 22);
  StoreText("0");
}

// Both limits at 0 mean no limits. If the maximum is below the minimum, the minimum serves as
// both, since std::clamp needs ordered bounds: a range of 10 to 5 yields 10.
int TSpinEdit::Clamp(int value) const {
  if (minValue_ == 0 && maxValue_ == 0) return value;
  return std::clamp(value, minValue_, std::max(minValue_, maxValue_));
}

void TSpinEdit::SetValue(int value) {
  value = Clamp(value);
  // The text is compared too, because typing can leave it apart from the value. With a range of 1
  // to 10, typing 50 gives the value 10 but leaves "50" shown; SetValue(10) then still rewrites
  // the text.
  if (value == value_ && Text() == std::to_string(value)) return;
  value_ = value;
  StoreText(std::to_string(value));
  Changed(TProp::Value);
  if (OnChange) OnChange(*this);
}

void TSpinEdit::SetRange(int minValue, int maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  Changed(TProp::Style);
  // Brings the current value into the new range, which may raise OnChange.
  SetValue(value_);
}

void TSpinEdit::NativeValueChanged(int value) {
  Application().Guard("NativeValueChanged " + Name(), [&] {
    value = Clamp(value);
    if (value == value_) return;
    value_ = value;
    StoreText(std::to_string(value));
    if (OnChange) OnChange(*this);
  });
}

void TSpinEdit::DefaultKeyDown(TKeyCode key, TShiftState /*shift*/) {
  if (key == vk::Up) SetValue(value_ + increment_);
  if (key == vk::Down) SetValue(value_ - increment_);
}

void TSpinEdit::DefaultChar(char32_t ch) {
  std::string text = Text();
  if (ch == 8) {
    if (!text.empty()) text.pop_back();
  } else if ((ch >= '0' && ch <= '9') || (ch == '-' && text.empty())) {
    text.push_back(static_cast<char>(ch));
  } else {
    return;
  }
  StoreText(text);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // An empty text or a lone "-" is no number yet: it stays shown while value_ keeps the last
  // number, and no event is raised.
  if (end != text.c_str() && *end == '\0') {
    value_ = Clamp(static_cast<int>(value));
    if (OnChange) OnChange(*this);
  }
}

// --- TDatePicker ----------------------------------------------------------------------------

TDatePicker::TDatePicker(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::DatePicker) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 186, 21);
  dateTime_ = NowLocal();
}

// From code: no OnChange, which only NativeDateChanged raises.
void TDatePicker::SetDateTime(const LocalDateTime& value) {
  dateTime_ = value;
  Changed(TProp::Value);
}

void TDatePicker::SetDateKind(TDateTimeKind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  Changed(TProp::Style);
}

void TDatePicker::SetFormat(std::string format) {
  format_ = std::move(format);
  Changed(TProp::Style);
}

void TDatePicker::NativeDateChanged(const LocalDateTime& value) {
  Application().Guard("NativeDateChanged " + Name(), [&] {
    dateTime_ = value;
    if (OnChange) OnChange(*this);
  });
}

// --- TIpAddressBox --------------------------------------------------------------------------

TIpAddressBox::TIpAddressBox(TForm& owner, std::string name)
    : TControl(owner, std::move(name), TControlKind::IpAddress) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 152, 25);
}

// Negative fields become -1, which means blank, and values above 255 become 255: 300, -5, 10, 1 is
// stored as 255, -1, 10, 1. The comparison uses the adjusted values, so input that comes to the
// stored fields reports nothing.
void TIpAddressBox::SetFields(const std::array<int, 4>& fields) {
  std::array<int, 4> clamped{};
  for (int i = 0; i < 4; ++i) clamped[i] = fields[i] < 0 ? -1 : std::min(fields[i], 255);
  if (clamped == fields_) return;
  fields_ = clamped;
  Changed(TProp::Value);
}

void TIpAddressBox::SetField(int index, int value) {
  if (index < 0 || index > 3) return;
  auto fields = fields_;
  fields[index] = value;
  SetFields(fields);
}

// The first field is the highest byte: 1, 2, 3, 4 gives 0x01020304. Blank fields count as 0, so it
// takes Blank to tell an empty box from four zeros.
std::uint32_t TIpAddressBox::Address() const {
  std::uint32_t address = 0;
  for (int field : fields_) address = (address << 8) | static_cast<std::uint32_t>(std::max(0, field));
  return address;
}

void TIpAddressBox::SetAddress(std::uint32_t address) {
  SetFields({static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
             static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)});
}

bool TIpAddressBox::Blank() const {
  return std::all_of(fields_.begin(), fields_.end(), [](int f) { return f < 0; });
}

void TIpAddressBox::NativeFieldChanged(int field, int value) {
  Application().Guard("NativeFieldChanged " + Name(), [&] {
    if (field < 0 || field > 3) return;
    fields_[field] = value < 0 ? -1 : (value & 0xFF);
    // The field's own event comes first and gets the stored value, -1 for a blank field.
    if (OnFieldChange) OnFieldChange(*this, field, fields_[field]);
    if (OnChange) OnChange(*this);
  });
}

}  // namespace vantrel
