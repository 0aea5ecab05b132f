// The on-screen keyboard as real windows: a borderless top-most window with one named
// window per key, and mouse clicks on its keys typing into a native edit of the form
// that opened it.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/on_screen_keyboard.h"
#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "ui/application.h"
#include "ui/backend.h"
#include "ui/form.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

// Asks the native window, not the control, so a check sees what Windows really holds. Reads at
// most 255 characters plus the terminator; the zeroed buffer gives an empty string when there is
// no text.
std::wstring TextOf(HWND wnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(wnd, buf, 256);
  return buf;
}

class TLoginLike : public TForm {
 public:
  TLoginLike()
      : TForm("frmLoginLike"), txtPass(Make<TEdit>(*this, "txtPass")), btnOk(Make<TButton>(*this, "btnOk")) {
    SetCaption("键盘测试");
    SetBounds(60, 60, 320, 160);
    SetBorderStyle(TBorderStyle::Dialog);
    txtPass.SetBounds(10, 10, 200, 21);
    btnOk.SetBounds(10, 50, 75, 25);
    // Makes Enter in the edit run OnClick, which only counts; the Enter test reads that count to
    // see that the key reached the form.
    btnOk.SetDefault(true);
    btnOk.OnClick = [this](TComponent&) { ++okClicks; };
  }
  TEdit& txtPass;
  TButton& btnOk;
  int okClicks = 0;
};

class OnScreenKeyboardWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    form = CreateForm<TLoginLike>();
    form->ShowForm();
    // ShowSoftKeyboard is handed the form, not the edit, so the edit gets the focus before a test
    // opens the keyboard.
    SetFocus(backend.WindowOf(form->txtPass));
    Pump();
  }
  void TearDown() override {
    // Null when the test itself has already closed the keyboard. One left open is closed, and its
    // messages pumped, before the form it was opened for is destroyed.
    if (SoftKeyboard() != nullptr) SoftKeyboard()->Close();
    Pump();
    Application().FreeReleasedForms();
    form.reset();
  }

  bool PumpUntil(const std::function<bool()>& condition) { return testwin::PumpUntil(backend, condition); }
  void Pump() { testwin::Pump(backend); }

  // A left click in the middle of the key's own window.
  void ClickKey(const TControl& key) {
    HWND wnd = backend.WindowOf(key);
    ASSERT_NE(wnd, nullptr) << key.Name();
    RECT r{};
    GetClientRect(wnd, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    // Posted, not sent: ClickKey returns before the click is handled, so the caller has to pump
    // before looking at a result. The point is in the key window's own client coordinates.
    PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(wnd, WM_LBUTTONUP, 0, at);
  }

  // Compares the captions as they stand now, so a shifted character such as "%" is found only
  // while the keyboard shows its shifted face. Only codes 1 to 47 are searched; null when no key
  // matches.
  TSoftKeyButton* KeyShowing(const TfFormSK& kb, const std::string& caption) {
    for (int code = 1; code <= 47; ++code) {
      if (kb.Btn(code).Caption() == caption) return &kb.Btn(code);
    }
    return nullptr;
  }

  TWin32Backend backend;
  // Declared after the backend it refers to, so it is destroyed first.
  TWin32Installation installed{backend};
  std::unique_ptr<TLoginLike> form;
};

TEST_F(OnScreenKeyboardWin, RealisesAsATopMostBorderlessWindowWithNamedKeys) {
  ShowSoftKeyboard(*form, true, 80, 90);
  TfFormSK* kb = SoftKeyboard();
  ASSERT_NE(kb, nullptr);
  Pump();
  HWND wnd = backend.WindowOf(*kb);
  ASSERT_NE(wnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(wnd));
  const auto style = static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(wnd, GWL_EXSTYLE));
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so this also rules out a plain border.
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  RECT client{};
  GetClientRect(wnd, &client);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // The design size is given at 96 dpi and scales with the screen: 350 x 128 there, 525 x 192 at
  // 144 dpi. With no frame, the client area is the whole window.
  EXPECT_EQ(client.right, MulDiv(350, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(128, dpi, 96));
  for (const char* name : {"Btn_1", "Btn_27", "Btn_48", "Btn_53", "Btn_Caps", "Btn_Shift", "Btn_Esc"}) {
    SCOPED_TRACE(name);
    auto* key = kb->Find<TControl>(name);
    ASSERT_NE(key, nullptr);
    HWND keyWnd = backend.WindowOf(*key);
    ASSERT_NE(keyWnd, nullptr);
    // Each key has to be a direct child of the keyboard window, with no panel in between.
    EXPECT_EQ(GetParent(keyWnd), wnd);
    EXPECT_TRUE(IsWindowVisible(keyWnd));
  }
}

TEST_F(OnScreenKeyboardWin, ClicksTypeIntoTheNativeEditAndEnterClosesIt) {
  ShowSoftKeyboard(*form, true, 80, 90);
  TfFormSK* kb = SoftKeyboard();
  ASSERT_NE(kb, nullptr);
  Pump();
  HWND edit = backend.WindowOf(form->txtPass);

  struct Case {
    const char* Caption;  // a character key, or "" for the Del key
    const wchar_t* Result;
  };
  // "." and "-" type themselves in a native edit; only the Del key deletes.
  for (const Case& c : {Case{"a", L"a12"}, Case{".", L".12"}, Case{"-", L"-12"}, Case{"", L"2"}}) {
    SCOPED_TRACE(c.Caption);
    form->txtPass.SetText("12");
    // An empty selection at the start: a typed character lands before the digits ("12" becomes
    // "a12"), while Del takes the digit to its right and leaves "2".
    form->txtPass.SetSelection(0, 0);
    Pump();
    // Code 51 lies beyond the codes KeyShowing searches, so the Del key is fetched by number.
    TSoftKeyButton* key = *c.Caption ? KeyShowing(*kb, c.Caption) : &kb->Btn(51);
    ASSERT_NE(key, nullptr);
    ClickKey(*key);
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == c.Result; })) << form->txtPass.Text();
    EXPECT_EQ(TextOf(edit), std::wstring(c.Result));
    // Typing must neither close the keyboard nor replace it by a new one, since kb is used again
    // in the next round.
    EXPECT_EQ(SoftKeyboard(), kb);
  }
  EXPECT_EQ(form->okClicks, 0);

  // Enter: the box gets the key (the dialog's default button runs) and the keyboard goes.
  ClickKey(kb->Btn(53));
  ASSERT_TRUE(PumpUntil([&] { return form->okClicks == 1; }));
  EXPECT_EQ(SoftKeyboard(), nullptr);
  Application().FreeReleasedForms();
  // Still the "2" of the Del case: Enter ran the button and added nothing to the text.
  EXPECT_EQ(TextOf(edit), L"2");
}

TEST_F(OnScreenKeyboardWin, KeyStrokesAreThoseOfTheActiveLayout) {
  // Every character the keyboard types, and Chinese text, which no key of a Western
  // layout types. (The layout Wine takes from Xvfb has no key for "(" and ")".)
  std::wstring chars = L"\b\t\r 中";
  // Adds the 94 printable ASCII characters after the space, 0x21 to 0x7E.
  for (wchar_t ch = 0x21; ch < 0x7F; ++ch) chars += ch;
  int missing = 0;
  for (const wchar_t ch : chars) {
    SCOPED_TRACE(static_cast<int>(ch));
    // The low byte is the virtual key and bit 0 of the high byte means Shift; -1 means that the
    // layout has no key. On a US layout "A" gives 0x0141: key 0x41 with Shift.
    const SHORT expected = VkKeyScanW(ch);
    const std::optional<TKeyStroke> stroke = backend.KeyStrokeOf(ch);
    if (expected == -1) {
      ++missing;
      EXPECT_FALSE(stroke.has_value());
      continue;
    }
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->Key, LOBYTE(expected));
    // Both sides are reduced to bool because the two Shift flags belong to different bit sets.
    // Ctrl and Alt are not compared.
    EXPECT_EQ((stroke->Shift & ssShift) != 0, (HIBYTE(expected) & 1) != 0);
    EXPECT_EQ(stroke->ScanCode, MapVirtualKeyW(LOBYTE(expected), MAPVK_VK_TO_VSC));
    EXPECT_NE(stroke->ScanCode, 0);
  }
  // Proves that the branch for a character without a key ran at least once.
  EXPECT_GE(missing, 1);  // 中 at least
}

// The services of the Win32 backend, with a keyboard layout that has no key for the
// characters in Missing.
class TLayoutWithout final : public IServices {
 public:
  explicit TLayoutWithout(TWin32Backend& backend) : b_(backend) {}
  // Looked up on each call, so a test can change it between clicks; empty means that the active
  // layout answers unaltered.
  std::u32string Missing;
  // The one service that can differ from the backend's; the others below just forward.
  std::optional<TKeyStroke> KeyStrokeOf(char32_t ch) override {
    if (Missing.find(ch) != std::u32string::npos) return std::nullopt;
    return b_.KeyStrokeOf(ch);
  }
  int ShowMessageDialog(TForm* owner, const std::string& text, const std::string& title,
                        unsigned flags) override {
    return b_.ShowMessageDialog(owner, text, title, flags);
  }
  std::optional<TSaveDialogResult> SaveDialog(TForm* owner, const TSaveDialogOptions& options) override {
    return b_.SaveDialog(owner, options);
  }
  std::optional<TFont> FontDialog(TForm* owner, const TFont& initial) override {
    return b_.FontDialog(owner, initial);
  }
  std::optional<TColor> ColorDialog(TForm* owner, TColor initial, bool fullOpen) override {
    return b_.ColorDialog(owner, initial, fullOpen);
  }
  void SetClipboardText(const std::string& text) override { b_.SetClipboardText(text); }
  std::string ClipboardText() override { return b_.ClipboardText(); }
  void OpenUrl(TForm* owner, const std::string& url) override { b_.OpenUrl(owner, url); }
  TRect WorkArea() override { return b_.WorkArea(); }
  TSize ScreenSize() override { return b_.ScreenSize(); }
  TPoint CursorPos() override { return b_.CursorPos(); }
  bool CapsLockOn() override { return b_.CapsLockOn(); }
  void DebugOutput(std::string_view text) override { b_.DebugOutput(text); }

 private:
  TWin32Backend& b_;
};

TEST_F(OnScreenKeyboardWin, NoCharacterComesOutAsAnArrowInsertOrDeleteKey) {
  // "%" and "(" are the codes of Left and Down, "-" and "." those of Insert and Delete.
  TLayoutWithout layout(backend);
  // Puts the earlier platform back on every way out, a failed ASSERT included. It is declared
  // after layout, so the application lets go of layout before layout is destroyed.
  struct TPlatformBack {
    TApplication::TPlatform Previous;
    ~TPlatformBack() { Application().Install(Previous); }
  } back{Application().Install({&backend, &layout})};

  std::vector<std::pair<TKeyCode, TShiftState>> downs;
  // Lets the form see each key-down before the edit does, so downs records what the keyboard
  // sends.
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TComponent&, TKeyCode& key, TShiftState shift) { downs.emplace_back(key, shift); };
  ShowSoftKeyboard(*form, true, 80, 90);
  TfFormSK* kb = SoftKeyboard();
  ASSERT_NE(kb, nullptr);
  Pump();
  HWND edit = backend.WindowOf(form->txtPass);

  struct Case {
    const char* Caption;
    bool Shift;    // the keyboard's Shift, to show the character
    bool Removed;  // taken out of the active layout
  };
  for (const Case& c : {Case{"a", false, false}, Case{"%", true, false}, Case{"(", true, false},
                        Case{".", false, false}, Case{"-", false, false}, Case{"%", true, true},
                        Case{"(", true, true}, Case{".", false, true}, Case{"-", false, true}}) {
    const wchar_t ch = static_cast<wchar_t>(c.Caption[0]);
    layout.Missing = c.Removed ? std::u32string(1, ch) : U"";
    // The active layout may lack the character too; VkKeyScanW then gives -1 as well, and the same
    // expectations apply as for a removed one.
    const SHORT layoutKey = c.Removed ? SHORT(-1) : VkKeyScanW(ch);
    SCOPED_TRACE(std::string(c.Caption) + (layoutKey == -1 ? " without a key" : " with a key"));
    // The Shift state carries over from the case before, so it is clicked only when it differs.
    // This has to come before KeyShowing, which goes by the visible captions.
    if (kb->ShiftOn() != c.Shift) {
      ClickKey(kb->Btn_Shift);
      ASSERT_TRUE(PumpUntil([&] { return kb->ShiftOn() == c.Shift; }));
    }
    // The caret between the digits: Left or Delete would show in the text.
    form->txtPass.SetText("12");
    form->txtPass.SetSelection(1, 0);
    Pump();
    // Drops whatever the Shift click and the setup produced, leaving only the key-downs of the
    // click under test.
    downs.clear();
    TSoftKeyButton* key = KeyShowing(*kb, c.Caption);
    ASSERT_NE(key, nullptr);
    ClickKey(*key);
    const std::wstring expected = std::wstring(L"1") + ch + L"2";
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == expected; })) << form->txtPass.Text();
    // Lets any message still under way arrive, so a stray key after the character would show in
    // the checks below.
    Pump();
    EXPECT_EQ(TextOf(edit), expected);
    EXPECT_EQ(form->ActiveControl(), &form->txtPass);
    if (layoutKey == -1) {
      EXPECT_TRUE(downs.empty());  // the character alone
    } else {
      ASSERT_EQ(downs.size(), 1u);
      // On a US layout "%" is Shift+5, so the key is 0x35 with ssShift, not 0x25, the character's
      // own code and that of Left.
      EXPECT_EQ(downs[0].first, LOBYTE(layoutKey));
      EXPECT_EQ(downs[0].second & ssShift, (HIBYTE(layoutKey) & 1) != 0 ? ssShift : 0u);
    }
    for (const auto& [down, shift] : downs) {
      for (const TKeyCode navigation : {vk::Left, vk::Up, vk::Right, vk::Down, vk::Insert, vk::Delete})
        EXPECT_NE(down, navigation);
    }
  }
}

TEST_F(OnScreenKeyboardWin, FollowsADragOfItsBackgroundAndClosesOnThePhysicalEsc) {
  ShowSoftKeyboard(*form, true, 80, 90);
  TfFormSK* kb = SoftKeyboard();
  ASSERT_NE(kb, nullptr);
  Pump();
  HWND wnd = backend.WindowOf(*kb);
  RECT before{};
  GetWindowRect(wnd, &before);
  // Right of the last key of the fourth row is bare background.
  auto at = [](int x, int y) { return MAKELPARAM(x, y); };
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at(320, 85));
  PostMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, at(340, 100));
  // The left edge serves as the signal that the posted move has been handled.
  ASSERT_TRUE(PumpUntil([&] {
    RECT now{};
    GetWindowRect(wnd, &now);
    return now.left != before.left;
  }));
  // The same client point as the move, although the window has shifted under it; the release must
  // not move the window again.
  PostMessageW(wnd, WM_LBUTTONUP, 0, at(340, 100));
  Pump();
  RECT after{};
  GetWindowRect(wnd, &after);
  EXPECT_EQ(after.left - before.left, 20);
  EXPECT_EQ(after.top - before.top, 15);
  // From the opening position 80, 90, moved by 340 - 320 = 20 and 100 - 85 = 15.
  EXPECT_EQ(kb->Left(), 100);
  EXPECT_EQ(kb->Top(), 105);
  EXPECT_FALSE(kb->Dragging());

  // Goes to the keyboard's own window, not to the edit; the 1 is the repeat count.
  PostMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(PumpUntil([&] { return SoftKeyboard() == nullptr; }));
  // False for a hidden window and for a destroyed one, so it holds whichever way closing is done.
  EXPECT_FALSE(IsWindowVisible(wnd));
}

}  // namespace
}  // namespace vantrel
