// The system's web browser control in our windows: the availability probe, the post data
// the control is handed, the host made and torn down directly, and web windows of the
// backend with or without the control.

#include <windows.h>
// (needs the types of windows.h)
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop_lock_win.h"
#include "message_pump_win.h"
#include "ui/form.h"
#include "ui/web_browser.h"
#include "win32/com_scope.h"
#include "win32/peers/web_browser_peer.h"
#include "win32/web_host.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using namespace std::string_literals;

bool RunningOnWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The override of the test set-up: Wine's HTML engine switched off.
bool EngineSwitchedOff() {
  wchar_t value[512] = {};
  if (!GetEnvironmentVariableW(L"WINEDLLOVERRIDES", value, 512)) return false;
  return std::wstring(value).find(L"mshtml=") != std::wstring::npos;
}

DWORD HandleCount() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

DWORD UserObjects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

int ChildWindows(HWND wnd) {
  int count = 0;
  EnumChildWindows(wnd, CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

void PumpPlain(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
}

// What PostWebPage hands over: a form body with its terminating zero byte.
const TNavigation FormPost{"http://127.0.0.1:9/pay", "{306D64F5-222D-466F-BF86-C47746A3AA77}",
                           "a=1&b=%D6%D0\0"s, "Content-Type: application/x-www-form-urlencoded\n\r\0"s};

// --- the probe ------------------------------------------------------------------------------

TEST(WebBrowserProbeTest, IsOffUnderTheTestEnginesOverrideAndAnswersInAFewSeconds) {
  const ULONGLONG start = GetTickCount64();
  TWin32Backend backend;
  const bool available = backend.WebBrowserAvailable();
  EXPECT_LT(GetTickCount64() - start, 5'000u);
  // Asked again: the same answer, from the first probe.
  EXPECT_EQ(backend.WebBrowserAvailable(), available);
  if (!RunningOnWine() || !EngineSwitchedOff()) GTEST_SKIP() << "probe said " << available;
  EXPECT_FALSE(available);
}

// --- post data ------------------------------------------------------------------------------

TEST(PostDataVariantTest, HoldsExactlyTheGivenBytes) {
  const std::string cases[] = {"a=1&b=2\0"s, "\0"s, "x\0y\xff\x80\x01"s, std::string(70'000, '\xab')};
  for (const std::string& bytes : cases) {
    TVariantValue post = PostDataVariant(bytes);
    ASSERT_EQ(V_VT(post.Ptr()), VT_ARRAY | VT_UI1);
    SAFEARRAY* array = V_ARRAY(post.Ptr());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    LONG low = -1, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, static_cast<LONG>(bytes.size()) - 1);
    void* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(SafeArrayAccessData(array, &data)));
    EXPECT_EQ(std::string(static_cast<const char*>(data), bytes.size()), bytes);
    SafeArrayUnaccessData(array);
  }
}

TEST(PostDataVariantTest, NoBytesAreNoPostData) {
  TVariantValue post = PostDataVariant("");
  EXPECT_EQ(V_VT(post.Ptr()), VT_EMPTY);
}

TEST(PostDataVariantTest, HeadersKeepTheirTrailingNul) {
  const std::wstring headers = L"Content-Type: x\n\r"s + L'\0';
  TVariantValue text = TVariantValue::Text(headers);
  ASSERT_EQ(V_VT(text.Ptr()), VT_BSTR);
  EXPECT_EQ(SysStringLen(V_BSTR(text.Ptr())), headers.size());
  EXPECT_EQ(std::wstring(V_BSTR(text.Ptr()), SysStringLen(V_BSTR(text.Ptr()))), headers);
}

// --- the host made directly (whether or not an engine is behind the control) ----------------

class WebHostTest : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;

 protected:
  void SetUp() override {
    wnd = CreateWindowExW(0, L"STATIC", L"web host test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 400,
                          300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr);
  }
  void TearDown() override { DestroyWindow(wnd); }

  // One host's life: made, fitted, two navigations, torn down. False when the control
  // cannot be made here.
  bool HostRound() {
    std::unique_ptr<TWebHost> host = TWebHost::Create(wnd);
    if (!host) return false;
    EXPECT_NE(host->Browser(), nullptr);
    EXPECT_EQ(LiveBrowserSites(), 1);
    SetWindowPos(wnd, nullptr, 0, 0, 500, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    host->Resize();
    host->Navigate(TNavigation{"about:blank", {}, {}, {}});
    host->Navigate(FormPost);
    PumpPlain(200);
    host.reset();
    EXPECT_EQ(LiveBrowserSites(), 0);
    EXPECT_EQ(ChildWindows(wnd), 0);
    return true;
  }

  TComScope com;
  HWND wnd = nullptr;
};

TEST_F(WebHostTest, TheControlComesInPlaceAndGoesWithItsSiteAndWindows) {
  std::unique_ptr<TWebHost> host = TWebHost::Create(wnd);
  if (!host) GTEST_SKIP() << "the browser control cannot be made here";
  // In place: the control's window inside ours, filling it.
  ASSERT_GE(ChildWindows(wnd), 1);
  HWND inner = GetWindow(wnd, GW_CHILD);
  SetWindowPos(wnd, nullptr, 0, 0, 520, 380, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  host->Resize();
  RECT client{}, inside{};
  GetClientRect(wnd, &client);
  GetWindowRect(inner, &inside);
  MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&inside), 2);
  EXPECT_EQ(inside.left, 0);
  EXPECT_EQ(inside.top, 0);
  EXPECT_EQ(inside.right, client.right);
  EXPECT_EQ(inside.bottom, client.bottom);
  host.reset();
  EXPECT_EQ(LiveBrowserSites(), 0);
  EXPECT_EQ(ChildWindows(wnd), 0);
}

TEST_F(WebHostTest, NavigatingWithPostDataAndATargetFrameLeaksNothing) {
  if (!HostRound()) GTEST_SKIP() << "the browser control cannot be made here";
  // After a first round has loaded what the control needs, more rounds keep no handles.
  const DWORD handles = HandleCount();
  const DWORD objects = UserObjects();
  for (int round = 0; round < 3; ++round) ASSERT_TRUE(HostRound());
  EXPECT_LE(HandleCount(), handles + 2);
  EXPECT_LE(UserObjects(), objects);
}

// A host thread outside a single-threaded apartment gets no control (the window keeps
// its placeholder) instead of a control in the wrong apartment.
TEST(WebHostApartmentTest, NoControlOutsideASingleThreadedApartment) {
  for (const bool multiThreaded : {true, false}) {
    SCOPED_TRACE(multiThreaded ? "multi-threaded apartment" : "no apartment");
    bool made = true;
    std::thread thread([&] {
      if (multiThreaded) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      HWND wnd = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
      made = TWebHost::Create(wnd) != nullptr;
      DestroyWindow(wnd);
      if (multiThreaded) CoUninitialize();
    });
    thread.join();
    EXPECT_FALSE(made);
    EXPECT_EQ(LiveBrowserSites(), 0);
  }
}

// --- web windows of the backend ---------------------------------------------------------------

class TWebForm : public TForm {
 public:
  TWebForm() : TForm("frmWebHostTest"), WebBrowser(Make<TWebBrowser>(*this, "WebBrowser")) {
    SetCaption("浏览");
    SetBounds(20, 20, 420, 320);
    WebBrowser.SetAlign(TAlign::Client);
  }
  TWebBrowser& WebBrowser;
};

class Win32WebWindowTest : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;

 protected:
  // Makes a web window, shown or never shown, navigates it twice and frees it.
  void Round(bool shown) {
    auto form = CreateForm<TWebForm>();
    if (shown) form->ShowForm();
    form->WebBrowser.Navigate("about:blank");
    form->WebBrowser.Navigate(FormPost);
    // A window that is never shown has its control all the same.
    HWND wnd = backend.WindowOf(form->WebBrowser);
    EXPECT_NE(wnd, nullptr);
    EXPECT_EQ(IsWindowVisible(wnd) != FALSE, shown);
    EXPECT_EQ(WebHostOf(wnd) != nullptr, backend.WebBrowserAvailable());
    testwin::PumpFor(backend, 100);
    form.reset();
    testwin::Pump(backend);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(WebHostOf(wnd), nullptr);
    EXPECT_EQ(LiveBrowserSites(), 0);
  }

  TComScope com;
  TWin32Backend backend;
  TWin32Installation installed{backend};
};

TEST_F(Win32WebWindowTest, AShownOrHiddenWebWindowNavigatesAndGoesWithoutLeaks) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "never shown");
    Round(shown);
    const DWORD handles = HandleCount();
    const DWORD objects = UserObjects();
    for (int round = 0; round < 3; ++round) Round(shown);
    EXPECT_LE(HandleCount(), handles + 2);
    EXPECT_LE(UserObjects(), objects);
  }
}

TEST_F(Win32WebWindowTest, WithoutTheControlTheWindowShowsTheAddressItWasSent) {
  if (backend.WebBrowserAvailable()) GTEST_SKIP() << "the control shows the page itself";
  auto form = CreateForm<TWebForm>();
  form->ShowForm();
  form->WebBrowser.Navigate(FormPost);
  const auto* peer = dynamic_cast<const TWebBrowserPeer*>(backend.PeerOf(form->WebBrowser));
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->Url(), L"http://127.0.0.1:9/pay");
  EXPECT_EQ(ChildWindows(peer->Wnd()), 0);
  testwin::PumpFor(backend, 100);
}

// The control's own windows are not the backend's: their keys still reach the form's
// key preview (Escape closes the web window), and the page keeps Tab to itself.
TEST_F(Win32WebWindowTest, KeysInThePageReachTheFormsKeyPreview) {
  auto form = CreateForm<TWebForm>();
  form->SetKeyPreview(true);
  std::vector<TKeyCode> seen;
  form->OnKeyDown = [&](TComponent&, TKeyCode& key, TShiftState) { seen.push_back(key); };
  form->ShowForm();
  HWND wnd = backend.WindowOf(form->WebBrowser);
  ASSERT_NE(wnd, nullptr);
  if (!WebHostOf(wnd)) AdoptWebHost(wnd, TWebHost::Create(wnd));
  if (!WebHostOf(wnd)) GTEST_SKIP() << "the browser control cannot be made here";
  HWND inner = GetWindow(wnd, GW_CHILD);
  ASSERT_NE(inner, nullptr);
  PostMessageW(inner, WM_KEYDOWN, VK_TAB, 1);
  PostMessageW(inner, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(testwin::PumpUntil(
      backend, [&] { return seen.size() >= 2; }, 3'000));
  EXPECT_EQ(seen, (std::vector<TKeyCode>{vk::Tab, vk::Escape}));
  form.reset();
  testwin::Pump(backend);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(LiveBrowserSites(), 0);
}

}  // namespace
}  // namespace vantrel
