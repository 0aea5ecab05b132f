// The account picker as a real window: a borderless top-most popup with named windows
// for its parts, shown modally over its opener, placed against the real work area of the
// monitor (above an input near the bottom, below one near the top), photographed to
// <build>/screenshots/, chosen from by a real double click and closed by the activation
// of another window.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/png_writer.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/record_set.h"
#include "desktop_lock_win.h"
#include "forms/bank_list.h"
#include "forms/library_state.h"
#include "message_pump_win.h"
#include "protocol/transfer_sink.h"
#include "screen_shot_win.h"
#include "test_support.h"
#include "ui/std_controls.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using testwin::Rgb;
using testwin::TShot;

constexpr unsigned WmInside = WM_USER_BASE + 60;  // runs the test's checks inside the modal loop
constexpr unsigned WmGiveUp = WM_USER_BASE + 61;  // the watchdog: closes a picker left open

class TOwnerForm final : public TForm {
 public:
  TOwnerForm() : TForm("frmOwner"), txtBankNo1(Make<TEdit>(*this, "txtBankNo1")) {
    SetCaption("开户测试");
    SetBorderStyle(TBorderStyle::Dialog);
    txtBankNo1.SetBounds(20, 20, 160, 21);
    txtBankNo1.SetReadOnly(true);
  }
  TEdit& txtBankNo1;
};

// Ends a modal showing that a fault left open, instead of hanging the test.
class TWatchdog {
 public:
  explicit TWatchdog(TForm& form) : form_(form) {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; }))
        form_.Post(WmGiveUp, 0, 0);
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  TForm& form_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

class BankListWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  BankListWin() {
    const auto sample = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    EXPECT_TRUE(sample.has_value());
    if (sample) WriteFileAtomic(BankIniPath(), *sample);
    folder_ = std::string(VANTREL_BUILD_DIR) + "/screenshots";
    CreateDirectoryLevel(folder_);

    TRecordSet& set = state_.Session.SessionDataSet;
    for (const char* f : {"BankID", "BankName", "CustBankAcctNo", "MoneyType", "CompId", "BankType", "Url"})
      set.AddFieldDef(f, TFieldType::String, 600);
    set.CreateDataSet();
    const std::vector<std::vector<std::string>> rows = {
        {"002", "华信银行", "6222020012345678", "0", "8001", "0", ""},
        {"003", "东方商业银行", "6225880011223344", "0", "8001", "0", ""},
        {"999", "华信银行外汇账户", "6222029900001111", "1", "8001", "0", ""}};
    for (const auto& row : rows) {
      set.Append();
      for (int i = 0; i < 7; ++i) set.SetText(i, row[static_cast<std::size_t>(i)]);
      set.Post();
    }

    owner_ = CreateForm<TOwnerForm>();
    owner_->SetMessageHandler(WM_TRANSFER_NOTIFY,
                              [this](const TMessage& m) { notices_.push_back(m.WParam); });
    // The opening handles the pending messages before it shows the picker: a message
    // that arrives then comes again once the picker is shown.
    owner_->SetMessageHandler(WmInside, [this](const TMessage&) {
      TfrmBankList* picker = state_.Forms.BankList;
      if (picker == nullptr) return;
      if (!picker->Modal()) {
        picker->OnShow = [this](TComponent&) { owner_->Post(WmInside, 0, 0); };
        return;
      }
      inside_(*picker);
    });
    owner_->SetMessageHandler(WmGiveUp, [this](const TMessage&) {
      ADD_FAILURE() << "the picker stayed open";
      if (TfrmBankList* picker = state_.Forms.BankList) picker->Close();
    });
  }
  ~BankListWin() override {
    owner_.reset();
    testwin::PumpFor(backend_, 50);
    Application().FreeReleasedForms();
  }

  // The owner placed so that its input's top lies `inputTop` logical pixels below the
  // top of the monitor's work area, shown.
  void ShowOwnerAt(int inputTop) {
    const TRect area = backend_.WorkAreaOf(*owner_);
    const TSize frame = TForm::FrameExtent(TBorderStyle::Dialog);
    const int captionAndBorder = frame.Height - frame.Width / 2;
    owner_->SetBounds(area.Left + 40, area.Top + inputTop - 20 - captionAndBorder, 260, 120);
    owner_->ShowForm();
    ASSERT_TRUE(testwin::PumpUntil(backend_, [&] { return IsWindowVisible(Window(*owner_)) != FALSE; }));
    testwin::PumpFor(backend_, 50);
  }

  // Opens the picker from the input with `inside` run from within its modal loop.
  void Open(const std::function<void(TfrmBankList&)>& inside) {
    inside_ = inside;
    owner_->Post(WmInside, 0, 0);
    const TWatchdog watchdog(*owner_);
    ShowBankList(state_, *owner_, owner_->txtBankNo1, TBankListFilter::Ordinary, false);
  }

  HWND Window(const TControl& c) const { return backend_.WindowOf(c); }
  RECT ScreenRect(const TControl& c) const {
    RECT r{};
    GetWindowRect(Window(c), &r);
    return r;
  }
  static RECT MonitorWorkArea(HWND wnd) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
  }
  int Dpi(const TControl& c) const { return backend_.ScaleOf(c).Dpi; }

  // Checks shared by every opening: the window, its parts, its place in the work area.
  void CheckWindow(TfrmBankList& picker) {
    HWND wnd = Window(picker);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_EQ(WindowNameOf(wnd), L"frmBankList");
    const auto style = static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(wnd, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(IsWindowEnabled(Window(*owner_))) << "shown modally over its opener";
    for (const TControl* part :
         {static_cast<const TControl*>(&picker.DBGrid), static_cast<const TControl*>(&picker.btnClose),
          static_cast<const TControl*>(&picker.Panel5)}) {
      HWND partWnd = Window(*part);
      ASSERT_NE(partWnd, nullptr) << part->Name();
      EXPECT_TRUE(IsChild(wnd, partWnd)) << part->Name();
      EXPECT_EQ(WindowNameOf(partWnd), std::wstring(part->Name().begin(), part->Name().end()));
    }
    RECT client{};
    GetClientRect(wnd, &client);
    EXPECT_EQ(client.right, MulDiv(385, Dpi(picker), 96));
    EXPECT_EQ(client.bottom, MulDiv(131, Dpi(picker), 96));
    // Inside the real work area, its left edge on the input's.
    const RECT r = ScreenRect(picker);
    const RECT work = MonitorWorkArea(wnd);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    EXPECT_NEAR(r.left, ScreenRect(owner_->txtBankNo1).left, 1);
  }

  // The picker as the screen shows it, written to <name>.png.
  TShot Photograph(TForm& form, const std::string& name) {
    HWND wnd = Window(form);
    RedrawWindow(wnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testwin::PumpFor(backend_, 100);
    const TShot shot = testwin::CaptureScreen(wnd);
    WriteFileAtomic(folder_ + "/" + name + ".png", e2e::EncodePng(shot.Width, shot.Height, shot.Rgb));
    return shot;
  }

  TempDir home_;
  TPathsScope paths_{home_.Path(), home_.Path()};
  std::string folder_;
  TWin32Backend backend_;
  TWin32Installation installed_{backend_};
  TLibraryState state_;
  std::unique_ptr<TOwnerForm> owner_;
  std::function<void(TfrmBankList&)> inside_;
  std::vector<std::intptr_t> notices_;
};

TEST_F(BankListWin, NearTheBottomItOpensAboveTheInputAndADoubleClickChooses) {
  const TRect area = backend_.WorkAreaOf(*owner_);
  ShowOwnerAt(area.Height() - 60);  // little room below the input, much above it
  const RECT work = MonitorWorkArea(Window(*owner_));
  const TRect logicalWork = backend_.ScaleOf(*owner_).ToLogical(work);
  EXPECT_EQ(area.Left, logicalWork.Left);
  EXPECT_EQ(area.Bottom, logicalWork.Bottom);
  bool checked = false;
  Open([&](TfrmBankList& picker) {
    CheckWindow(picker);
    const RECT r = ScreenRect(picker);
    EXPECT_NEAR(r.bottom, ScreenRect(owner_->txtBankNo1).top, 1) << "above the input";
    const TShot shot = Photograph(picker, "frmBankList");
    // The dark frame all round and the light caption strip.
    EXPECT_EQ(shot.At(0, shot.Height / 2), Rgb(clGray));
    EXPECT_EQ(shot.At(shot.Width - 1, shot.Height / 2), Rgb(clGray));
    EXPECT_EQ(shot.At(shot.Width / 2, shot.Height - 1), Rgb(clGray));
    EXPECT_GT(shot.Count(Rgb(clSilver)), 1000);
    checked = true;
    // A real double click on the second row.
    const auto cell = picker.DBGrid.CellRect(1, 1);
    ASSERT_TRUE(cell.has_value());
    const int dpi = Dpi(picker);
    const LPARAM at = MAKELPARAM(MulDiv(cell->Left + 10, dpi, 96), MulDiv(cell->Top + 5, dpi, 96));
    HWND grid = Window(picker.DBGrid);
    PostMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(grid, WM_LBUTTONUP, 0, at);
    PostMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(grid, WM_LBUTTONUP, 0, at);
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "003");
  EXPECT_EQ(state_.Forms.CurrentBank.CustBankAcctNo, "6225880011223344");
  EXPECT_EQ(notices_, (std::vector<std::intptr_t>{99}));
  EXPECT_EQ(state_.Forms.BankList, nullptr);
  EXPECT_TRUE(IsWindowEnabled(Window(*owner_)));
}

TEST_F(BankListWin, NearTheTopItOpensBelowAndAnotherWindowsActivationClosesIt) {
  ShowOwnerAt(40);
  HWND other = nullptr;
  bool checked = false;
  Open([&](TfrmBankList& picker) {
    CheckWindow(picker);
    EXPECT_NEAR(ScreenRect(picker).top, ScreenRect(owner_->txtBankNo1).bottom + 1, 1) << "below the input";
    checked = true;
    // Another application's window takes the activation: the click outside.
    other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 600, 300, 200, 100, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    SetActiveWindow(other);
  });
  EXPECT_TRUE(checked);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "");
  EXPECT_EQ(state_.Forms.BankList, nullptr);
  if (other != nullptr) DestroyWindow(other);
}

}  // namespace
}  // namespace vantrel
