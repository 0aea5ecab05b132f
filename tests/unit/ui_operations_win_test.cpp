// One operation at a time per form with real windows: clicks and a key that wait in the
// thread's message queue while a click's handler pumps reach nothing of that form.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TPumpingForm : public TForm {
 public:
  TPumpingForm()
      : TForm("frmPumping"),
        btnRun(Make<TButton>(*this, "btnRun")),
        btnOther(Make<TButton>(*this, "btnOther")),
        txtInput(Make<TEdit>(*this, "txtInput")) {
    SetBounds(100, 100, 300, 200);
    btnRun.SetBounds(10, 10, 80, 25);
    btnOther.SetBounds(100, 10, 80, 25);
    btnOther.SetDefault(true);
    txtInput.SetBounds(10, 50, 170, 21);
    btnRun.OnClick = [this](TComponent&) {
      ++runs;
      if (queue) queue();
      Application().ProcessMessages();
    };
    btnOther.OnClick = [this](TComponent&) { ++others; };
  }
  TButton& btnRun;
  TButton& btnOther;
  TEdit& txtInput;
  std::function<void()> queue;  // what the user does while btnRun's handler runs
  int runs = 0;
  int others = 0;
};

class UiOperationsWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    form = CreateForm<TPumpingForm>();
    form->ShowForm();
  }
  void TearDown() override { form.reset(); }
  HWND Wnd(const TControl& control) const { return backend.WindowOf(control); }

  TWin32Backend backend;
  TWin32Installation installed{backend};
  std::unique_ptr<TPumpingForm> form;
};

TEST_F(UiOperationsWin, QueuedClicksAndKeysReachNothingWhileAClickRuns) {
  HWND run = Wnd(form->btnRun);
  HWND other = Wnd(form->btnOther);
  HWND input = Wnd(form->txtInput);
  ASSERT_NE(run, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(input, nullptr);
  // The second click of a double click, a click on another button, Enter in the edit
  // (the default button): all queued before the handler pumps.
  form->queue = [&] {
    PostMessageW(run, BM_CLICK, 0, 0);
    PostMessageW(other, BM_CLICK, 0, 0);
    SetFocus(input);
    PostMessageW(input, WM_KEYDOWN, VK_RETURN, 1);
  };
  SendMessageW(run, BM_CLICK, 0, 0);
  testwin::Pump(backend);
  EXPECT_EQ(form->runs, 1);
  EXPECT_EQ(form->others, 0);
  EXPECT_FALSE(form->OperationRunning());

  // Once it has ended, the same input reaches the buttons.
  form->queue = nullptr;
  PostMessageW(other, BM_CLICK, 0, 0);
  PostMessageW(run, BM_CLICK, 0, 0);
  EXPECT_TRUE(testwin::PumpUntil(backend, [&] { return form->runs == 2 && form->others == 1; }));
}

}  // namespace
}  // namespace vantrel
