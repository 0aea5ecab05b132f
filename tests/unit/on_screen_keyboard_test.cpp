// The on-screen keyboard TfFormSK, driven headless: its layout, the captions under Caps
// and Shift, keys typed into the focused edit of the form that opened it (through that
// form's key handlers), the shuffle's statistics, closing, dragging and placing.

#include "controls/on_screen_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

// A dialog with a password box, as the login dialog has it.
class TPassForm : public TForm {
 public:
  TPassForm()
      : TForm("frmPass"),
        txtPass(Make<TEdit>(*this, "txtPass")),
        txtOther(Make<TEdit>(*this, "txtOther")),
        btnOk(Make<TButton>(*this, "btnOk")) {
    SetBounds(100, 100, 300, 200);
    txtPass.SetPasswordChar('*');
    txtPass.SetTabStop(true);
    txtOther.SetTabStop(true);
    btnOk.SetDefault(true);
    btnOk.OnClick = [this](TComponent&) { ++okClicks; };
  }

  TEdit& txtPass;
  TEdit& txtOther;
  TButton& btnOk;
  int okClicks = 0;
};

TPoint PosOf(const TForm& form) { return {form.Left(), form.Top()}; }
TPoint At(int x, int y) { return {x, y}; }

class OnScreenKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    form->ShowForm();
    form->txtPass.SetFocus();
  }
  void TearDown() override {
    if (SoftKeyboard() != nullptr) SoftKeyboard()->Close();
    ui.ProcessPosted();
  }

  TfFormSK& Open(bool shuffle = true, int left = 10, int top = 10) {
    ShowSoftKeyboard(*form, shuffle, left, top);
    return *SoftKeyboard();
  }

  // The character key that shows `caption` now, wherever the shuffle put it.
  TSoftKeyButton& KeyShowing(const TfFormSK& kb, const std::string& caption) {
    for (int code = 1; code <= 47; ++code) {
      if (kb.Btn(code).Caption() == caption) return kb.Btn(code);
    }
    ADD_FAILURE() << "no key shows " << caption;
    return kb.Btn(1);
  }

  bool KeyboardAlive(const TForm* kb) const {
    const auto& forms = Application().Forms();
    return std::find(forms.begin(), forms.end(), kb) != forms.end();
  }

  THeadlessBackend ui;
  std::unique_ptr<TPassForm> form = CreateForm<TPassForm>();
};

TEST_F(OnScreenKeyboard, KeyTableHoldsEveryVariantInCodeOrder) {
  const auto& table = KeyTable();
  ASSERT_EQ(table.size(), 53u);
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].Code, i + 1);
  struct Case {
    int Code;
    std::string Normal, Upper, Shifted;
  };
  const std::string none = KeyNone;
  for (const Case& c : {
           Case{1, "`", none, "~"},
           Case{2, "1", none, "!"},
           Case{8, "7", none, "&&"},
           Case{11, "0", none, ")"},
           Case{13, "=", none, "+"},
           Case{14, "q", "Q", none},
           Case{23, "p", "P", none},
           Case{26, "\\", none, "|"},
           Case{27, "a", "A", none},
           Case{37, "'", none, "\""},
           Case{44, "m", "M", none},
           Case{47, "/", none, "?"},
           Case{48, none, none, " "},
           Case{49, none, none, "\t"},
           Case{50, none, none, "-"},
           Case{51, none, none, "."},
           Case{52, none, none, "\b"},
           Case{53, none, none, "\r"},
       }) {
    SCOPED_TRACE(c.Code);
    const int index = FindKey(c.Code);
    ASSERT_EQ(index, c.Code - 1);
    EXPECT_EQ(table[index].Normal, c.Normal);
    EXPECT_EQ(table[index].Upper, c.Upper);
    EXPECT_EQ(table[index].Shifted, c.Shifted);
  }
  EXPECT_EQ(FindKey(0), -1);
  EXPECT_EQ(FindKey(54), -1);
}

TEST_F(OnScreenKeyboard, LayoutPlacesEveryKeyInItsRow) {
  TfFormSK& kb = Open();
  EXPECT_EQ(kb.Name(), "fFormSK");
  EXPECT_EQ(kb.BorderStyle(), TBorderStyle::None);
  EXPECT_EQ(kb.FormStyle(), TFormStyle::StayOnTop);
  EXPECT_EQ(kb.ClientWidth(), 350);
  EXPECT_EQ(kb.ClientHeight(), 128);
  EXPECT_EQ(kb.Cursor(), TCursor::SizeAll);
  EXPECT_EQ(kb.Font().Name, "Arial");
  EXPECT_EQ(kb.Font().Height, -12);
  EXPECT_TRUE(kb.Font().Bold());

  // Runs of keys: first name, how many (24 wide each, side by side), left edge, top.
  struct Run {
    int FirstCode;
    int Count;
    int Left;
    int Top;
  };
  std::vector<std::pair<std::string, TRect>> expected;
  for (const Run r : {Run{1, 13, 1, 1}, Run{14, 13, 37, 26}, Run{27, 11, 43, 51}, Run{38, 10, 56, 76}}) {
    for (int i = 0; i < r.Count; ++i)
      expected.push_back(
          {"Btn_" + std::to_string(r.FirstCode + i), RectOfSize(r.Left + 24 * i, r.Top, 24, 25)});
  }
  const std::vector<std::pair<std::string, TRect>> wide{
      {"Btn_52", RectOfSize(313, 1, 36, 25)},    {"Btn_49", RectOfSize(1, 26, 36, 25)},
      {"Btn_Caps", RectOfSize(1, 51, 42, 25)},   {"Btn_53", RectOfSize(307, 51, 42, 25)},
      {"Btn_Shift", RectOfSize(1, 76, 55, 25)},  {"Btn_50", RectOfSize(1, 101, 36, 25)},
      {"Btn_51", RectOfSize(53, 101, 35, 25)},   {"Btn_48", RectOfSize(88, 101, 175, 25)},
      {"Btn_Esc", RectOfSize(309, 101, 40, 25)},
  };
  expected.insert(expected.end(), wide.begin(), wide.end());
  ASSERT_EQ(expected.size(), 56u);

  std::vector<TRect> placed;
  for (const auto& [name, rect] : expected) {
    SCOPED_TRACE(name);
    auto* key = kb.Find<TSoftKeyButton>(name);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->BoundsRect(), rect);
    EXPECT_EQ(key->Parent(), &kb);
    EXPECT_EQ(key->Cursor(), TCursor::HandPoint);
    EXPECT_FALSE(key->CanFocus());  // the target keeps its focus and caret
    EXPECT_TRUE(kb.ClientRect().Contains({rect.Left, rect.Top}));
    EXPECT_LE(rect.Right, kb.ClientWidth());
    EXPECT_LE(rect.Bottom, kb.ClientHeight());
    for (const TRect& other : placed) {
      const bool apart = rect.Right <= other.Left || other.Right <= rect.Left || rect.Bottom <= other.Top ||
                         other.Bottom <= rect.Top;
      EXPECT_TRUE(apart);
    }
    placed.push_back(rect);
  }
  EXPECT_EQ(kb.Btn_Caps.Caption(), "Caps");
  EXPECT_EQ(kb.Btn_Shift.Caption(), "Shift");
  EXPECT_EQ(kb.Btn_Esc.Caption(), "Esc");
}

TEST_F(OnScreenKeyboard, CapsChangesOnlyLettersAndShiftOnlyDigitsAndSymbols) {
  struct Case {
    bool Caps;
    bool Shift;
    // Captions of Btn_1, Btn_2, Btn_8, Btn_14, Btn_24, Btn_36, Btn_44, Btn_47, Btn_48, Btn_53.
    std::array<const char*, 10> Captions;
  };
  const std::array<int, 10> codes{1, 2, 8, 14, 24, 36, 44, 47, 48, 53};
  TfFormSK& kb = Open(false);
  for (const Case& c : {
           Case{false, false, {"`", "1", "7", "q", "[", ";", "m", "/", "", ""}},
           Case{true, false, {"`", "1", "7", "Q", "[", ";", "M", "/", "", ""}},
           Case{false, true, {"~", "!", "&&", "q", "{", ":", "m", "?", "", ""}},
           Case{true, true, {"~", "!", "&&", "Q", "{", ":", "M", "?", "", ""}},
       }) {
    SCOPED_TRACE(testing::Message() << "caps " << c.Caps << " shift " << c.Shift);
    // Through the buttons, which toggle from whatever state is on.
    if (kb.CapsOn() != c.Caps) ui.Click(kb.Btn_Caps);
    if (kb.ShiftOn() != c.Shift) ui.Click(kb.Btn_Shift);
    EXPECT_EQ(kb.Btn_Caps.Tag(), c.Caps ? 10 : 0);
    EXPECT_EQ(kb.Btn_Shift.Tag(), c.Shift ? 10 : 0);
    EXPECT_EQ(kb.Btn_Caps.Latched(), c.Caps);
    for (std::size_t i = 0; i < codes.size(); ++i)
      EXPECT_EQ(kb.Btn(codes[i]).Caption(), c.Captions[i]) << codes[i];
  }

  // Opening follows the physical Caps Lock and always starts with Shift off.
  kb.Close();
  ui.ProcessPosted();
  ui.SetCapsLock(true);
  TfFormSK& again = Open(false);
  EXPECT_TRUE(again.CapsOn());
  EXPECT_FALSE(again.ShiftOn());
  EXPECT_EQ(again.Btn(27).Caption(), "A");
  EXPECT_EQ(again.Btn(2).Caption(), "1");

  // Physical Caps Lock and Shift while the keyboard is active.
  ui.SetCapsLock(false);
  ui.PressKey(again, vk::Capital);
  EXPECT_EQ(again.Btn(27).Caption(), "a");
  ui.PressKey(again, vk::Shift);
  EXPECT_EQ(again.Btn(2).Caption(), "!");
  ui.PressKey(again, vk::Shift);
  EXPECT_EQ(again.Btn(2).Caption(), "1");
  EXPECT_EQ(SoftKeyboard(), &again);
}

TEST_F(OnScreenKeyboard, KeysShowWhatTheyType) {
  TfFormSK& kb = Open(false);
  auto texts = [&](TSoftKeyButton& key) { return ui.Paint(key).Texts(); };
  EXPECT_EQ(texts(kb.Btn(27)), std::vector<std::string>{"a"});
  EXPECT_EQ(texts(kb.Btn(49)), std::vector<std::string>{"Tab"});
  EXPECT_EQ(texts(kb.Btn(50)), std::vector<std::string>{"Ins"});
  EXPECT_EQ(texts(kb.Btn(51)), std::vector<std::string>{"Del"});
  EXPECT_EQ(texts(kb.Btn(53)), std::vector<std::string>{"Enter"});
  EXPECT_EQ(texts(kb.Btn_Shift), std::vector<std::string>{"Shift"});
  EXPECT_TRUE(texts(kb.Btn(48)).empty());
  // The caption "&&" is drawn with prefix processing, which shows one "&".
  ui.Click(kb.Btn_Shift);
  const auto amp = ui.Paint(kb.Btn(8)).CallsOf(TCanvasOp::TextRect);
  ASSERT_EQ(amp.size(), 1u);
  EXPECT_EQ(amp[0].Text, "&&");
  EXPECT_EQ(amp[0].Flags & tf::NoPrefix, 0u);
}

TEST_F(OnScreenKeyboard, ClicksTypeIntoTheFocusedEditThroughItsKeyHandlers) {
  struct Case {
    const char* Name;
    int Code;  // a fixed key, or 0: the character key showing Caption
    const char* Caption;
    bool Shift;
    int SelStart;  // the caret in "12"
    const char* Result;
    TKeyCode KeyDown;  // what the form's key-down handler saw
    bool KeyUpSeen;
  };
  // The form sees every key first (KeyPreview), as the login's filters do.
  std::vector<TKeyCode> downs;
  std::vector<TKeyCode> ups;
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TComponent&, TKeyCode& key, TShiftState) { downs.push_back(key); };
  form->OnKeyUp = [&](TComponent&, TKeyCode& key, TShiftState) { ups.push_back(key); };
  for (const Case& c : {
           Case{"letter", 0, "a", false, 0, "a12", vk::KeyA, true},
           Case{"digit", 0, "7", false, 1, "172", vk::Key0 + 7, true},
           // "." and "-" are characters, not the Delete and Insert keys.
           Case{"full stop", 0, ".", false, 0, ".12", vk::OemPeriod, true},
           Case{"minus", 0, "-", false, 0, "-12", vk::OemMinus, true},
           Case{"ampersand", 0, "&&", true, 0, "&12", vk::Key0 + 7, true},
           Case{"space", 48, "", false, 1, "1 2", vk::Space, true},
           Case{"backspace", 52, "", false, 2, "1", vk::Back, true},
           Case{"Del", 51, "", false, 0, "2", vk::Delete, true},
           Case{"Ins", 50, "", false, 0, "12", vk::Insert, true},
       }) {
    SCOPED_TRACE(c.Name);
    TfFormSK& kb = Open();
    if (c.Shift) ui.Click(kb.Btn_Shift);
    form->txtPass.SetText("12");
    form->txtPass.SetSelection(c.SelStart, 0);
    downs.clear();
    ups.clear();
    TSoftKeyButton& key = c.Code != 0 ? kb.Btn(c.Code) : KeyShowing(kb, c.Caption);
    ui.Click(key);
    ui.ProcessPosted();  // Ins and Del are posted
    EXPECT_EQ(form->txtPass.Text(), c.Result);
    EXPECT_EQ(downs, std::vector<TKeyCode>{c.KeyDown});
    EXPECT_EQ(ups, c.KeyUpSeen ? std::vector<TKeyCode>{c.KeyDown} : std::vector<TKeyCode>{});
    EXPECT_EQ(SoftKeyboard(), &kb);    // typing keeps it open
    EXPECT_EQ(kb.ShiftOn(), c.Shift);  // Shift stays latched while typing
    EXPECT_EQ(form->ActiveControl(), &form->txtPass);
  }
}

TEST_F(OnScreenKeyboard, KeysComeFromTheLayoutAndACharacterWithoutOneComesAlone) {
  // A layout with keys of its own ("a" on the Q key, "(" unshifted on the 5 key, as a
  // French one has them) and none for the characters whose codes are the Left, Up and
  // Right, Insert and Delete keys.
  const std::function<std::optional<TKeyStroke>(char32_t)> layout =
      [](char32_t ch) -> std::optional<TKeyStroke> {
    switch (ch) {
      case 'a':
        return TKeyStroke{'Q', 0, 0x10};
      case '(':
        return TKeyStroke{'5', 0, 0x06};
      case '%':
      case '&':
      case '\'':
      case '-':
      case '.':
        return std::nullopt;
      default:
        return KeyStrokeOfChar(ch);
    }
  };
  struct TDown {
    TKeyCode Key;
    TShiftState Shift;
    bool operator==(const TDown&) const = default;
  };
  struct Case {
    const char* Caption;
    bool Shift;                // the keyboard's Shift, to show the character
    bool OwnLayout;            // the layout above, or the US keyboard
    std::vector<TDown> Downs;  // what the form's key-down handler saw
    std::uint8_t ScanCode;     // in the key data
  };
  std::vector<TDown> downs;
  std::vector<TKeyCode> ups;
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TComponent&, TKeyCode& key, TShiftState shift) { downs.push_back({key, shift}); };
  form->OnKeyUp = [&](TComponent&, TKeyCode& key, TShiftState) { ups.push_back(key); };
  for (const Case& c : {
           Case{"a", false, false, {{'A', 0}}, 0x1E},
           Case{"%", true, false, {{'5', ssShift}}, 0x06},
           Case{"a", false, true, {{'Q', 0}}, 0x10},
           Case{"(", true, true, {{'5', 0}}, 0x06},
           Case{"%", true, true, {}, 0},
           Case{"&&", true, true, {}, 0},
           Case{"'", false, true, {}, 0},
           Case{"-", false, true, {}, 0},
           Case{".", false, true, {}, 0},
       }) {
    const std::string typed = c.Caption == std::string("&&") ? "&" : c.Caption;
    SCOPED_TRACE(typed + (c.OwnLayout ? " (own layout)" : " (US)"));
    ui.KeyLayout = c.OwnLayout ? layout : nullptr;
    TfFormSK& kb = Open();
    if (c.Shift) ui.Click(kb.Btn_Shift);
    form->txtPass.SetText("12");
    form->txtPass.SetSelection(0, 0);
    downs.clear();
    ups.clear();
    const std::size_t before = ui.InjectedKeys().size();
    ui.Click(KeyShowing(kb, c.Caption));
    ui.ProcessPosted();
    EXPECT_EQ(form->txtPass.Text(), typed + "12");
    EXPECT_EQ(form->ActiveControl(), &form->txtPass);  // no arrow moved the focus
    EXPECT_EQ(downs, c.Downs);
    EXPECT_EQ(ups.size(), c.Downs.size());
    // Repeat count 1 and the scan code of the layout's key, on every message.
    const std::vector<TKeyInjection> sent(ui.InjectedKeys().begin() + static_cast<std::ptrdiff_t>(before),
                                          ui.InjectedKeys().end());
    ASSERT_EQ(sent.size(), c.Downs.empty() ? 1u : 3u);
    for (const TKeyInjection& key : sent) EXPECT_EQ(key.KeyData, 1u + c.ScanCode * 65536u + 0xFF000000u);
  }
}

TEST_F(OnScreenKeyboard, PasswordFilterDropsWhatItDropsFromPhysicalKeys) {
  // A digits-only filter on the box, as "PassOnlyNumber" sets it.
  form->txtPass.OnKeyPress = [](TComponent&, char32_t& ch) {
    if (ch != 8 && ch != 13 && ch != 27 && !(ch >= '0' && ch <= '9')) ch = 0;
  };
  TfFormSK& kb = Open();
  for (const char* caption : {"4", "x", "2", ";", "9"}) ui.Click(KeyShowing(kb, caption));
  ui.Click(kb.Btn_Caps);
  ui.Click(KeyShowing(kb, "Q"));
  ui.Click(kb.Btn(48));  // space
  EXPECT_EQ(form->txtPass.Text(), "429");
  ui.TypeText(*form, "1a");
  EXPECT_EQ(form->txtPass.Text(), "4291");

  // Tab moves on in the target as the physical key does.
  ui.Click(kb.Btn(49));
  ui.ProcessPosted();
  EXPECT_EQ(form->ActiveControl(), &form->txtOther);
  ui.Click(KeyShowing(kb, "5"));
  EXPECT_EQ(form->txtOther.Text(), "5");

  // Nothing focused in the target: keys do nothing.
  form->SetActiveControl(nullptr);
  ui.Click(KeyShowing(kb, "6"));
  EXPECT_EQ(form->txtPass.Text(), "4291");
  EXPECT_EQ(form->txtOther.Text(), "5");
}

TEST_F(OnScreenKeyboard, ShuffleMovesDigitsOnlyAmongDigitKeysWithEvenFrequencies) {
  // Each opening re-shuffles; counts of which code stands on which button.
  constexpr int openings = 3000;
  std::array<std::array<int, 48>, 48> seen{};  // [button code][shown code]
  const std::string digits = "0123456789";
  for (int n = 0; n < openings; ++n) {
    TfFormSK& kb = Open();
    std::string shownDigits;
    std::set<int> others;
    for (int code = 2; code <= 47; ++code) {
      const std::string shown = kb.KeyCode(kb.Btn(code));
      const int stands = std::stoi(shown);
      ASSERT_GE(stands, 2);
      ASSERT_LE(stands, 47);
      ++seen[code][stands];
      const std::string caption = kb.Btn(code).Caption();
      if (code <= 11) {
        ASSERT_EQ(stands <= 11, true) << "digit key " << code << " stands for " << stands;
        ASSERT_EQ(caption.size(), 1u);
        ASSERT_NE(digits.find(caption[0]), std::string::npos) << caption;
        shownDigits += caption;
      } else {
        ASSERT_GE(stands, 12) << "key " << code << " stands for digit code " << stands;
        others.insert(stands);
      }
    }
    std::sort(shownDigits.begin(), shownDigits.end());
    ASSERT_EQ(shownDigits, digits);  // every digit once
    ASSERT_EQ(others.size(), 36u);   // every other key once
    // The backquote and the special keys never move.
    ASSERT_EQ(kb.KeyCode(kb.Btn(1)), "1");
    ASSERT_EQ(kb.Btn(1).Caption(), "`");
    for (int code = 48; code <= 53; ++code) ASSERT_EQ(kb.KeyCode(kb.Btn(code)), std::to_string(code));
  }
  // An even spread puts each code on each button openings / n times: 300 for the
  // digits (standard deviation about 16), 83 for the others (about 9). The bounds lie
  // six or more deviations out, so a sound shuffle does not fail them, while a layout
  // that favours places (or never moves) does.
  for (int button = 2; button <= 11; ++button) {
    for (int code = 2; code <= 11; ++code) {
      EXPECT_GE(seen[button][code], 200) << button << " " << code;
      EXPECT_LE(seen[button][code], 400) << button << " " << code;
    }
  }
  for (int button = 12; button <= 47; ++button) {
    for (int code = 12; code <= 47; ++code) {
      EXPECT_GE(seen[button][code], 30) << button << " " << code;
      EXPECT_LE(seen[button][code], 150) << button << " " << code;
    }
  }
}

TEST_F(OnScreenKeyboard, ClosesOnEscEnterAndLosingActivationAndFreesItself) {
  struct Case {
    const char* Name;
    int Action;  // 0 Esc button, 1 Enter button, 2 physical Esc, 3 physical Enter, 4 deactivation
    int OkClicks;
  };
  for (const Case& c : {Case{"Esc button", 0, 0}, Case{"Enter button", 1, 1}, Case{"Esc key", 2, 0},
                        Case{"Enter key", 3, 0}, Case{"click outside", 4, 0}}) {
    SCOPED_TRACE(c.Name);
    form->okClicks = 0;
    form->txtPass.SetText("");
    TfFormSK& kb = Open();
    ui.Activate(kb);
    ui.Click(KeyShowing(kb, "8"));
    switch (c.Action) {
      case 0:
        ui.Click(kb.Btn_Esc);
        break;
      case 1:
        ui.Click(kb.Btn(53));
        break;
      case 2:
        ui.PressKey(kb, vk::Escape);
        break;
      case 3:
        ui.PressKey(kb, vk::Return);
        break;
      case 4:
        ui.Deactivate(kb);
        break;
    }
    EXPECT_EQ(SoftKeyboard(), nullptr);
    EXPECT_FALSE(kb.Visible());
    ui.ProcessPosted();
    EXPECT_FALSE(KeyboardAlive(&kb));
    // The Enter key reaches the box after the keyboard closed: the default button of
    // the dialog (the login) runs; the password typed so far stays.
    EXPECT_EQ(form->okClicks, c.OkClicks);
    EXPECT_EQ(form->txtPass.Text(), "8");
  }
  // The next opening is a new window.
  TfFormSK& fresh = Open();
  EXPECT_EQ(SoftKeyboard(), &fresh);
  EXPECT_TRUE(fresh.Visible());
}

TEST_F(OnScreenKeyboard, ReopeningRetargetsTheOpenWindow) {
  TfFormSK& kb = Open(false, 10, 10);
  auto other = CreateForm<TPassForm>();
  other->ShowForm();
  other->txtOther.SetFocus();
  ShowSoftKeyboard(*other, true, 40, 50);
  EXPECT_EQ(SoftKeyboard(), &kb);
  EXPECT_EQ(kb.Target(), other.get());
  EXPECT_TRUE(kb.Shuffled());
  EXPECT_EQ(kb.Left(), 40);
  EXPECT_EQ(kb.Top(), 50);
  ui.Click(KeyShowing(kb, "3"));
  EXPECT_EQ(other->txtOther.Text(), "3");
  EXPECT_EQ(form->txtPass.Text(), "");
  // A target that has gone takes no keys and does not bring the keyboard down.
  other.reset();
  ui.Click(KeyShowing(kb, "4"));
  EXPECT_EQ(SoftKeyboard(), &kb);
}

TEST_F(OnScreenKeyboard, PlacesItselfAndFollowsTheDraggedBackground) {
  struct Case {
    int Left, Top;
    TPoint At;
  };
  // The headless screen is 1280 x 1024.
  for (const Case& c :
       {Case{-1, -1, {920, 846}}, Case{100, 200, {100, 200}}, Case{-1, 5, {920, 5}}, Case{7, -1, {7, 846}}}) {
    TfFormSK& kb = Open(true, c.Left, c.Top);
    EXPECT_EQ(PosOf(kb), c.At) << c.Left << " " << c.Top;
    EXPECT_EQ(kb.Width(), 350);
    EXPECT_EQ(kb.Height(), 128);
  }

  TfFormSK& kb = Open(true, 100, 200);
  // The mouse goes down at (10, 10) of the window and moves 30 right, 20 down on the
  // screen: the window follows; the next move is seen from the window's new place.
  ui.MouseDown(kb, TMouseButton::Left, 10, 10);
  EXPECT_TRUE(kb.Dragging());
  ui.MouseMove(kb, 40, 30, ssLeft);
  EXPECT_EQ(PosOf(kb), At(130, 220));
  ui.MouseMove(kb, 15, 10, ssLeft);
  EXPECT_EQ(PosOf(kb), At(135, 220));
  ui.MouseUp(kb, TMouseButton::Left, 15, 10);
  EXPECT_FALSE(kb.Dragging());
  ui.MouseMove(kb, 60, 60);
  EXPECT_EQ(PosOf(kb), At(135, 220));

  // Another button pressed during a drag ends it; a right drag never starts one.
  ui.MouseDown(kb, TMouseButton::Left, 10, 10);
  ui.MouseDown(kb, TMouseButton::Right, 10, 10);
  ui.MouseMove(kb, 50, 50);
  EXPECT_EQ(PosOf(kb), At(135, 220));
  EXPECT_FALSE(kb.Dragging());
}

}  // namespace
}  // namespace vantrel
