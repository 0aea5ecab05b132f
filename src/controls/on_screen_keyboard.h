#pragma once

// TfFormSK (UFormSK, form fFormSK): the mouse-operated keyboard for typing passwords. A
// small borderless window that stays on top; the login dialog and the funds form open it
// with ShowSoftKeyboard beside a password box, and its keys type into whichever control
// has the focus in the form that opened it.
//
// Each opening shuffles the ten digit keys among themselves and the other 36 character
// keys among themselves, drawing from the system's cryptographic random source, so the
// place of a character on the screen says nothing about what was typed there.
//
// Typed characters go through the backend's key injection, the path of physical keys,
// so the target's key handlers (password filters) see them as typed. Key-down and key-up
// carry the key of the active keyboard layout that types the character, with its scan
// code and shift keys; a character the layout has no key for comes alone. A character
// code is never sent as a virtual key ("." is not the Delete key, "-" not Insert, "%"
// not Left): only the Ins and Del keys send Insert and Delete.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/secure_random.h"
#include "ui/form.h"
#include "ui/painted_control.h"

namespace vantrel {

// One entry of the key table. A variant the key does not have is KeyNone, a string of
// the one character 0.
struct TKey {
  std::uint16_t Code = 0;
  std::string Normal;
  std::string Upper;
  std::string Shifted;
};

inline const std::string KeyNone(1, '\0');

// The 53 keys in code order: 1-13 the digit row, 14-47 the letters and punctuation,
// 48 space, 49 Tab, 50 Ins, 51 Del, 52 Backspace, 53 Enter.
const std::vector<TKey>& KeyTable();
// Index of the first entry with that code; -1 when there is none.
int FindKey(int code);

// A key of the keyboard: a push button drawn by itself that never takes the focus (so
// the target keeps its caret), with the hand cursor. Special keys draw a picture.
class TSoftKeyButton final : public TPaintedControl {
 public:
  enum class TGlyph { None, Backspace, Tab, Enter, Shift, Ins, Del };

  TSoftKeyButton(TForm& owner, std::string name, TGlyph glyph = TGlyph::None);

  TGlyph Glyph() const { return glyph_; }
  // Drawn pressed in: Caps and Shift while they are on.
  bool Latched() const { return latched_; }
  void SetLatched(bool on);
  // The left button is held down over the key.
  bool Pressed() const { return pressed_; }

  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // A push button of the key.
  std::unique_ptr<IAccessibleTree> MakeAccessibleTree() override;

 protected:
  void TextChanged() override { Invalidate(); }

 private:
  void SetPressed(bool on);
  void PaintGlyph(TCanvas& canvas, const TRect& face);

  TGlyph glyph_;
  bool latched_ = false;
  bool pressed_ = false;
  bool holding_ = false;
};

class TfFormSK final : public TForm {
 public:
  static constexpr int KeyCount = 53;
  static constexpr int StateOn = 10;  // Tag of Btn_Caps and Btn_Shift while on

  TfFormSK();
  ~TfFormSK() override;

  // Btn_1 ... Btn_53 by key code (1 to 53).
  TSoftKeyButton& Btn(int code) const;
  TSoftKeyButton& Btn_Caps;
  TSoftKeyButton& Btn_Shift;
  TSoftKeyButton& Btn_Esc;

  // The form whose focused control receives the keys; null: none.
  TForm* Target() const { return target_; }
  void SetTarget(TForm* form) { target_ = form; }
  // Whether the character keys stand for the codes in their Tags.
  bool Shuffled() const { return shuffled_; }
  void SetShuffled(bool on) { shuffled_ = on; }
  bool Dragging() const { return dragging_; }

  // Moves the window to (Left, Top) on the screen; -1 puts it 10 pixels from the right
  // edge, or 50 from the bottom edge.
  void PlaceAt(int Left, int Top);
  // New places: digit codes 2-11 over the buttons Btn_2 ... Btn_11, codes 12-47 over
  // Btn_12 ... Btn_47 (through their Tags); Btn_1 and 48-53 never move.
  void ShuffleKeys();
  // Captions of the letters: upper case when on; then Btn_Caps' Tag.
  void SetCaps(bool on);
  // Captions of the digits and symbols: their shifted characters when on; then
  // Btn_Shift's Tag.
  void SetShift(bool on);
  bool CapsOn() const { return Btn_Caps.Tag() == StateOn; }
  bool ShiftOn() const { return Btn_Shift.Tag() == StateOn; }

  // The part of the button's name after the first "_", in lower case ("27", "caps");
  // when shuffled, the Tag of a numbered button that has one.
  std::string KeyCode(const TControl& button) const;
  // The caption, or the shifted text of the key when the caption is empty.
  std::string KeyText(const TControl& button) const;
  // What a click on a character or special key does (not Caps, Shift, Esc).
  void PressKey(const TSoftKeyButton& button);

  // A grouping of the keys.
  std::unique_ptr<IAccessibleTree> MakeAccessibleTree() override;

 private:
  TSoftKeyButton& MakeKey(int code, int left, int top, int width,
                          TSoftKeyButton::TGlyph glyph = TSoftKeyButton::TGlyph::None);
  void ShuffleCodes(std::vector<int>& codes);
  void LabelKeys(bool on, std::string TKey::*variant);
  void KeyClick(TComponent& sender);
  void FormKeyDown(TKeyCode& key);
  void FormMouseDown(TMouseButton button, int x, int y);
  void FormMouseMove(int x, int y);
  void FormClose(TCloseAction& action);

  std::vector<TSoftKeyButton*> keys_;  // by code - 1; owned by the form
  TForm* target_ = nullptr;
  bool shuffled_ = false;
  bool dragging_ = false;
  TPoint dragFrom_;
  TSecureRandom random_;
};

// The open keyboard; null while none is open.
TfFormSK* SoftKeyboard();

// Opens the keyboard (or re-targets, re-places, re-shuffles and re-labels the open one)
// for `Form`, at (Left, Top) on the screen (-1: near the right or bottom edge), shuffled
// when `Shuffle`, Shift off and Caps as the physical Caps Lock; shown without being
// modal, owned by the application.
void ShowSoftKeyboard(TForm& Form, bool Shuffle, int Left, int Top);

}  // namespace vantrel
