// The proxy settings dialog on Windows: the stored password is protected for the user
// and reads back, and the dialog's real windows carry the system's IPv4 address control.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "desktop_lock_win.h"
#include "forms/proxy_set.h"
#include "message_pump_win.h"
#include "net/password_protection.h"
#include "net/socks_param.h"
#include "test_support.h"
#include "ui/headless.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class ProxySetFiles {
 protected:
  void WriteBankIni(const std::string& utf8) { WriteFileAtomic(BankIniPath(), Utf8ToGbk(utf8)); }
  std::string Stored(const char* key) const {
    return TIniFile(BankIniPath()).ReadString("SocksParam", key, "");
  }

  TempDir dir_;
  TPathsScope paths_{dir_.Path()};
  TNetState net_;
};

class ProxySetWinPassword : public ::testing::Test, protected ProxySetFiles {
 protected:
  THeadlessBackend ui;
};

TEST_F(ProxySetWinPassword, ThePasswordIsStoredProtectedAndReadsBack) {
  WriteBankIni(
      "[SocksParam]\r\nUseSocks=1\r\nSocksAuth=1\r\nSocksUsername=trader\r\nSocksPassword=clear1\r\n");
  {
    auto form = TfrmNoneForm::Create<TfrmProxySet>(0, true, net_);
    EXPECT_EQ(form->txtPass.Text(), "clear1");  // a password kept in clear text is still accepted
    ASSERT_TRUE(ui.Focus(form->txtPass));
    form->txtPass.SelectAll();
    ui.TypeText(*form, "Secret42");
    ASSERT_TRUE(ui.Click(form->btnOk));
  }
  EXPECT_TRUE(ui.MessageBoxes().empty());
  const std::string stored = Stored("SocksPassword");
  ASSERT_TRUE(stored.starts_with("DPAPI:")) << stored;
  EXPECT_EQ(ReadWholeFile(BankIniPath()).value_or("").find("Secret42"), std::string::npos);
  EXPECT_EQ(UnprotectPassword(stored), "Secret42");
  // The session reads it back, and so does the dialog when it opens again.
  net_.SetSocksSettings(TSocksParam{});
  ASSERT_EQ(net_.LoadSocksSettings("Bank.ini"), "");
  EXPECT_EQ(net_.SocksSettings().SocksPassword, "Secret42");
  auto again = TfrmNoneForm::Create<TfrmProxySet>(0, true, net_);
  EXPECT_EQ(again->txtPass.Text(), "Secret42");
  // Applying unchanged protects it afresh; it still opens to the same password.
  ASSERT_TRUE(ui.Click(again->btnOk));
  EXPECT_TRUE(IsProtectedPassword(Stored("SocksPassword")));
  EXPECT_EQ(UnprotectPassword(Stored("SocksPassword")), "Secret42");
}

std::wstring ClassOf(HWND wnd) {
  wchar_t buf[64] = {};
  GetClassNameW(wnd, buf, 64);
  return buf;
}

class ProxySetWinWindows : public ::testing::Test, protected ProxySetFiles {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void TearDown() override { form.reset(); }

  std::unique_ptr<TfrmProxySet> Show(const std::string& ini) {
    WriteBankIni(ini);
    auto f = TfrmNoneForm::Create<TfrmProxySet>(0, true, net_);
    f->ShowForm();
    return f;
  }
  HWND Wnd(const TControl& control) const { return backend.WindowOf(control); }
  bool PumpUntil(const std::function<bool()>& condition) { return testwin::PumpUntil(backend, condition); }

  TWin32Backend backend;
  TWin32Installation installed{backend};
  std::unique_ptr<TfrmProxySet> form;
};

TEST_F(ProxySetWinWindows, TheAddressShowsInTheSystemControlAndTheTradersEditIsApplied) {
  form = Show("[SocksParam]\r\nUseSocks=1\r\nSocksType=0\r\nSocksHost=10.1.2.3\r\nSocksPort=1081\r\n");
  HWND box = Wnd(form->txtServerIP);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(_wcsicmp(ClassOf(box).c_str(), WC_IPADDRESSW), 0);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_TRUE(IsWindowEnabled(box));
  EXPECT_FALSE(IsWindowVisible(Wnd(form->txtServerHost)));
  DWORD address = 0;
  SendMessageW(box, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  EXPECT_EQ(address, static_cast<DWORD>(MAKEIPADDRESS(10, 1, 2, 3)));
  EXPECT_EQ(SendMessageW(Wnd(form->RadSock1), BM_GETCHECK, 0, 0), BST_CHECKED);

  // The trader types into the last field and leaves it.
  HWND fields[4] = {};
  HWND child = nullptr;
  int count = 0;
  while (count < 4 && (child = FindWindowExW(box, child, L"Edit", nullptr)) != nullptr)
    fields[count++] = child;
  ASSERT_EQ(count, 4);
  // The control keeps its fields in creation order, which may run right to left.
  RECT first{}, last{};
  GetWindowRect(fields[0], &first);
  GetWindowRect(fields[3], &last);
  HWND fourth = first.left > last.left ? fields[0] : fields[3];
  SetFocus(fourth);
  backend.ProcessMessages();
  SetWindowTextW(fourth, L"77");
  SetFocus(Wnd(form->txtServerPort));
  ASSERT_TRUE(PumpUntil([&] { return form->txtServerIP.Field3() == 77; })) << form->txtServerIP.IPText();

  SendMessageW(Wnd(form->btnOk), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Stored("SocksHost") == "10.1.2.77"; })) << Stored("SocksHost");
  EXPECT_EQ(Stored("SocksPort"), "1081");
  EXPECT_EQ(net_.SocksSettings().SocksHost, "10.1.2.77");
}

TEST_F(ProxySetWinWindows, AHostNameShowsAsTextInPlaceOfTheAddressBox) {
  form = Show("[SocksParam]\r\nUseSocks=1\r\nSocksHost=proxy.corp.example\r\n");
  EXPECT_FALSE(IsWindowVisible(Wnd(form->txtServerIP)));
  HWND host = Wnd(form->txtServerHost);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(IsWindowVisible(host));
  wchar_t text[64] = {};
  GetWindowTextW(host, text, 64);
  EXPECT_STREQ(text, L"proxy.corp.example");
  SendMessageW(Wnd(form->btnOk), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return form->ModalResult() == mrOk; }));
  EXPECT_EQ(Stored("SocksHost"), "proxy.corp.example");
}

}  // namespace
}  // namespace vantrel
