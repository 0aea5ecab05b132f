// The verify check against a real host window of this process, on the test's thread or on
// a thread of its own: the question as WM_COPYDATA and the refusal as a real message box,
// read and closed by a watcher thread. A host window that went refuses.

#include "win32/host_verify_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "common/wide_text.h"
#include "desktop_lock_win.h"
#include "forms/host_verify.h"

namespace vantrel {
namespace {

struct Received {
  int Count = 0;
  WPARAM From = 0;
  ULONG_PTR DataWord = 0;
  DWORD Size = 0xFFFFFFFF;
  const void* Data = reinterpret_cast<const void*>(1);
};

LRESULT Answer = 0;
Received Got;

LRESULT CALLBACK HostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    ++Got.Count;
    Got.From = wp;
    Got.DataWord = data->dwData;
    Got.Size = data->cbData;
    Got.Data = data->lpData;
    return Answer;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

// The host window of a host thread: the same answers; the thread ends with its window.
LRESULT CALLBACK ThreadHostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return HostProc(wnd, msg, wp, lp);
}

// A host window made by a thread of its own, which pumps its messages until the window
// or the thread's message loop ends.
class TThreadHost {
 public:
  TThreadHost() {
    std::promise<HWND> made;
    std::future<HWND> window = made.get_future();
    thread_ = std::thread([this, &made] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ThreadHostProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"VantrelVerifyTestThreadHost";
      RegisterClassW(&wc);
      threadId_ = GetCurrentThreadId();
      made.set_value(CreateWindowExW(0, wc.lpszClassName, L"thread host", WS_OVERLAPPED, 0, 0, 100, 100,
                                     nullptr, nullptr, wc.hInstance, nullptr));
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    wnd_ = window.get();
  }
  ~TThreadHost() {
    if (thread_.joinable()) {
      EndThread();
    }
  }
  HWND Window() const { return wnd_; }
  // The thread's message loop ends; its windows go with the thread.
  void EndThread() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  // Waits until the thread has ended by itself (its window was destroyed).
  void Join() { thread_.join(); }

 private:
  std::thread thread_;
  DWORD threadId_ = 0;
  HWND wnd_ = nullptr;
};

// What the watcher saw of the box before it pressed its button.
struct BoxSeen {
  bool Found = false;
  std::wstring Caption;
  std::wstring Text;
  bool TopMost = false;
  int PushButtons = 0;
  bool WarningIcon = false;
  HWND Owner = nullptr;
};

struct FindBox {
  DWORD Thread;
  HWND Box = nullptr;
};

BOOL CALLBACK FindBoxProc(HWND wnd, LPARAM lp) {
  auto* find = reinterpret_cast<FindBox*>(lp);
  wchar_t cls[16] = {};
  GetClassNameW(wnd, cls, 16);
  if (GetWindowThreadProcessId(wnd, nullptr) == find->Thread && std::wstring(cls) == L"#32770" &&
      IsWindowVisible(wnd)) {
    find->Box = wnd;
    return FALSE;
  }
  return TRUE;
}

std::wstring TextOf(HWND wnd) {
  wchar_t buf[512] = {};
  GetWindowTextW(wnd, buf, 512);
  return buf;
}

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM lp) {
  auto* seen = reinterpret_cast<BoxSeen*>(lp);
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 32);
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  if (!(style & WS_VISIBLE)) return TRUE;
  if (_wcsicmp(cls, L"Button") == 0) ++seen->PushButtons;
  if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    seen->WarningIcon = icon != nullptr && icon == LoadIconW(nullptr, IDI_WARNING);
  }
  return TRUE;
}

// Waits for a message box on `thread`, records it and presses its only button.
void WatchForBox(DWORD thread, BoxSeen& seen, std::atomic<bool>& stop) {
  while (!stop) {
    FindBox find{thread};
    EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&find));
    if (find.Box) {
      seen.Found = true;
      seen.Caption = TextOf(find.Box);
      seen.Text = TextOf(GetDlgItem(find.Box, 0xFFFF));
      seen.TopMost = (GetWindowLongW(find.Box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      seen.Owner = GetWindow(find.Box, GW_OWNER);
      EnumChildWindows(find.Box, ReadBoxChild, reinterpret_cast<LPARAM>(&seen));
      PostMessageW(find.Box, WM_COMMAND, IDOK, 0);
      return;
    }
    Sleep(20);
  }
}

// Wine's message box leaves out the top-most flag; Windows sets it.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class HostVerifyWinTest : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VantrelVerifyTestHost";
    RegisterClassW(&wc);
    host = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
    form = CreateWindowExW(0, L"STATIC", L"form", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(form, nullptr);
    Got = {};
    // As SetVantrelVerify does: the channel first, so that the registration keeps the
    // window's owner.
    InstallHostVerifyChannel(verify);
  }
  void TearDown() override {
    DestroyWindow(form);
    DestroyWindow(host);
  }

  THostVerify verify;

  // Runs the check with a watcher that answers the box, if one comes.
  bool Check(BoxSeen& seen) {
    std::atomic<bool> stop{false};
    std::thread watcher(WatchForBox, GetCurrentThreadId(), std::ref(seen), std::ref(stop));
    const bool allowed = CheckHostVerify(verify, form);
    // A box would have been up by now; the watcher only has to notice there is none.
    stop = true;
    watcher.join();
    return allowed;
  }

  HWND host = nullptr;
  HWND form = nullptr;
};

TEST_F(HostVerifyWinTest, NoHostWindowSendsNothing) {
  verify.SetHostVerify(0, "不会显示");
  BoxSeen seen;
  EXPECT_TRUE(Check(seen));
  EXPECT_EQ(Got.Count, 0);
  EXPECT_FALSE(seen.Found);
}

TEST_F(HostVerifyWinTest, QuestionIsCopyDataWithWordAndNoData) {
  Answer = 0;
  verify.SetHostVerify(reinterpret_cast<THostWnd>(host), "不会显示");
  BoxSeen seen;
  EXPECT_TRUE(Check(seen));
  EXPECT_FALSE(seen.Found);
  EXPECT_EQ(Got.Count, 1);
  EXPECT_EQ(Got.From, reinterpret_cast<WPARAM>(form));
  EXPECT_EQ(Got.DataWord, 1911u);
  EXPECT_EQ(Got.Size, 0u);
  EXPECT_EQ(Got.Data, nullptr);
}

TEST_F(HostVerifyWinTest, NonZeroAnswerShowsTheRefusalBox) {
  struct Case {
    LRESULT Answer;
    const char* Text;
  };
  const Case cases[] = {{1, "主机拒绝了本次划转，请联系管理员"}, {-1, ""}, {1911, "Refused: 资金 ≠ 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    Answer = c.Answer;
    verify.SetHostVerify(reinterpret_cast<THostWnd>(host), c.Text);
    BoxSeen seen;
    EXPECT_FALSE(Check(seen));
    ASSERT_TRUE(seen.Found);
    EXPECT_EQ(seen.Caption, L"警告");
    EXPECT_EQ(seen.Text, WidenUtf8(c.Text));
    if (!UnderWine()) {
      EXPECT_TRUE(seen.TopMost);
    }
    EXPECT_EQ(seen.PushButtons, 1);  // OK only
    EXPECT_TRUE(seen.WarningIcon);
    EXPECT_EQ(seen.Owner, form);
  }
}

TEST_F(HostVerifyWinTest, AHostWindowThatWentRefusesWithoutAsking) {
  struct Case {
    const char* Name;
    bool OwnThread;                            // the host window lives on a thread of its own
    std::function<void(TThreadHost&)> Before;  // what happens after the registration
    LRESULT Answer;
    bool Allowed;
    int Asked;
  };
  const Case cases[] = {
      {"answering 0 from its own thread", true, nullptr, 0, true, 1},
      {"answering 1 from its own thread", true, nullptr, 1, false, 1},
      // Any program on the desktop can close the host's window.
      {"closed by another program", true,
       [](TThreadHost& t) {
         PostMessageW(t.Window(), WM_CLOSE, 0, 0);
         t.Join();
       },
       0, false, 0},
      {"its thread ended", true, [](TThreadHost& t) { t.EndThread(); }, 0, false, 0},
      {"destroyed on the test's thread", false, nullptr, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Got = {};
    Answer = c.Answer;
    TThreadHost threadHost;
    HWND own = CreateWindowExW(0, L"VantrelVerifyTestHost", L"own host", WS_OVERLAPPED, 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(threadHost.Window(), nullptr);
    ASSERT_NE(own, nullptr);
    HWND registered = c.OwnThread ? threadHost.Window() : own;
    verify.SetHostVerify(reinterpret_cast<THostWnd>(registered), "主机窗口已关闭，不能出入金");
    ASSERT_TRUE(verify.HostVerifyOwner().has_value());
    if (c.Before) c.Before(threadHost);
    if (!c.OwnThread) DestroyWindow(own);
    BoxSeen seen;
    EXPECT_EQ(Check(seen), c.Allowed);
    EXPECT_EQ(Got.Count, c.Asked);
    EXPECT_EQ(seen.Found, !c.Allowed);
    if (!c.Allowed) {
      EXPECT_EQ(seen.Text, L"主机窗口已关闭，不能出入金");
      EXPECT_EQ(seen.Caption, L"警告");
    }
    if (c.OwnThread) DestroyWindow(own);
  }
}

}  // namespace
}  // namespace vantrel
