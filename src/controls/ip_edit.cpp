#include "controls/ip_edit.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "ui/form.h"

namespace vantrel {

namespace {

// A decimal number with an optional sign, as a byte (modulo 256).
int ParseByte(std::string_view part, std::string_view whole) {
  std::string_view digits = part;
  bool negative = false;
  // from_chars accepts no leading plus, so the sign is taken off first.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value > std::numeric_limits<int>::max()) {
    throw TConvertError("“" + std::string(whole) + "”不是有效的IP地址：“" + std::string(part) +
                        "”不是有效的整数");
  }
  if (negative) value = -value;
  // The remainder keeps the sign of the value, so 256 is added before the second one: -1 gives
  // 255, and 300 gives 44.
  return static_cast<int>(((value % 256) + 256) % 256);
}

std::array<int, 4> ParseFields(std::string_view text) {
  std::array<int, 4> fields{};
  std::string_view rest = text;
  for (int i = 0; i < 3; ++i) {
    const auto dot = rest.find('.');
    // Without a dot there is no number before one.
    if (dot == std::string_view::npos) ParseByte(std::string_view(), text);
    fields[i] = ParseByte(rest.substr(0, dot), text);
    rest.remove_prefix(dot + 1);
  }
  // The rest may hold no further dot: "1.2.3.4.5" leaves "4.5" here, which throws.
  fields[3] = ParseByte(rest, text);
  return fields;
}

std::string DottedText(const std::array<int, 4>& fields) {
  return std::to_string(fields[0]) + "." + std::to_string(fields[1]) + "." + std::to_string(fields[2]) + "." +
         std::to_string(fields[3]);
}

}  // namespace

TIPEdit::TIPEdit(TForm& owner, std::string name) : TIpAddressBox(owner, std::move(name)) {
  SetBounds(0, 0, 152, 25);
  SetTabStop(true);
}

std::uint8_t TIPEdit::Field(int index) const {
  if (index < 0 || index > 3) return 0;
  const int value = Fields()[index];
  return static_cast<std::uint8_t>(value < 0 ? 0 : value);
}

void TIPEdit::PushAddress(const std::array<int, 4>& fields) {
  // An emptied field is negative in Fields(), so writing 0 over it counts as a change.
  if (fields == Fields()) return;
  SetFields(fields);
  if (OnChange) OnChange(*this);
}

void TIPEdit::SetFieldByte(int index, std::uint8_t value) {
  if (index < 0 || index > 3) return;
  // Works on a copy of the raw fields, so the others keep their values, emptied ones included.
  auto fields = Fields();
  fields[index] = value;
  PushAddress(fields);
}

void TIPEdit::SetIP(std::uint32_t value) {
  // Compared with what the box shows now, so that a value the user has edited away
  // from is shown again when code sets it back.
  PushAddress({static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
               static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)});
}

std::string TIPEdit::IPText() const { return DottedText({Field0(), Field1(), Field2(), Field3()}); }

void TIPEdit::SetIPText(std::string_view text) { PushAddress(ParseFields(text)); }

bool TIPEdit::HoldsExactly(std::string_view text) {
  try {
    return DottedText(ParseFields(text)) == text;
  } catch (const TConvertError&) {
    return false;
  }
}

void TIPEdit::KeyDown(TKeyCode& key, TShiftState shift) {
  TIpAddressBox::KeyDown(key, shift);
  if (key != vk::Return) return;
  key = 0;
  // What Tab does; the key chain itself is busy with this key.
  OwnerForm().SelectNext(this, true, true);
}

void TIPEdit::KeyPress(char32_t& key) {
  TIpAddressBox::KeyPress(key);
  if (key == U'\r') key = 0;  // the character of the Enter that moved on
}

}  // namespace vantrel
