// The Win32 backend against real windows of this process: what it makes of a form,
// model changes reaching the windows, user input reaching the model through the key
// chain, the modal loop, message boxes, the GDI canvas and fonts.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/wide_text.h"
#include "desktop_lock_win.h"
#include "forms/none_form.h"
#include "message_pump_win.h"
#include "screen_shot_win.h"
#include "ui/form.h"
#include "ui/page_control.h"
#include "ui/painted_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "win32/gdi_canvas.h"
#include "win32/visual_scope.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

std::wstring NameOf(HWND wnd) { return WindowNameOf(wnd); }

// The buffer takes 63 characters and a terminator and starts zeroed, so a failed call gives an
// empty string.
std::wstring ClassOf(HWND wnd) {
  wchar_t buf[64] = {};
  GetClassNameW(wnd, buf, 64);
  return buf;
}

// For a window of this process GetWindowTextW sends WM_GETTEXT, so this reads the contents of
// edits as well as captions. Text past 255 characters is cut, and a null window gives an empty
// string.
std::wstring TextOf(HWND wnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(wnd, buf, 256);
  return buf;
}

class TTestForm : public TForm {
 public:
  // The initialisers run in the order the members are declared, not in the order written here. A
  // parent such as pnlTop, pages or sheetTwo must therefore be declared before the controls made
  // in it, or Make would be handed an unbound reference.
  TTestForm()
      : TForm("frmBackendTest"),
        pnlTop(Make<TPanel>(*this, "pnlTop")),
        lblName(Make<TLabel>(pnlTop, "lblName")),
        txtName(Make<TEdit>(pnlTop, "txtName")),
        txtAmount(Make<TEdit>(*this, "txtAmount")),
        chkAuto(Make<TCheckBox>(*this, "chkAuto")),
        cboBank(Make<TComboBox>(*this, "cboBank")),
        pages(Make<TPageControl>(*this, "pcPages")),
        sheetOne(Make<TTabSheet>(pages, "tsOne")),
        sheetTwo(Make<TTabSheet>(pages, "tsTwo")),
        txtOnTwo(Make<TEdit>(sheetTwo, "txtOnTwo")),
        dtpDate(Make<TDatePicker>(*this, "dtpDate")),
        seCount(Make<TSpinEdit>(*this, "seCount")),
        reLog(Make<TRichEdit>(*this, "reLog")),
        ipHost(Make<TIpAddressBox>(*this, "ipHost")),
        pbMoney(Make<TPaintedControl>(*this, "pbMoney")),
        btnOk(Make<TButton>(*this, "btnOk")),
        btnCancel(Make<TButton>(*this, "btnCancel")) {
    SetCaption("后端测试");
    // The tests compute expected window positions and sizes from these numbers, so a changed bound
    // must be changed there too: the form's 520 by 420 and the 8, 48 and 120 of txtAmount are
    // checked.
    SetBounds(40, 40, 520, 420);
    SetBorderStyle(TBorderStyle::Dialog);
    pnlTop.SetBounds(0, 0, 500, 40);
    lblName.SetCaption("交易商号：");
    lblName.SetBounds(8, 12, 70, 14);
    txtName.SetBounds(90, 8, 150, 21);
    txtAmount.SetBounds(8, 48, 120, 21);
    txtAmount.SetNumeric(TNumericKind::Float);
    chkAuto.SetCaption("自动选择");
    chkAuto.SetBounds(140, 48, 100, 17);
    cboBank.SetBounds(250, 48, 150, 21);
    pages.SetBounds(8, 80, 300, 120);
    sheetOne.SetCaption("第一页");
    sheetTwo.SetCaption("第二页");
    txtOnTwo.SetBounds(4, 4, 100, 21);
    dtpDate.SetBounds(320, 80, 120, 21);
    seCount.SetBounds(320, 110, 80, 21);
    reLog.SetBounds(8, 210, 300, 80);
    ipHost.SetBounds(320, 140, 130, 21);
    pbMoney.SetBounds(320, 170, 100, 30);
    btnOk.SetCaption("确  定");
    btnOk.SetBounds(300, 340, 75, 25);
    // The key chain test presses Enter in txtName and expects this button to be clicked.
    btnOk.SetDefault(true);
    btnCancel.SetCaption("返  回");
    btnCancel.SetBounds(390, 340, 75, 25);
    // The modal loop test relies on both settings: Esc must find this button, and its modal result
    // must be what ShowModal returns.
    btnCancel.SetCancel(true);
    btnCancel.SetModalResult(mrCancel);
  }

  // Keep parents above their children here, because this order is the order of construction.
  TPanel& pnlTop;
  TLabel& lblName;
  TEdit& txtName;
  TEdit& txtAmount;
  TCheckBox& chkAuto;
  TComboBox& cboBank;
  TPageControl& pages;
  TTabSheet& sheetOne;
  TTabSheet& sheetTwo;
  TEdit& txtOnTwo;
  TDatePicker& dtpDate;
  TSpinEdit& seCount;
  TRichEdit& reLog;
  TIpAddressBox& ipHost;
  TPaintedControl& pbMoney;
  TButton& btnOk;
  TButton& btnCancel;
};

class Win32BackendTest : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  // The form is made but not shown, so that a test can set its owner and its OnShow handler before
  // calling ShowForm or ShowModal.
  void SetUp() override { form = CreateForm<TTestForm>(); }
  // The form goes while the backend and its installation still exist. Both are fixture members and
  // outlive TearDown.
  void TearDown() override { form.reset(); }

  HWND Wnd(const TControl& control) const { return backend.WindowOf(control); }

  bool PumpUntil(const std::function<bool()>& condition) { return testwin::PumpUntil(backend, condition); }
  void Pump() { testwin::Pump(backend); }
  // SetFocus delivers its focus messages at once; the pump afterwards lets anything they posted be
  // handled before the test looks at the model.
  void Focus(const TControl& control) {
    SetFocus(Wnd(control));
    Pump();
  }

  TWin32Backend backend;
  // Declared after the backend it refers to, so it is destroyed before the backend.
  TWin32Installation installed{backend};
  std::unique_ptr<TTestForm> form;
};

TEST_F(Win32BackendTest, EveryControlGetsANamedNativeWindowInItsParent) {
  form->ShowForm();
  struct Case {
    const TControl* Control;
    const wchar_t* Class;
  };
  // The expected class is that of the window the backend returns for the control. For the spin
  // edit that is a plain Edit, so its number can be read as window text.
  const Case cases[] = {
      {&form->pnlTop, win32_names::ContainerClass},
      {&form->lblName, win32_names::LabelClass},
      {&form->txtName, L"Edit"},
      {&form->chkAuto, L"Button"},
      {&form->cboBank, L"ComboBox"},
      {&form->pages, WC_TABCONTROLW},
      {&form->sheetTwo, win32_names::ContainerClass},
      {&form->txtOnTwo, L"Edit"},
      {&form->dtpDate, DATETIMEPICK_CLASSW},
      {&form->seCount, L"Edit"},
      {&form->ipHost, WC_IPADDRESSW},
      {&form->pbMoney, win32_names::PaintedClass},
      {&form->btnOk, L"Button"},
  };
  HWND formWnd = Wnd(*form);
  ASSERT_NE(formWnd, nullptr);
  EXPECT_EQ(NameOf(formWnd), L"frmBackendTest");
  EXPECT_EQ(TextOf(formWnd), L"后端测试");
  EXPECT_EQ(reinterpret_cast<HWND>(form->Handle()), formWnd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Control->Name());
    HWND wnd = Wnd(*c.Control);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(NameOf(wnd), WidenUtf8(c.Control->Name()));
    // Window class names are matched without regard to case, so the spelling under which a class
    // was registered does not matter.
    EXPECT_EQ(_wcsicmp(ClassOf(wnd).c_str(), c.Class), 0) << ClassOf(wnd).c_str();
    // GA_PARENT gives the true parent and never an owner. For txtOnTwo that must be the window of
    // sheetTwo, not the tab control or the form.
    EXPECT_EQ(GetAncestor(wnd, GA_PARENT), Wnd(*c.Control->Parent()));
  }
  EXPECT_EQ(TextOf(Wnd(form->btnOk)), L"确  定");
  EXPECT_EQ(TextOf(Wnd(form->lblName)), L"交易商号：");
  // Only the active sheet shows.
  EXPECT_TRUE(IsWindowVisible(Wnd(form->sheetOne)));
  EXPECT_FALSE(IsWindowVisible(Wnd(form->sheetTwo)));
  // Bounds are the model's, scaled to the window's DPI.
  const TDpiScale scale = backend.ScaleOf(*form);
  RECT r{};
  GetWindowRect(Wnd(form->txtAmount), &r);
  // A RECT is two points, hence the count of 2. This turns screen coordinates into the form's
  // client coordinates, the space in which the model's 8 and 48 are given.
  MapWindowPoints(nullptr, formWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, scale.ToDevice(8));
  EXPECT_EQ(r.top, scale.ToDevice(48));
  EXPECT_EQ(r.right - r.left, scale.ToDevice(120));
  // The form's bounds are compared with its outer window rectangle, so 520 by 420 includes the
  // caption and the borders.
  GetWindowRect(formWnd, &r);
  EXPECT_EQ(r.right - r.left, scale.ToDevice(520));
  EXPECT_EQ(r.bottom - r.top, scale.ToDevice(420));
}

TEST(Win32EditButtonTest, TheSideButtonOfAnEditIsPaintedOverTheEdit) {
  testwin::TDesktopLock desktopLock;
  // As in an opening call: the common controls of the library's manifest.
  const TVisualScope visuals;
  TWin32Backend backend;
  TWin32Installation installed(backend);
  auto form = CreateForm<TTestForm>();
  form->txtName.SetReadOnly(true);
  form->txtName.SetButtonVisible(true);
  form->txtOnTwo.SetReadOnly(true);
  form->txtOnTwo.SetButtonVisible(true);
  form->ShowForm();
  // Moved to another parent once the window exists: the button goes along.
  form->txtName.SetParent(&form->sheetOne);
  // Converted to the pixel form that the screenshot counts, so that the two can be compared
  // directly.
  const std::uint32_t face = testwin::Rgb(static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
  // txtName now sits on the first sheet and txtOnTwo on the second. Each edit's sheet is made
  // active before the capture, because a control on an inactive sheet is not visible.
  for (auto [edit, sheet] :
       {std::pair{&form->txtName, &form->sheetOne}, std::pair{&form->txtOnTwo, &form->sheetTwo}}) {
    SCOPED_TRACE(edit->Name());
    form->pages.SetActivePage(sheet);
    edit->SetText("6222020012345678");
    testwin::Pump(backend);
    HWND wnd = backend.WindowOf(*edit);
    // The side button is looked for as a child window of the edit itself, not as a sibling beside
    // it.
    HWND button = FindWindowExW(wnd, nullptr, L"Button", nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(IsWindowVisible(button));
    // The whole form repainted, as a screenshot of it does.
    RedrawWindow(backend.WindowOf(*form), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testwin::Pump(backend);
    // The button's face has the 3-D face colour, which the edit's own background has not.
    const testwin::TShot shot = testwin::CaptureScreen(button);
    // A third is enough, since the border and the glyph take the other pixels. A button of 17 by
    // 17 has 289 pixels and needs more than 96 in the face colour.
    EXPECT_GT(shot.Count(face), shot.Width * shot.Height / 3) << "the edit painted over its button";
  }
}

TEST_F(Win32BackendTest, ModelChangesReachTheWindows) {
  form->ShowForm();
  form->txtName.SetText("改过的文字");
  EXPECT_EQ(TextOf(Wnd(form->txtName)), L"改过的文字");
  form->chkAuto.SetChecked(true);
  EXPECT_EQ(SendMessageW(Wnd(form->chkAuto), BM_GETCHECK, 0, 0), BST_CHECKED);
  form->cboBank.SetItems({"工商银行", "建设银行", "中国银行"});
  // Indexes count from zero, so 2 selects the last of the three items.
  form->cboBank.SetItemIndex(2);
  EXPECT_EQ(SendMessageW(Wnd(form->cboBank), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(Wnd(form->cboBank), CB_GETCURSEL, 0, 0), 2);
  form->btnOk.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Wnd(form->btnOk)));
  form->lblName.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(Wnd(form->lblName)));
  form->pages.SetActivePageIndex(1);
  EXPECT_EQ(SendMessageW(Wnd(form->pages), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(IsWindowVisible(Wnd(form->sheetTwo)));
  EXPECT_FALSE(IsWindowVisible(Wnd(form->sheetOne)));
  form->seCount.SetValue(42);
  EXPECT_EQ(TextOf(Wnd(form->seCount)), L"42");
  form->ipHost.SetFields({127, 0, 0, 1});
  DWORD address = 0;
  SendMessageW(Wnd(form->ipHost), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  EXPECT_EQ(address, static_cast<DWORD>(MAKEIPADDRESS(127, 0, 0, 1)));
  // The native edit is made anew for this change, so its text and its name must be carried over to
  // the new window; the last two checks look at that.
  form->txtName.SetPasswordChar(U'*');
  EXPECT_EQ(SendMessageW(Wnd(form->txtName), EM_GETPASSWORDCHAR, 0, 0), L'*');
  EXPECT_EQ(TextOf(Wnd(form->txtName)), L"改过的文字");
  EXPECT_EQ(NameOf(Wnd(form->txtName)), L"txtName");  // also after the edit was made again
}

TEST_F(Win32BackendTest, UserInputReachesTheModel) {
  form->ShowForm();
  int changes = 0;
  form->txtName.OnChange = [&](TComponent&) { ++changes; };
  Focus(form->txtName);
  EXPECT_EQ(form->ActiveControl(), &form->txtName);
  // The characters are posted, so they pass through the message loop as typed ones do. Each of the
  // three is a single UTF-16 unit and so one WM_CHAR, which is why three changes are expected.
  for (wchar_t c : std::wstring(L"a8中")) PostMessageW(Wnd(form->txtName), WM_CHAR, c, 1);
  ASSERT_TRUE(PumpUntil([&] { return form->txtName.Text() == "a8中"; })) << form->txtName.Text();
  EXPECT_EQ(changes, 3);

  int clicks = 0;
  form->chkAuto.OnClick = [&](TComponent&) { ++clicks; };
  // BM_CLICK is sent, so the click is over when the call returns and no pumping is needed. Model,
  // native check mark and a single OnClick must then agree.
  SendMessageW(Wnd(form->chkAuto), BM_CLICK, 0, 0);
  EXPECT_TRUE(form->chkAuto.Checked());
  EXPECT_EQ(SendMessageW(Wnd(form->chkAuto), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(clicks, 1);

  form->cboBank.SetItems({"工商银行", "建设银行"});
  int selections = 0;
  form->cboBank.OnChange = [&](TComponent&) { ++selections; };
  Focus(form->cboBank);
  // Nothing has been selected yet, so the first Down is expected to land on item 0 and to report
  // one change.
  PostMessageW(Wnd(form->cboBank), WM_KEYDOWN, VK_DOWN, 1);
  ASSERT_TRUE(PumpUntil([&] { return form->cboBank.ItemIndex() == 0; }));
  EXPECT_EQ(selections, 1);

  int pageChanges = 0;
  form->pages.OnChange = [&](TComponent&) { ++pageChanges; };
  // The tab's rectangle is asked for because its place depends on font and DPI. It comes in client
  // coordinates of the tab control, which is also what mouse messages carry, so its centre can be
  // posted as it is.
  RECT tab{};
  SendMessageW(Wnd(form->pages), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  PostMessageW(Wnd(form->pages), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(Wnd(form->pages), WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(PumpUntil([&] { return form->pages.ActivePageIndex() == 1; }));
  EXPECT_EQ(pageChanges, 1);
  EXPECT_TRUE(IsWindowVisible(Wnd(form->sheetTwo)));
}

TEST_F(Win32BackendTest, KeysGoThroughTheModelsKeyChain) {
  form->ShowForm();
  // Enter clicks the default button; Tab moves on in tab order.
  int okClicks = 0;
  form->btnOk.OnClick = [&](TComponent&) { ++okClicks; };
  Focus(form->txtName);
  // The key goes to the edit's window, not to the button's. Only the handling of keys in the model
  // can turn it into a click on btnOk.
  PostMessageW(Wnd(form->txtName), WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(PumpUntil([&] { return okClicks == 1; }));
  EXPECT_EQ(form->txtName.Text(), "");  // the Enter went to the button, not into the edit
  PostMessageW(Wnd(form->txtName), WM_KEYDOWN, VK_TAB, 1);
  ASSERT_TRUE(PumpUntil([&] { return form->ActiveControl() == &form->txtAmount; }));
  EXPECT_EQ(GetFocus(), Wnd(form->txtAmount));

  // The form sees characters first and may change them.
  form->SetKeyPreview(true);
  form->OnKeyPress = [](TComponent&, char32_t& ch) {
    if (ch == U'x') ch = U'9';
  };
  // A numeric edit keeps digits and one point only.
  for (wchar_t c : std::wstring(L"1a2.5.x")) PostMessageW(Wnd(form->txtAmount), WM_CHAR, c, 1);
  // The seven characters end as 12.59: 1 stays, a is dropped, 2, the point and 5 stay, the second
  // point is dropped, and x becomes 9. The 9 shows that the form's handler runs before the numeric
  // filter, which would have dropped an x.
  ASSERT_TRUE(PumpUntil([&] { return form->txtAmount.Text() == "12.59"; })) << form->txtAmount.Text();
  EXPECT_EQ(TextOf(Wnd(form->txtAmount)), L"12.59");

  // A key the control's handler consumes never reaches the native edit.
  struct Case {
    bool Consume;
    const char* Left;
  };
  for (const Case c : {Case{true, "abc"}, Case{false, "bc"}}) {
    SCOPED_TRACE(c.Consume);
    form->txtName.SetText("abc");
    // With the caret before the a, an unhandled Delete removes that letter and leaves bc, while a
    // consumed one leaves abc.
    form->txtName.SetSelection(0, 0);
    form->txtName.OnKeyDown = [&](TComponent&, TKeyCode& key, TShiftState) {
      // Setting the key to 0 is how a handler consumes it. The parameter is a reference, so the
      // caller sees the change.
      if (c.Consume && key == vk::Delete) key = 0;
    };
    Focus(form->txtName);
    // A message sent within the same thread goes straight to the window procedure and skips the
    // message loop, so the handler has to be reached from there too.
    SendMessageW(Wnd(form->txtName), WM_KEYDOWN, VK_DELETE, 1);
    Pump();
    EXPECT_EQ(form->txtName.Text(), c.Left);
  }
}

// Ends a modal showing that would otherwise never end (mrAbort), so that a fault fails
// the test instead of hanging it.
class TModalWatchdog {
 public:
  // WM_USER + 78. It must differ from WmDone, which is WM_USER + 77, because both are handled by
  // the same form.
  static constexpr unsigned WmGiveUp = 0x0400 + 78;
  explicit TModalWatchdog(TForm& form) : form_(form) {
    // The handler captures the form and not the watchdog, so it refers to nothing that ends with
    // the watchdog. The modal result is set from this handler when the form gets the message, not
    // by the waiting thread.
    form.SetMessageHandler(WmGiveUp, [&form](const TMessage&) { form.SetModalResult(mrAbort); });
    // Started in the constructor body, when the mutex, the condition and the flag it uses are
    // already constructed.
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      // With a predicate, wait_for returns false only when the 20 seconds have passed and
      // finished_ is still unset. A spurious wake-up does not post, nor does a showing that ended
      // before the wait began.
      if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; }))
        form_.Post(WmGiveUp, 0, 0);
    });
  }
  ~TModalWatchdog() {
    {
      // The flag is set under the mutex so that the thread cannot miss it between its check and
      // its wait. The lock is dropped before the notification, since the thread needs the mutex to
      // wake.
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    // Joined before the members go, because the thread uses them and destroying a joinable
    // std::thread ends the program.
    thread_.join();
  }

 private:
  TForm& form_;
  std::mutex mutex_;
  std::condition_variable done_;
  // Guarded by mutex_.
  bool finished_ = false;
  std::thread thread_;
};

TEST_F(Win32BackendTest, ModalLoopDisablesTheOwnerAndEndsWithTheModalResult) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  form->SetOwnerWindow(reinterpret_cast<std::uintptr_t>(owner));
  // Both flags start at the value that fails the checks below, so a cancel button that is never
  // clicked fails the test too.
  bool ownerEnabledInside = true;
  bool ownerOfForm = false;
  form->btnCancel.OnClick = [&](TComponent&) {
    // Read inside the click handler, the one moment at which the modal loop is known to be
    // running.
    ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
    ownerOfForm = GetWindow(Wnd(*form), GW_OWNER) == owner;
  };
  // Esc, as typed once the form runs, clicks the cancel button.
  form->OnShow = [&](TComponent&) { PostMessageW(Wnd(form->txtName), WM_KEYDOWN, VK_ESCAPE, 1); };
  {
    const TModalWatchdog watchdog(*form);
    // The mrCancel is the modal result given to btnCancel in the form's constructor. If the
    // watchdog had to step in, the result would be mrAbort instead.
    EXPECT_EQ(form->ShowModal(), mrCancel);
  }
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(ownerOfForm);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindowVisible(Wnd(*form)));

  // A message posted from another thread reaches the form inside its modal loop.
  constexpr unsigned WmDone = 0x0400 + 77;
  // The modal result travels in WParam, so the mrOk checked below proves that the message's
  // parameter arrived and not just the message.
  form->SetMessageHandler(WmDone,
                          [&](const TMessage& m) { form->SetModalResult(static_cast<int>(m.WParam)); });
  std::thread poster;
  // This replaces the handler that posted Esc, so the second showing can end only through the
  // posted message or the watchdog. The thread starts in OnShow, hence not before the showing has
  // begun, and is kept outside the handler to be joined later.
  form->OnShow = [&](TComponent&) { poster = std::thread([&] { form->Post(WmDone, mrOk, 0); }); };
  {
    const TModalWatchdog watchdog(*form);
    EXPECT_EQ(form->ShowModal(), mrOk);
  }
  poster.join();
  DestroyWindow(owner);
}

// Presses `button` on the first message box of this process that shows up; reads its
// text, its buttons and its icon first.
void AnswerBox(int button, std::wstring& text, int& buttons, HICON& icon) {
  // Up to 500 tries with 10 ms between them, about five seconds. If no box turns up, the outputs
  // keep the values the caller gave them.
  for (int round = 0; round < 500; ++round) {
    // This is the system's dialog class, and the search covers the windows of other processes as
    // well. The process check below keeps it from pressing a button in a foreign box with the same
    // title.
    HWND box = FindWindowW(L"#32770", L"系统提示");
    DWORD pid = 0;
    if (box) GetWindowThreadProcessId(box, &pid);
    if (box && pid == GetCurrentProcessId() && IsWindowVisible(box)) {
      text = TextOf(GetDlgItem(box, 0xFFFF));
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // Hidden buttons are not counted, so the number is what a user would see.
        if (_wcsicmp(ClassOf(c).c_str(), L"Button") == 0 && IsWindowVisible(c)) ++buttons;
        // The style's type is a number in the low bits, not a set of flags, so it is masked out
        // and compared as a whole. This tells the icon's static control from the one holding the
        // text.
        if (_wcsicmp(ClassOf(c).c_str(), L"Static") == 0 &&
            (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
          icon = reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0));
      }
      // A WM_COMMAND with the button's identifier is what a click on it sends. It is posted, so
      // this thread does not wait for the box, which closes in its own thread.
      PostMessageW(box, WM_COMMAND, button, 0);
      return;
    }
    Sleep(10);
  }
}

TEST(Win32ServicesTest, MessageBoxOfTheBaseFormShowsTheQuestionIconForYesAndNoAndReturnsTheButton) {
  testwin::TDesktopLock desktopLock;
  TWin32Backend backend;
  TWin32Installation installed(backend);
  auto dialog = TfrmNoneForm::Create(0, true);
  struct Case {
    int Flags;
    int Press;
    int Buttons;
    const wchar_t* Icon;
  };
  // Flags 4 must give two buttons and the question icon, with either answer coming back; flags 0
  // must give a single OK button and the information icon.
  for (const Case c :
       {Case{4, IDYES, 2, IDI_QUESTION}, Case{4, IDNO, 2, IDI_QUESTION}, Case{0, IDOK, 1, IDI_INFORMATION}}) {
    SCOPED_TRACE(c.Press);
    std::wstring text;
    int buttons = 0;
    HICON icon = nullptr;
    // The thread starts first because ShowMessageBox blocks until the box is answered. std::thread
    // copies its arguments, so std::ref is needed for the results to reach these variables.
    std::thread answer(AnswerBox, c.Press, std::ref(text), std::ref(buttons), std::ref(icon));
    const int pressed = dialog->ShowMessageBox("确认划转吗？", c.Flags, "系统提示");
    // The results are read only after the join, which makes the other thread's writes visible
    // here.
    answer.join();
    EXPECT_EQ(pressed, c.Press);
    EXPECT_EQ(text, L"确认划转吗？");
    EXPECT_EQ(buttons, c.Buttons);
    // Handles can be compared because LoadIconW returns the same shared handle for a system icon
    // each time. Shared icons are not destroyed by the caller.
    EXPECT_EQ(icon, LoadIconW(nullptr, c.Icon));
  }
}

// Atoms match without regard to case; two names that differ only in case, alive at the
// same time (here in one process, as in two), each read back as given.
TEST(Win32BackendLifeTest, NamesKeepTheirCaseWhileAnotherCaseIsAlive) {
  testwin::TDesktopLock desktopLock;
  HWND first = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND second = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(first && second);
  NameWindow(first, "ChkAuto");
  NameWindow(second, "chkAuto");
  EXPECT_EQ(WindowNameOf(first), L"ChkAuto");
  EXPECT_EQ(WindowNameOf(second), L"chkAuto");
  // The round trip needs no window. It covers a mixed-case name, one outside ASCII, a single
  // letter, the empty name and one with a control character; the hex escape ends before the y,
  // which is no hex digit.
  for (const std::wstring name : {L"txtPass", L"服务器IP", L"A", L"", L"x\x1Fy"})
    EXPECT_EQ(WindowNameFromAtomText(WindowNameAtomText(name)), name);
  // Global atoms do not go away with a window, so the names are given back before the windows are
  // destroyed.
  UnnameWindow(first);
  UnnameWindow(second);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(Win32BackendLifeTest, NamesAreReleasedWithTheWindows) {
  testwin::TDesktopLock desktopLock;
  TWin32Backend backend;
  TWin32Installation installed(backend);
  {
    // The global atom table is shared with other programs, so the names are unusual ones that
    // nothing else is likely to have registered.
    auto form = CreateForm<TForm>("frmAtomCheckQ7");
    form->Make<TEdit>(*form, "txtAtomCheckQ7");
    form->ShowForm();
    // Without this check the zeros expected after the block would also hold if no atom had ever
    // been made.
    EXPECT_NE(GlobalFindAtomW(WindowNameAtomText(L"txtAtomCheckQ7").c_str()), 0);
  }
  // The form was freed at the end of the block, so both its own atom and that of its edit must be
  // gone.
  EXPECT_EQ(GlobalFindAtomW(WindowNameAtomText(L"txtAtomCheckQ7").c_str()), 0);
  EXPECT_EQ(GlobalFindAtomW(WindowNameAtomText(L"frmAtomCheckQ7").c_str()), 0);
}

// --- the GDI canvas and fonts ------------------------------------------------------------------

class GdiCanvasTest : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 64;
    // A negative height makes the bitmap top-down, with row 0 at the top as in the device context.
    bi.bmiHeader.biHeight = -64;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The previous bitmap is kept because it has to be selected back before this one can be
    // deleted.
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, 64, 64};
    // White is the known background: a pixel that is still white was not drawn on.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    // A bitmap cannot be deleted while it is selected into a device context, so the order is
    // deselect, delete the bitmap, delete the context.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  // Kept in the fixture because the canvases take it from outside and one test uses it for two
  // canvases at different DPI.
  TFontCache fonts;
};

TEST_F(GdiCanvasTest, LogicalCoordinatesAreScaledToTheDpi) {
  {
    // 192 DPI is twice 96, so each logical pixel covers a block of 2 by 2. The canvas ends with
    // its block, before the pixels are read.
    TGdiCanvas canvas(dc, TDpiScale{192}, fonts);
    canvas.Brush.Color = clRed;
    canvas.FillRect({2, 2, 6, 6});    // device 4 .. 11
    canvas.SetPixel(20, 20, clBlue);  // device 40 .. 41
  }
  EXPECT_EQ(At(4, 4), RGB(255, 0, 0));
  EXPECT_EQ(At(11, 11), RGB(255, 0, 0));
  // The right and bottom edges are not part of the rectangle: logical 6 becomes device 12, the
  // first pixel left white.
  EXPECT_EQ(At(12, 12), RGB(255, 255, 255));
  EXPECT_EQ(At(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(At(41, 41), RGB(0, 0, 255));
  EXPECT_EQ(At(42, 42), RGB(255, 255, 255));
}

TEST_F(GdiCanvasTest, SystemColoursResolveAndClearBrushesFillNothing) {
  {
    TGdiCanvas canvas(dc, TDpiScale{96}, fonts);
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({0, 0, 10, 10});
    canvas.Brush.Style = TBrushStyle::Clear;
    // The colour is set after the clear style on purpose: a new colour must not make the brush
    // solid again.
    canvas.Brush.Color = clRed;
    canvas.FillRect({20, 20, 30, 30});
  }
  EXPECT_EQ(At(5, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(At(25, 25), RGB(255, 255, 255));
}

TEST_F(GdiCanvasTest, TextExtentIsInLogicalPixelsAtAnyDpi) {
  TFont font;
  font.Name = "宋体";
  font.Height = -12;
  TSize at96, at192;
  {
    TGdiCanvas canvas(dc, TDpiScale{96}, fonts);
    canvas.Font = font;
    at96 = canvas.TextExtent("资金划转 1234");
  }
  {
    TGdiCanvas canvas(dc, TDpiScale{192}, fonts);
    canvas.Font = font;
    at192 = canvas.TextExtent("资金划转 1234");
  }
  // Rules out a measurement of zero, with which the comparisons below would hold for no good
  // reason.
  EXPECT_GT(at96.Width, 40);
  // The text is measured with a font twice as large and scaled back, so rounding of glyph widths
  // may leave a few pixels of difference. An unscaled result would be about double and fail.
  EXPECT_NEAR(at192.Width, at96.Width, 3);
  EXPECT_NEAR(at192.Height, at96.Height, 2);
}

TEST(GdiFontTest, MissingFacesFallBackToAnInstalledOne) {
  const std::wstring fallback = ResolveFaceName("No Such Face Anywhere");
  EXPECT_NE(fallback, L"No Such Face Anywhere");
  LOGFONTW lf{};
  // A negative height asks for the character height, here 12, rather than the cell height.
  lf.lfHeight = -12;
  lf.lfCharSet = DEFAULT_CHARSET;
  // At most 31 characters are copied into the zeroed structure, so the name always keeps its
  // terminator.
  wcsncpy(lf.lfFaceName, fallback.c_str(), LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  wchar_t used[LF_FACESIZE] = {};
  // This gives the face GDI really selected. Had the fallback not been installed, GDI would have
  // substituted another face and the names would differ.
  GetTextFaceW(screen, LF_FACESIZE, used);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  EXPECT_EQ(fallback, used);  // installed under that very name
  // A face that is present must come back unchanged, so this check needs Tahoma on the machine.
  EXPECT_EQ(ResolveFaceName("Tahoma"), L"Tahoma");
}

}  // namespace
}  // namespace vantrel
