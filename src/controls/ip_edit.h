#pragma once

// TIPEdit (unit IPEdit): the IPv4 address edit, four numeric fields separated by dots,
// realised by the Win32 backend as the system's IPv4 address control. It offers the
// address as four bytes, as a packed number (first field in the most significant byte)
// and as dotted text, and passes the user's edits on as events.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/std_controls.h"

namespace vantrel {

// A text that is not a decimal number where one is needed; the text says which, in Chinese.
class TConvertError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// (Sender, OldField: the field index 0 .. 3, Value: the field's new value 0 .. 255, or
// -1 when the user emptied the field, which then reads 0). The box's OnFieldChange.
using TFieldChangeEvent = decltype(TIpAddressBox::OnFieldChange);

class TIPEdit : public TIpAddressBox {
 public:
  // 152 x 25 with a tab stop, every field 0.
  TIPEdit(TForm& owner, std::string name);

  // Enter moves on like Tab, so the control takes it from the dialog keys.
  TWantedKeys WantedKeys() const override { return wkArrows | wkChars | wkReturn; }

  // The stored fields, first field first; an empty field reads 0.
  std::uint8_t Field(int index) const;
  // Stores the byte; a change is shown and raises OnChange. An index outside 0 .. 3 is ignored.
  void SetFieldByte(int index, std::uint8_t value);
  std::uint8_t Field0() const { return Field(0); }
  std::uint8_t Field1() const { return Field(1); }
  std::uint8_t Field2() const { return Field(2); }
  std::uint8_t Field3() const { return Field(3); }
  void SetField0(std::uint8_t value) { SetFieldByte(0, value); }
  void SetField1(std::uint8_t value) { SetFieldByte(1, value); }
  void SetField2(std::uint8_t value) { SetFieldByte(2, value); }
  void SetField3(std::uint8_t value) { SetFieldByte(3, value); }

  // First field × 2^24 + second × 2^16 + third × 2^8 + fourth; empty fields count 0.
  std::uint32_t IP() const { return Address(); }
  void SetIP(std::uint32_t value);

  // "%d.%d.%d.%d" of the stored fields.
  std::string IPText() const;
  // Three decimal numbers each ended by ".", then the fourth as the rest of the text;
  // every number is stored modulo 256. Throws TConvertError at the first part that is
  // not a decimal number, leaving every field as it was.
  void SetIPText(std::string_view text);

  // True when writing `text` to IPText would read back exactly the same text: the box
  // can hold it without changing a character.
  static bool HoldsExactly(std::string_view text);

  // Events of the box: OnFieldChange when the user has edited a field (reported as the
  // field is left), then OnChange. OnChange is also raised by every change made through
  // the setters above.

  void KeyDown(TKeyCode& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;

 private:
  // Shows the fields and raises OnChange when they differ from the shown ones.
  void PushAddress(const std::array<int, 4>& fields);
};

}  // namespace vantrel
