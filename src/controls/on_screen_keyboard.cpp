#include "controls/on_screen_keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "controls/on_screen_keyboard_accessible.h"
#include "ui/application.h"

namespace vantrel {

// --- Key table ---------------------------------------------------------------------------------

namespace {

std::string Char(char c) { return std::string(1, c); }

// Codes are given out in sequence from 1: 13 for the digit row, 14 to 26, 27 to 37 and 38 to 47
// for the letter rows, then 48 to 53 for the special keys. The form's layout, the key constants
// and the shuffle ranges use these numbers, so inserting a key in the middle shifts all that
// follow.
std::vector<TKey> BuildKeyTable() {
  std::vector<TKey> table;
  std::uint16_t code = 1;
  // A run of keys: each character of `normal` with the same place in `upper` and
  // `shifted`; an empty string gives every key of the run none.
  auto run = [&](std::string_view normal, std::string_view upper, std::string_view shifted) {
    // A list that is not empty must be as long as `normal`, since it is read at the same index.
    for (std::size_t i = 0; i < normal.size(); ++i) {
      table.push_back({code++, Char(normal[i]), upper.empty() ? KeyNone : Char(upper[i]),
                       shifted.empty() ? KeyNone : Char(shifted[i])});
    }
  };
  run("`1234567890-=", "", "~!@#$%^&*()_+");
  run("qwertyuiop", "QWERTYUIOP", "");
  run("[]\\", "", "{}|");
  run("asdfghjkl", "ASDFGHJKL", "");
  run(";'", "", ":\"");
  run("zxcvbnm", "ZXCVBNM", "");
  run(",./", "", "<>?");
  // The caption of "&" is "&&", which a button shows as one "&".
  table[7].Shifted = "&&";
  // Space, Tab, Ins, Del, Backspace and Enter: only a shifted character, no caption.
  for (char c : {' ', '\t', '\x2D', '\x2E', '\b', '\r'}) table.push_back({code++, KeyNone, KeyNone, Char(c)});
  return table;
}

bool IsNone(const std::string& variant) { return variant == KeyNone; }

// The whole text must be a number: "14" gives 14, while "caps" and an empty text give nothing.
// This tells the numbered keys from Caps, Shift and Esc.
std::optional<int> NumberOf(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr int KeyWidth = 24;
constexpr int KeyHeight = 25;
// Rows are exactly KeyHeight apart, so they touch; the last ends at 126 of the form's 128 pixels.
constexpr int RowTop[5] = {1, 26, 51, 76, 101};

// These repeat the codes that BuildKeyTable gives out by position and must follow any change
// there.
constexpr int TabKey = 49;
constexpr int InsKey = 50;
constexpr int DelKey = 51;
constexpr int EnterKey = 53;

// Does not own the form, which the application has adopted. FormClose and the destructor reset it,
// so it does not outlive the form.
TfFormSK* softKeyboard = nullptr;

// A key handler may close the target or destroy the control the keys go to.
bool Alive(const TForm* form, const TControl* control) {
  // Looks the pointer up in the list of open forms before using it, so a form already destroyed is
  // not touched.
  const auto& forms = Application().Forms();
  if (form == nullptr || std::find(forms.begin(), forms.end(), form) == forms.end()) return false;
  // A null control asks about the form alone.
  if (control == nullptr) return true;
  const auto components = form->Components();
  return std::find(components.begin(), components.end(), control) != components.end();
}

}  // namespace

const std::vector<TKey>& KeyTable() {
  // Built at the first call and kept, so references to its entries stay valid.
  static const std::vector<TKey> table = BuildKeyTable();
  return table;
}

// Returns a position in the table and not a code: code 1 is at index 0. An unknown code gives -1.
int FindKey(int code) {
  const auto& table = KeyTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Code == code) return static_cast<int>(i);
  }
  return -1;
}

// --- Key button ----------------------------------------------------------------------------------

TSoftKeyButton::TSoftKeyButton(TForm& owner, std::string name, TGlyph glyph)
    : TPaintedControl(owner, std::move(name)), glyph_(glyph) {
  // Keys take no focus; what they type goes to the target form's active control.
  SetFocusable(false);
  SetTabStop(false);
  SetCursor(TCursor::HandPoint);
  SetBounds(0, 0, KeyWidth, KeyHeight);
}

// Latched is the lasting state of Caps and Shift, pressed the short one of the mouse. They are
// kept apart, so that releasing the mouse does not raise a latched key.
void TSoftKeyButton::SetLatched(bool on) {
  if (latched_ == on) return;
  latched_ = on;
  Invalidate();
}

void TSoftKeyButton::SetPressed(bool on) {
  if (pressed_ == on) return;
  pressed_ = on;
  Invalidate();
}

void TSoftKeyButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::Left) {
    // Remembered apart from pressed_, so that a key left with the button held sinks again when the
    // mouse comes back.
    holding_ = true;
    SetPressed(true);
  }
  TPaintedControl::MouseDown(button, shift, x, y);
}

void TSoftKeyButton::MouseMove(TShiftState shift, int x, int y) {
  // Pressed only while the held mouse is over the key, as a push button shows it.
  if (holding_) SetPressed(ClientRect().Contains({x, y}));
  TPaintedControl::MouseMove(shift, x, y);
}

void TSoftKeyButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::Left) {
    holding_ = false;
    SetPressed(false);
  }
  TPaintedControl::MouseUp(button, shift, x, y);
}

void TSoftKeyButton::Paint(TCanvas& canvas) {
  const TRect r = ClientRect();
  const bool down = pressed_ || latched_;
  canvas.Brush = {clBtnFace, TBrushStyle::Solid};
  canvas.FillRect(r);
  // Two-pixel edges: light outside top-left and dark bottom-right when raised, the other
  // way round when pressed in.
  const TColor outerLight = down ? cl3DDkShadow : clBtnHighlight;
  const TColor innerLight = down ? clBtnShadow : cl3DLight;
  const TColor innerDark = down ? cl3DLight : clBtnShadow;
  const TColor outerDark = down ? clBtnHighlight : cl3DDkShadow;
  auto edge = [&](const TRect& e, TColor light, TColor dark) {
    canvas.Pen = {light, 1, TPenStyle::Solid};
    canvas.Line({e.Left, e.Bottom - 1}, {e.Left, e.Top});
    canvas.Line({e.Left, e.Top}, {e.Right - 1, e.Top});
    // Drawn second, so the two corners where the edges meet take this colour.
    canvas.Pen = {dark, 1, TPenStyle::Solid};
    canvas.Line({e.Right - 1, e.Top}, {e.Right - 1, e.Bottom - 1});
    canvas.Line({e.Right - 1, e.Bottom - 1}, {e.Left - 1, e.Bottom - 1});
  };
  edge(r, outerLight, outerDark);
  edge(r.Inflate(-1, -1), innerLight, innerDark);

  // The face moves one pixel right and down when pressed, and the caption or glyph with it.
  const TRect face = down ? r.Inflate(-2, -2).Offset(1, 1) : r.Inflate(-2, -2);
  canvas.Font = Font();
  canvas.Font.Color = Enabled() ? clBtnText : clGrayText;
  canvas.Brush.Style = TBrushStyle::Clear;
  if (glyph_ != TGlyph::None) {
    PaintGlyph(canvas, face);
  } else if (!Caption().empty()) {
    // No NoPrefix: "&&" shows as one "&".
    canvas.TextRect(face, Caption(), tf::Center | tf::VCenter | tf::SingleLine);
  }
}

void TSoftKeyButton::PaintGlyph(TCanvas& canvas, const TRect& face) {
  const int cx = (face.Left + face.Right) / 2;
  const int cy = (face.Top + face.Bottom) / 2;
  const unsigned centred = tf::Center | tf::VCenter | tf::SingleLine | tf::NoPrefix;
  canvas.Pen = {canvas.Font.Color, 1, TPenStyle::Solid};
  // Solid for the arrow heads. The cases that write text switch it to Clear first, or the text
  // would stand on a block of its own colour.
  canvas.Brush = {canvas.Font.Color, TBrushStyle::Solid};
  // A filled arrow head pointing left (dx < 0) or up (dy < 0) with its tip at (x, y).
  auto head = [&](int x, int y, int dx, int dy) {
    // The size of dx or dy is the length of the head: a tip at x with dx = -4 has its base at x +
    // 4, three pixels to either side.
    const std::array<TPoint, 3> p = dx != 0
                                        ? std::array<TPoint, 3>{{{x, y}, {x - dx, y - 3}, {x - dx, y + 3}}}
                                        : std::array<TPoint, 3>{{{x, y}, {x - 3, y - dy}, {x + 3, y - dy}}};
    canvas.Polygon(p);
  };
  switch (glyph_) {
    case TGlyph::Backspace:
      canvas.Line({cx - 8, cy}, {cx + 10, cy});
      head(cx - 10, cy, -4, 0);
      break;
    case TGlyph::Tab:
      canvas.Brush.Style = TBrushStyle::Clear;
      canvas.TextRect(face, "Tab", centred);
      break;
    case TGlyph::Enter: {
      // A return arrow above the word.
      const int y = face.Top + 4;
      canvas.Line({cx + 8, face.Top + 1}, {cx + 8, y});
      canvas.Line({cx + 8, y}, {cx - 6, y});
      head(cx - 8, y, -3, 0);
      canvas.Brush.Style = TBrushStyle::Clear;
      canvas.TextRect({face.Left, y + 2, face.Right, face.Bottom}, "Enter", centred);
      break;
    }
    case TGlyph::Shift: {
      // An upward arrow before the caption.
      const int x = face.Left + 7;
      head(x, cy - 5, 0, -4);
      canvas.Line({x, cy - 1}, {x, cy + 6});
      canvas.Brush.Style = TBrushStyle::Clear;
      // Takes the caption, which the constructor sets for Shift. The other worded glyphs have
      // fixed texts, because LabelKeys empties the captions of their keys.
      canvas.TextRect({x + 4, face.Top, face.Right, face.Bottom}, Caption(), centred);
      break;
    }
    case TGlyph::Ins:
      canvas.Brush.Style = TBrushStyle::Clear;
      canvas.TextRect(face, "Ins", centred);
      break;
    case TGlyph::Del:
      canvas.Brush.Style = TBrushStyle::Clear;
      canvas.TextRect(face, "Del", centred);
      break;
    case TGlyph::None:
      break;
  }
}

// --- Keyboard form -------------------------------------------------------------------------------

TSoftKeyButton& TfFormSK::MakeKey(int code, int left, int top, int width, TSoftKeyButton::TGlyph glyph) {
  // The number in the name is functional: KeyCode reads the key's code back from it.
  auto& key = Make<TSoftKeyButton>(*this, "Btn_" + std::to_string(code), glyph);
  key.SetBounds(left, top, width, KeyHeight);
  key.OnClick = [this](TComponent& sender) { KeyClick(sender); };
  // Code 1 is at index 0. LabelKeys uses every entry without a null check, so the constructor has
  // to make a key for each code before the first labelling.
  keys_[static_cast<std::size_t>(code - 1)] = &key;
  return key;
}

TfFormSK::TfFormSK()
    : TForm("fFormSK"),
      Btn_Caps(Make<TSoftKeyButton>(*this, "Btn_Caps")),
      Btn_Shift(Make<TSoftKeyButton>(*this, "Btn_Shift", TSoftKeyButton::TGlyph::Shift)),
      Btn_Esc(Make<TSoftKeyButton>(*this, "Btn_Esc")) {
  using TGlyph = TSoftKeyButton::TGlyph;
  // Must come before the first MakeKey, which writes into these places.
  keys_.assign(KeyCount, nullptr);
  SetBorderStyle(TBorderStyle::None);
  SetFormStyle(TFormStyle::StayOnTop);
  SetClientSize(350, 128);
  SetCursor(TCursor::SizeAll);
  // The form sees keys of the real keyboard first, which FormKeyDown needs for Enter, Esc, Shift
  // and Caps Lock.
  SetKeyPreview(true);
  TFont font;
  font.Name = "Arial";
  font.Height = -12;
  font.Style = fsBold;
  SetFont(font);

  // Row 1: the digit row and Backspace.
  for (int code = 1; code <= 13; ++code) MakeKey(code, 1 + (code - 1) * KeyWidth, RowTop[0], KeyWidth);
  // The thirteen keys before it end at 1 + 13 * 24 = 313, and 313 + 36 leaves one pixel of the 350
  // free. The next two rows end at 349 too.
  MakeKey(52, 313, RowTop[0], 36, TGlyph::Backspace);
  // Row 2: Tab, q ... p, [ ] \.
  MakeKey(TabKey, 1, RowTop[1], 36, TGlyph::Tab);
  for (int code = 14; code <= 26; ++code) MakeKey(code, 37 + (code - 14) * KeyWidth, RowTop[1], KeyWidth);
  // Row 3: Caps, a ... l ; ', Enter.
  Btn_Caps.SetBounds(1, RowTop[2], 42, KeyHeight);
  for (int code = 27; code <= 37; ++code) MakeKey(code, 43 + (code - 27) * KeyWidth, RowTop[2], KeyWidth);
  MakeKey(EnterKey, 307, RowTop[2], 42, TGlyph::Enter);
  // Row 4: Shift, z ... m , . /.
  Btn_Shift.SetBounds(1, RowTop[3], 55, KeyHeight);
  for (int code = 38; code <= 47; ++code) MakeKey(code, 56 + (code - 38) * KeyWidth, RowTop[3], KeyWidth);
  // Row 5: Ins, Del, the space bar, Esc.
  MakeKey(InsKey, 1, RowTop[4], 36, TGlyph::Ins);
  MakeKey(DelKey, 53, RowTop[4], 35, TGlyph::Del);
  MakeKey(48, 88, RowTop[4], 175);
  Btn_Esc.SetBounds(309, RowTop[4], 40, KeyHeight);

  Btn_Caps.SetCaption("Caps");
  Btn_Shift.SetCaption("Shift");
  Btn_Esc.SetCaption("Esc");
  // The Tag holds the state, 0 for off, so a click asks for the opposite.
  Btn_Caps.OnClick = [this](TComponent&) { SetCaps(Btn_Caps.Tag() == 0); };
  Btn_Shift.OnClick = [this](TComponent&) { SetShift(Btn_Shift.Tag() == 0); };
  Btn_Esc.OnClick = [this](TComponent&) { Close(); };

  OnKeyDown = [this](TComponent&, TKeyCode& key, TShiftState) { FormKeyDown(key); };
  OnMouseDown = [this](TComponent&, TMouseButton button, TShiftState, int x, int y) {
    FormMouseDown(button, x, y);
  };
  OnMouseMove = [this](TComponent&, TShiftState, int x, int y) { FormMouseMove(x, y); };
  OnMouseUp = [this](TComponent&, TMouseButton, TShiftState, int, int) { dragging_ = false; };
  // Any click outside the keyboard closes it.
  OnDeactivate = [this](TComponent&) { Close(); };
  OnClose = [this](TComponent&, TCloseAction& action) { FormClose(action); };
}

TfFormSK::~TfFormSK() {
  // Covers a form destroyed without passing through FormClose.
  if (softKeyboard == this) softKeyboard = nullptr;
}

TSoftKeyButton& TfFormSK::Btn(int code) const { return *keys_.at(static_cast<std::size_t>(code - 1)); }

void TfFormSK::PlaceAt(int Left, int Top) {
  const TSize screen = Application().Services().ScreenSize();
  // -1 stands for the default place near the lower right corner and so cannot be used as a
  // position. On a screen of 1920 x 1080 a form of 350 x 128 goes to 1560, 902.
  if (Left == -1) Left = screen.Width - Width() - 10;
  if (Top == -1) Top = screen.Height - Height() - 50;
  SetBounds(Left, Top, Width(), Height());
}

void TfFormSK::ShuffleCodes(std::vector<int>& codes) {
  // With fewer than three codes the narrower range below would end under 0.
  if (codes.size() < 3) return;
  const int high = static_cast<int>(codes.size()) - 1;
  // As the layout has always been mixed: fifty passes of swaps with a partner drawn from
  // a range four places wider than the array, drawn again from a narrower one when it
  // falls outside.
  for (int pass = 0; pass < 50; ++pass) {
    for (int i = 0; i <= high; ++i) {
      int j = random_.Range(0, high + 4);
      // For the ten digits high is 9: the first draw goes up to 13, the second up to 7. Entries
      // are only swapped, so each code still occurs exactly once.
      if (j > high) j = random_.Range(0, high - 2);
      std::swap(codes[static_cast<std::size_t>(i)], codes[static_cast<std::size_t>(j)]);
    }
  }
}

void TfFormSK::ShuffleKeys() {
  // Starts from the plain order each time and stores the mixed codes as Tags. Codes stay within
  // their run, so digit keys keep showing digits.
  auto shuffleRun = [this](int first, int last) {
    std::vector<int> codes;
    for (int code = first; code <= last; ++code) codes.push_back(code);
    ShuffleCodes(codes);
    for (int code = first; code <= last; ++code)
      Btn(code).SetTag(codes[static_cast<std::size_t>(code - first)]);
  };
  shuffleRun(2, 11);   // the ten digits
  shuffleRun(12, 47);  // the other character keys
}

std::string TfFormSK::KeyCode(const TControl& button) const {
  const std::string& name = button.Name();
  const auto underscore = name.find('_');
  std::string code = underscore == std::string::npos ? std::string() : name.substr(underscore + 1);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // "Btn_14" with Tag 20 acts as key 20 while shuffled and as 14 otherwise, whatever its Tag. Keys
  // outside the shuffled runs have no Tag from there and keep their own code. Caps and Shift use
  // the Tag for their state, which the number test keeps from being read as a code.
  if (shuffled_ && NumberOf(code) && button.Tag() > 0) return std::to_string(button.Tag());
  return code;
}

// `variant` picks the table column, Upper or Shifted, that the captions switch to or back from.
void TfFormSK::LabelKeys(bool on, std::string TKey::*variant) {
  for (TSoftKeyButton* key : keys_) {
    const auto code = NumberOf(KeyCode(*key));
    if (!code) continue;
    const int index = FindKey(*code);
    // Special keys get an empty caption, which makes KeyText fall back to their Shifted character.
    if (index < 0 || IsNone(KeyTable()[static_cast<std::size_t>(index)].Normal)) {
      key->SetCaption("");
      continue;
    }
    const TKey& entry = KeyTable()[static_cast<std::size_t>(index)];
    // Keys without this variant keep their caption. No key in the table has both variants, so Caps
    // changes just the letters, Shift just the others, and neither undoes the other.
    if (!IsNone(entry.*variant)) key->SetCaption(on ? entry.*variant : entry.Normal);
  }
}

void TfFormSK::SetCaps(bool on) {
  LabelKeys(on, &TKey::Upper);
  Btn_Caps.SetTag(on ? StateOn : 0);
  Btn_Caps.SetLatched(on);
}

void TfFormSK::SetShift(bool on) {
  LabelKeys(on, &TKey::Shifted);
  Btn_Shift.SetTag(on ? StateOn : 0);
  Btn_Shift.SetLatched(on);
}

std::string TfFormSK::KeyText(const TControl& button) const {
  // The caption already reflects Caps, Shift and shuffling, so it needs no further lookup.
  if (!button.Caption().empty()) return button.Caption();
  const auto code = NumberOf(KeyCode(button));
  const int index = code ? FindKey(*code) : -1;
  return index < 0 ? std::string() : KeyTable()[static_cast<std::size_t>(index)].Shifted;
}

void TfFormSK::PressKey(const TSoftKeyButton& button) {
  // The target may have gone while the keyboard stayed open.
  if (!Alive(target_, nullptr)) return;
  TControl* focused = target_->ActiveControl();
  if (focused == nullptr) return;
  const std::string text = KeyText(button);
  // A variant that does not exist types nothing.
  if (text.empty() || text[0] == '\0') return;
  // Just the first character counts, so the caption "&&" types one "&".
  const char c = text[0];
  IBackend& backend = Application().Backend();
  const int code = NumberOf(KeyCode(button)).value_or(0);

  // Decided by code before any character is looked at; these keys go as a down and up pair without
  // a character event.
  if (code == TabKey || code == InsKey || code == DelKey) {
    const std::uint32_t vkey = code == TabKey ? vk::Tab : code == InsKey ? vk::Insert : vk::Delete;
    backend.InjectKey(*focused, {TKeyInjection::TKind::KeyDown, vkey, 0}, true);
    backend.InjectKey(*focused, {TKeyInjection::TKind::KeyUp, vkey, 0}, true);
    return;
  }
  if (code == EnterKey) {
    backend.InjectKey(*focused, {TKeyInjection::TKind::KeyDown, vk::Return, 0}, true);
    Close();
    return;
  }
  // The key of the active layout that types the character. A character the layout has
  // no key for goes alone, as an input method sends it: its code as a virtual key would
  // be another key ("%" Left, "." Delete).
  const auto ch = static_cast<unsigned char>(c);
  const std::optional<TKeyStroke> stroke = Application().Services().KeyStrokeOf(ch);
  // Repeat count 1, the scan code, and the high byte set, as the keyboard has always
  // sent them.
  const std::uint32_t scanCode = stroke ? stroke->ScanCode : 0;
  // A scan code of 30 gives 1 + 30 * 65536 + 0xFF000000 = 0xFF1E0001.
  const std::uint32_t keyData = 1u + scanCode * 65536u + 0xFF000000u;
  // Copied to a local, because a handler run by an injected key may also close this keyboard; the
  // later checks then need no member.
  TForm* target = target_;
  if (stroke) {
    backend.InjectKey(*focused, {TKeyInjection::TKind::KeyDown, stroke->Key, keyData, stroke->Shift}, false);
    // The handler of the key down may have removed the control, and the character must not go to
    // it then.
    if (!Alive(target, focused)) return;
  }
  backend.InjectKey(*focused, {TKeyInjection::TKind::Char, ch, keyData}, false);
  // Without a key in the layout no key down was sent, so no key up may follow.
  if (!stroke || !Alive(target, focused)) return;
  backend.InjectKey(*focused, {TKeyInjection::TKind::KeyUp, stroke->Key, keyData, stroke->Shift}, false);
}

std::unique_ptr<IAccessibleTree> TSoftKeyButton::MakeAccessibleTree() {
  return std::make_unique<TSoftKeyAccessible>(*this);
}

std::unique_ptr<IAccessibleTree> TfFormSK::MakeAccessibleTree() {
  return std::make_unique<TSoftKeyboardAccessible>(*this);
}

// The cast holds because MakeKey connects this handler to TSoftKeyButton objects alone.
void TfFormSK::KeyClick(TComponent& sender) { PressKey(static_cast<TSoftKeyButton&>(sender)); }

void TfFormSK::FormKeyDown(TKeyCode& key) {
  switch (key) {
    case vk::Return:
    case vk::Escape:
      key = 0;
      Close();
      break;
    case vk::Shift:
      key = 0;
      SetShift(Btn_Shift.Tag() == 0);
      break;
    case vk::Capital:
      key = 0;
      // Takes the system's state instead of flipping its own, so the key cannot drift from the
      // real Caps Lock.
      SetCaps(Application().Services().CapsLockOn());
      break;
    default:
      break;
  }
}

void TfFormSK::FormMouseDown(TMouseButton button, int x, int y) {
  if (button != TMouseButton::Left) {
    dragging_ = false;
    return;
  }
  dragging_ = true;
  // In client coordinates, which FormMouseMove compares with later positions: a drag begun at 10
  // and now at 15 moves the window by 5.
  dragFrom_ = {x, y};
}

void TfFormSK::FormMouseMove(int x, int y) {
  if (!dragging_) return;
  // The window moves with the mouse, so the point under it stays where the drag began.
  SetBounds(Left() + x - dragFrom_.X, Top() + y - dragFrom_.Y, Width(), Height());
}

void TfFormSK::FormClose(TCloseAction& action) {
  action = TCloseAction::Free;
  dragging_ = false;
  // Reset at closing, so that the next ShowSoftKeyboard makes a new form instead of reusing one
  // about to be freed.
  if (softKeyboard == this) softKeyboard = nullptr;
}

TfFormSK* SoftKeyboard() { return softKeyboard; }

void ShowSoftKeyboard(TForm& Form, bool Shuffle, int Left, int Top) {
  // A keyboard still open is reused and only gets the new target, order and place.
  if (softKeyboard == nullptr) {
    softKeyboard = static_cast<TfFormSK*>(&Application().AdoptForm(CreateForm<TfFormSK>()));
  }
  TfFormSK& keyboard = *softKeyboard;
  keyboard.SetTarget(&Form);
  keyboard.SetShuffled(Shuffle);
  keyboard.PlaceAt(Left, Top);
  // Must come before the labelling below, which reads the mixed codes from the Tags.
  if (Shuffle) keyboard.ShuffleKeys();
  // Both calls are needed to label everything: this one writes the keys that have a Shifted
  // variant, the next one the letters.
  keyboard.SetShift(false);
  keyboard.SetCaps(Application().Services().CapsLockOn());
  keyboard.ShowForm();
}

}  // namespace vantrel
