#pragma once

// The standard controls: panel, label, group box, button, check box, radio button, edit
// (plain, password, upper case, numeric with a display format, with a side button),
// drop-down list, spin edit, date picker and IPv4 address box.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "ui/control.h"

namespace vantrel {

class TImageList;

class TPanel : public TControl {
 public:
  TPanel(TForm& owner, std::string name);

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut cut);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut cut);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  // The sides the bevels are drawn on (all by default).
  TBorderSides BorderSides() const { return borderSides_; }
  void SetBorderSides(TBorderSides sides);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

  TRect AlignArea() const override;

 private:
  TBevelCut bevelOuter_ = TBevelCut::Raised;
  TBevelCut bevelInner_ = TBevelCut::None;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderSides borderSides_ = sdAll;
  TAlignment alignment_ = TAlignment::Center;
};

class TLabel : public TControl {
 public:
  TLabel(TForm& owner, std::string name);

  bool IsWindowed() const override { return false; }

  // On: the size follows the caption's extent in the label's font.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TVerticalAlignment Layout() const { return layout_; }
  void SetLayout(TVerticalAlignment layout);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);

 protected:
  void TextChanged() override;
  void FontChanged() override;

 private:
  void AdjustSize();

  bool autoSize_ = true;
  TAlignment alignment_ = TAlignment::LeftJustify;
  TVerticalAlignment layout_ = TVerticalAlignment::Top;
  bool wordWrap_ = false;
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TForm& owner, std::string name);
  TRect AlignArea() const override;
};

class TButton : public TControl {
 public:
  TButton(TForm& owner, std::string name);

  // Enter anywhere on the form (outside another button) clicks the default button;
  // Esc clicks the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on);
  // Passed to the form on every click when not mrNone (which ends a modal showing).
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult result) { modalResult_ = result; }
  bool Flat() const { return flat_; }
  void SetFlat(bool on);
  // A picture from an image list (none: -1).
  TImageList* Images() const { return images_; }
  int ImageIndex() const { return imageIndex_; }
  void SetImage(TImageList* images, int index);

  void Click() override;
  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
  bool flat_ = false;
  TImageList* images_ = nullptr;
  int imageIndex_ = -1;
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TForm& owner, std::string name);

  bool Checked() const { return checked_; }
  // A change raises OnClick, from code as from the user.
  void SetChecked(bool checked);
  TAlignment Alignment() const { return alignment_; }  // RightJustify: the box left of the caption
  void SetAlignment(TAlignment alignment);

  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;

 protected:
  void UserClick() override { SetChecked(!checked_); }

 private:
  bool checked_ = false;
  TAlignment alignment_ = TAlignment::RightJustify;
};

class TRadioButton : public TControl {
 public:
  TRadioButton(TForm& owner, std::string name);

  bool Checked() const { return checked_; }
  // Checking unchecks the other radio buttons of the same parent and raises OnClick;
  // unchecking raises nothing.
  void SetChecked(bool checked);

  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;

 protected:
  void UserClick() override { SetChecked(true); }

 private:
  bool checked_ = false;
};

enum class TEditCharCase { Normal, Upper, Lower };
enum class TNumericKind { None, Integer, Float };

class TEdit : public TControl {
 public:
  TEdit(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override { return wkArrows | wkChars; }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  // Shown for every character; 0 shows the text.
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t ch);
  // Characters the user may type; 0 is no limit. Code may set longer texts.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase charCase);  // also converts the current text
  // Input method off for this edit (password inputs).
  bool ImeDisabled() const { return imeDisabled_; }
  void SetImeDisabled(bool on);
  // Paste (and drop) refused: text that bypasses the key handlers never arrives.
  bool PasteRefused() const { return pasteRefused_; }
  void SetPasteRefused(bool on) { pasteRefused_ = on; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

  // Selection in characters (code points) of Text.
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void SetSelection(int start, int length);
  void SelectAll() { SetSelection(0, TextLength()); }
  std::string SelText() const;
  int TextLength() const;
  // The user's edit by a typed character at the selection (used by DefaultChar);
  // honours ReadOnly, MaxLength and CharCase. True when the text changed.
  bool InsertTyped(std::string_view chars);
  void NativeSelectionChanged(int start, int length);

  // Numeric input: the user may type digits only (Integer) or a number with a point
  // (Float); code may set any text. DisplayFormat ("0.00", "#,##0.00") is applied by
  // SetValue and when the focus leaves.
  TNumericKind Numeric() const { return numeric_; }
  void SetNumeric(TNumericKind kind);
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string format);
  bool AllowNegative() const { return allowNegative_; }
  void SetAllowNegative(bool on) { allowNegative_ = on; }
  // The number in the text (separators ignored); 0 when there is none. Approximate: an
  // amount is read by Fen.
  double Value() const;
  void SetValue(double value);
  // The value as the display format writes it.
  std::string FormatValue(double value) const;
  // The amount in the text, read exactly as whole fen (ExactYuanToFen: at most two
  // decimals, thousands commas only where the display format groups); nothing for a blank
  // text or one that is no such amount. What the display shows and the handlers send.
  std::optional<std::int64_t> Fen() const;

  // A button at the right end of the edit (account inputs); OnButtonClick runs on it.
  bool ButtonVisible() const { return buttonVisible_; }
  void SetButtonVisible(bool on);
  TNotifyEvent OnButtonClick;
  void NativeButtonClick();

  // Raised by every change of the text, from code as from the user.
  TNotifyEvent OnChange;

  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;
  void DefaultChar(char32_t ch) override;
  // Entering by code or by the keyboard selects the whole text (a click does not).
  void DoEnter() override;
  // A numeric edit shows its amount (Fen) in the display format when the focus leaves; a
  // text that is no exact amount stays as typed, for its reader to refuse.
  void DoExit() override;

 protected:
  void TextChanged() override;

 private:
  bool AcceptsTyped(char32_t ch) const;

  bool readOnly_ = false;
  char32_t passwordChar_ = 0;
  int maxLength_ = 0;
  TEditCharCase charCase_ = TEditCharCase::Normal;
  bool imeDisabled_ = false;
  bool pasteRefused_ = false;
  TAlignment alignment_ = TAlignment::LeftJustify;
  int selStart_ = 0;
  int selLength_ = 0;
  TNumericKind numeric_ = TNumericKind::None;
  std::string displayFormat_;
  bool allowNegative_ = true;
  bool buttonVisible_ = false;
};

enum class TComboStyle { DropDown, DropDownList };

class TComboBox : public TControl {
 public:
  TComboBox(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override;

  TComboStyle Style() const { return style_; }
  void SetStyle(TComboStyle style);

  const std::vector<std::string>& Items() const { return items_; }
  // Replaces the items; the selection becomes none (-1). No change event.
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  void ClearItems() { SetItems({}); }
  int IndexOf(std::string_view item) const;
  // A value per item (deposit methods "1", "2"); Value() is the selected one's.
  const std::vector<std::string>& Values() const { return values_; }
  void SetValues(std::vector<std::string> values) { values_ = std::move(values); }
  std::string Value() const;

  int ItemIndex() const { return itemIndex_; }
  // From code: no change event (out of range: -1).
  void SetItemIndex(int index);

  // Mouse wheel over the list is dropped.
  bool IgnoreWheel() const { return ignoreWheel_; }
  void SetIgnoreWheel(bool on) { ignoreWheel_ = on; }
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool on);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int count);

  // Both raised when the user picks an item (OnChange also when the user edits the text
  // of a DropDown style box).
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;

  // The user picked item `index` (CBN_SELCHANGE).
  void NativeItemSelected(int index);
  // A wheel turn over the list (positive away from the user); moves the selection
  // unless IgnoreWheel.
  void NativeWheel(int delta);
  void NativeDroppedDown(bool on);

  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;
  void DefaultChar(char32_t ch) override;

 protected:
  void TextChanged() override;

 private:
  void UserSelect(int index);

  TComboStyle style_ = TComboStyle::DropDownList;
  std::vector<std::string> items_;
  std::vector<std::string> values_;
  int itemIndex_ = -1;
  bool ignoreWheel_ = false;
  bool droppedDown_ = false;
  int dropDownCount_ = 8;
  bool selecting_ = false;
};

class TSpinEdit : public TControl {
 public:
  TSpinEdit(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override { return wkArrows | wkChars; }

  int Value() const { return value_; }
  // Kept within MinValue .. MaxValue unless both are 0 (no bounds); raises OnChange.
  void SetValue(int value);
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  void SetRange(int minValue, int maxValue);
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }

  TNotifyEvent OnChange;
  // The native box's text changed; a text that is no number keeps the value.
  void NativeValueChanged(int value);

  void DefaultKeyDown(TKeyCode key, TShiftState shift) override;
  void DefaultChar(char32_t ch) override;

 private:
  int Clamp(int value) const;

  int value_ = 0;
  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
};

enum class TDateTimeKind { Date, Time };

class TDatePicker : public TControl {
 public:
  TDatePicker(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override { return wkArrows | wkChars; }

  const LocalDateTime& DateTime() const { return dateTime_; }
  // From code: no change event.
  void SetDateTime(const LocalDateTime& value);
  TDateTimeKind DateKind() const { return kind_; }
  void SetDateKind(TDateTimeKind kind);
  // Display format in the platform's picture letters ("yyyy-MM-dd"); empty: the default.
  const std::string& Format() const { return format_; }
  void SetFormat(std::string format);

  TNotifyEvent OnChange;
  void NativeDateChanged(const LocalDateTime& value);

 private:
  LocalDateTime dateTime_;
  TDateTimeKind kind_ = TDateTimeKind::Date;
  std::string format_;
};

// Four numeric fields of an IPv4 address. A field is 0 .. 255, or -1 when empty.
class TIpAddressBox : public TControl {
 public:
  TIpAddressBox(TForm& owner, std::string name);

  TWantedKeys WantedKeys() const override { return wkArrows | wkChars; }

  const std::array<int, 4>& Fields() const { return fields_; }
  void SetFields(const std::array<int, 4>& fields);
  void SetField(int index, int value);
  // First field in the most significant byte; empty fields count 0.
  std::uint32_t Address() const;
  void SetAddress(std::uint32_t address);
  bool Blank() const;

  TNotifyEvent OnChange;
  // (sender, field index 0 .. 3, new value)
  std::function<void(TComponent& sender, int field, int value)> OnFieldChange;

  // The native control reported a field edited by the user (value -1: emptied).
  void NativeFieldChanged(int field, int value);

 private:
  std::array<int, 4> fields_{0, 0, 0, 0};
};

}  // namespace vantrel
