// A request's wait with real windows: while a read that is never answered waits on the
// worker, the form answers a hung-window probe from another thread, and either 取消 or
// the owner window (the host's) destroyed under it ends the read at once as cancelled.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "desktop_lock_win.h"
#include "forms/none_form.h"
#include "forms/request_wait.h"
#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net_test_support.h"
#include "ui/application.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

constexpr UINT WmCancelByUser = WM_APP + 1;  // the strip's second, then 取消 clicked
constexpr UINT WmCloseHost = WM_APP + 2;     // the host destroys its window

// The owner window of the test's form, standing for the host's: on its messages it lets
// the wait strip tick and clicks 取消, or destroys itself with the forms it owns.
struct THostWindow {
  static TfrmNoneForm* form;
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WmCancelByUser && form != nullptr) {
      form->tmrWait.NativeTimer();
      PostMessageW(static_cast<TWin32Backend&>(Application().Backend()).WindowOf(form->btnWaitCancel),
                   BM_CLICK, 0, 0);
      return 0;
    }
    if (msg == WmCloseHost) {
      DestroyWindow(wnd);
      return 0;
    }
    return DefWindowProcW(wnd, msg, wp, lp);
  }
};
TfrmNoneForm* THostWindow::form = nullptr;

HWND MakeHostWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = THostWindow::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VantrelTestHost";
  RegisterClassW(&wc);
  return CreateWindowExW(0, L"VantrelTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(RequestWaitWin, AWaitingFormAnswersAndCancelOrItsHostClosingEndsTheReadAtOnce) {
  testwin::TDesktopLock desktopLock;
  nettest::TLoopbackServer silent([](nettest::TTestSocket& socket) {
    while (!socket.RecvSome().empty()) {
    }
  });
  for (const UINT how : {WmCancelByUser, WmCloseHost}) {
    SCOPED_TRACE(how == WmCancelByUser ? "取消" : "the host window destroyed");
    TWin32Backend backend;
    TWin32Installation installed{backend};
    HWND host = MakeHostWindow();
    ASSERT_NE(host, nullptr);
    TProxyTCPClient client;
    client.SetHost("127.0.0.1");
    client.SetPort(silent.Port());
    client.Connect(5000);
    auto form = TfrmNoneForm::Create(reinterpret_cast<std::uintptr_t>(host), true, "frmWaiting");
    TButton& run = form->Make<TButton>(form->PanMore, "btnRun");
    run.SetBounds(10, 10, 80, 25);
    TRequestWait wait(*form, client);
    THostWindow::form = form.get();
    std::atomic<bool> answered{false};
    TNetError::TKind kind = TNetError::TKind::Usage;
    run.OnClick = [&](TComponent&) {
      wait.BeginRequest("测试");
      try {
        client.ReadExact(1);
      } catch (const TNetError& e) {
        kind = e.Kind();
      }
      wait.EndRequest();
    };
    form->ShowForm();
    HWND formWnd = backend.WindowOf(*form);
    HWND runWnd = backend.WindowOf(run);
    ASSERT_NE(runWnd, nullptr);
    // Another thread, as a system asking whether the window hangs, once the wait runs.
    std::thread prober([&] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (IsWindowEnabled(runWnd) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      DWORD_PTR result = 0;
      answered = SendMessageTimeoutW(formWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0;
      PostMessageW(host, how, 0, 0);
    });
    SendMessageW(runWnd, BM_CLICK, 0, 0);
    prober.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(kind, TNetError::TKind::Aborted);
    EXPECT_TRUE(client.Aborted());
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(form->Waiting());
    EXPECT_EQ(IsWindow(host) != FALSE, how == WmCancelByUser);
    THostWindow::form = nullptr;
    form.reset();
    if (IsWindow(host)) DestroyWindow(host);
  }
}

}  // namespace
}  // namespace vantrel
