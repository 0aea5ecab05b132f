// The end-to-end driver: runs under Wine, starts vantrel-host with Vantrel.dll and
// drives the real windows from outside, as a user or an accessibility tool would.
//
//   vantrel_e2e.exe --scenario NAME --host HOST.EXE --dll VANTREL.DLL --out SHOTS_DIR --work SCRATCH_DIR
//                   [--sim SIMULATOR.EXE] [--trader ID] [--proxy-port PORT --proxy-log FILE]
//
// The login scenarios start the simulator (--sim) on a free port and log in as --trader
// (A001 unless given) with its password 123456; login-proxy goes through the SOCKS 5
// proxy on PORT whose connection log is FILE (with_socks_proxy.sh provides both).
//
// Every window it checks is saved as SHOTS_DIR/NAME-WINDOW.png. Exit code 0 when the
// scenario passed, 1 with the reason on stderr when it did not.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win_probe.h"

namespace vantrel::e2e {
namespace {

struct Settings {
  std::wstring Scenario, Host, Dll, Out, Work, Sim;
  std::wstring Trader = L"A001";
  std::wstring ProxyPort, ProxyLog;  // a SOCKS 5 proxy started around the driver
};

Settings S;

constexpr wchar_t LoginName[] = L"frmLoginMoney";
constexpr wchar_t LoginCaption[] = L"登录资金划转";
constexpr wchar_t HostName[] = L"frmHost";

void Step(const std::string& text) {
  std::printf("  %s\n", text.c_str());
  std::fflush(stdout);
}

std::wstring Shot(const std::wstring& window) { return S.Out + L"\\" + S.Scenario + L"-" + window + L".png"; }

// ---- the library's file ----

struct ExportTable {
  DWORD Base = 0;
  DWORD Functions = 0;
  std::map<std::string, DWORD> Ordinals;  // name -> ordinal
  std::vector<std::string> Imports;       // DLL names
};

// Reads the export and import directories of a loaded module's image.
ExportTable ReadTables(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  Expect(nt->FileHeader.Machine == IMAGE_FILE_MACHINE_I386, "the library is not an i386 image");
  ExportTable t;
  const IMAGE_DATA_DIRECTORY& ex = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  Expect(ex.VirtualAddress != 0, "the library has no export table");
  const auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + ex.VirtualAddress);
  t.Base = dir->Base;
  t.Functions = dir->NumberOfFunctions;
  const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
  for (DWORD i = 0; i < dir->NumberOfNames; ++i)
    t.Ordinals[reinterpret_cast<const char*>(base + names[i])] = dir->Base + ordinals[i];
  const IMAGE_DATA_DIRECTORY& im = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (im.VirtualAddress) {
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + im.VirtualAddress); d->Name;
         ++d)
      t.Imports.push_back(reinterpret_cast<const char*>(base + d->Name));
  }
  return t;
}

std::wstring SystemDirectory() {
  wchar_t buf[MAX_PATH] = {};
  GetSystemDirectoryW(buf, MAX_PATH);
  return buf;
}

void ScenarioExports() {
  const std::wstring dll = NativePath(S.Dll);
  // Twice: a second load after a full unload starts clean.
  for (int round = 1; round <= 2; ++round) {
    Step("load " + Utf8(dll) + " (" + std::to_string(round) + ")");
    HMODULE module = LoadLibraryW(dll.c_str());
    Expect(module != nullptr, "LoadLibrary failed, error " + std::to_string(GetLastError()));
    const ExportTable t = ReadTables(module);
    Expect(t.Base == 1 && t.Functions == 3, "the export table should hold ordinals 1 to 3, has base " +
                                                std::to_string(t.Base) + " and " +
                                                std::to_string(t.Functions));
    const std::map<std::string, DWORD> expected = {
        {"SetVantrelVerify", 1}, {"OpenVantrelEx", 2}, {"OpenVantrel", 3}};
    Expect(t.Ordinals == expected,
           "the exports should be exactly SetVantrelVerify 1, OpenVantrelEx 2, OpenVantrel 3");
    for (const auto& [name, ordinal] : expected) {
      FARPROC byName = GetProcAddress(module, name.c_str());
      FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
      Expect(byName != nullptr && byName == byOrdinal,
             name + " is not the same function by name and by ordinal");
    }
    Step("exports: SetVantrelVerify @1, OpenVantrelEx @2, OpenVantrel @3");
    const std::wstring system = SystemDirectory();
    for (const std::string& import : t.Imports) {
      const std::wstring file = system + L"\\" + Wide(import);
      Expect(GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES,
             "the library imports " + import + ", which is not a system DLL");
    }
    std::string list;
    for (const std::string& import : t.Imports) list += " " + import;
    Step("imports, all in the system directory:" + list);
    Expect(FreeLibrary(module) != FALSE, "FreeLibrary failed");
    Expect(GetModuleHandleW(dll.c_str()) == nullptr, "the library is still loaded after FreeLibrary");
    Step("unloaded");
  }
}

// ---- the host and the login window ----

HWND WaitForHost(const TChildProcess& host) {
  HWND main = WaitForWindow([&] { return FindTopByName(host.Id(), HostName); });
  Expect(main != nullptr, "the host window did not appear");
  return main;
}

// The login window over the host: caption, owner, modal; photographed, then closed.
void CheckLoginWindow(const TChildProcess& host, const std::wstring& caption, const std::wstring& shot) {
  HWND login = WaitForWindow([&] { return FindTopByName(host.Id(), LoginName); });
  Expect(login != nullptr, "the login window did not appear");
  Expect(WaitUntil([&] { return IsWindowVisible(login) != FALSE; }), "the login window is not visible");
  Step("login window found by its name");
  const std::wstring text = TextOf(login);
  Expect(text == caption, "login caption is \"" + Utf8(text) + "\", expected \"" + Utf8(caption) + "\"");
  Step("caption \"" + Utf8(text) + "\"");
  HWND owner = GetWindow(login, GW_OWNER);
  Expect(owner != nullptr && VantrelNameOf(owner) == HostName,
         "the login window is not owned by the host window");
  Expect(!IsWindowEnabled(owner), "the host window stays enabled while the login window is modal");
  Step("owned by the host window, which is disabled while it runs");
  SaveScreenshot(login, Shot(shot));
  Step("screenshot " + Utf8(Shot(shot)));
  PostMessageW(login, WM_CLOSE, 0, 0);
  Expect(WaitUntil([&] { return !IsWindow(login); }), "the login window did not close");
  Step("closed");
}

void ExpectExit(TChildProcess& host, DWORD expected) {
  const auto code = host.WaitExit();
  Expect(code.has_value(), "the host did not exit");
  Expect(*code == expected,
         "the host exited with " + std::to_string(*code) + ", expected " + std::to_string(expected));
  Step("host exited with " + std::to_string(*code));
}

void ScenarioOpen(const std::vector<std::wstring>& openArgs) {
  std::vector<std::wstring> args = {L"--dll", S.Dll, L"--trader", L"8001", L"--auto"};
  args.insert(args.end(), openArgs.begin(), openArgs.end());
  TChildProcess host(S.Host, args);
  SaveScreenshot(WaitForHost(host), Shot(L"host"));
  CheckLoginWindow(host, LoginCaption, L"login");
  ExpectExit(host, 0);
}

// The same library in a folder of its own, with a Bank.ini that renames the login window.
void ScenarioCaption() {
  const std::wstring dir = S.Work + L"\\caption";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  const std::wstring dll = dir + L"\\Vantrel.dll";
  Expect(CopyFileW(NativePath(S.Dll).c_str(), NativePath(dll).c_str(), FALSE) != FALSE,
         "cannot copy the library");
  const std::wstring caption = L"客户资金划转登录";
  WriteFileBytes(dir + L"\\Bank.ini", Gbk(L"[LabelCaption]\r\nfrmLoginMoney=" + caption + L"\r\n"));
  Step("Bank.ini beside the copy sets [LabelCaption] frmLoginMoney");
  TChildProcess host(S.Host, {L"--dll", dll, L"--open", L"ex", L"--auto"});
  CheckLoginWindow(host, caption, L"login");
  ExpectExit(host, 0);
}

LRESULT AskHost(HWND host, ULONG_PTR word) {
  COPYDATASTRUCT data{};
  data.dwData = word;
  DWORD_PTR answer = 0xDEAD;
  Expect(SendMessageTimeoutW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                             &answer) != 0,
         "the host did not answer WM_COPYDATA");
  return static_cast<LRESULT>(answer);
}

// The host driven through its own window: typed trader number, chosen call and server,
// the verify answers it gives, the login window over it and back.
void ScenarioHostWindow() {
  TChildProcess host(S.Host, {L"--dll", S.Dll});
  HWND main = WaitForHost(host);
  auto control = [&](const wchar_t* name) {
    HWND c = WaitForWindow([&] { return FindChildByName(main, name); });
    Expect(c != nullptr, "no control " + Utf8(name) + " in the host window");
    return c;
  };
  HWND trader = control(L"txtTrader");
  TypeText(trader, L"A8001");
  Expect(WaitForText(trader, L"A8001"), "typed trader number reads \"" + Utf8(TextOf(trader)) + "\"");
  // The character of a pressed key is made by the window's own loop (TranslateMessage),
  // after what is already queued; so the next typing waits for it.
  PressKey(trader, VK_BACK);
  Expect(WaitForText(trader, L"A800"), "backspace left \"" + Utf8(TextOf(trader)) + "\"");
  TypeText(trader, L"2");
  Expect(WaitForText(trader, L"A8002"), "typing after backspace left \"" + Utf8(TextOf(trader)) + "\"");
  Step("typed the trader number");
  auto choose = [&](const wchar_t* name) {
    HWND radio = control(name);
    ClickButton(radio);
    Expect(WaitUntil([&] { return IsChecked(radio); }), Utf8(name) + " did not get checked");
    Sync(main);
  };
  choose(L"rbOpenHost");
  HWND server = control(L"txtServer");
  Expect(IsWindowEnabled(server), "the server field stays disabled for OpenVantrel");
  SetText(server, L"127.0.0.1:12345");
  Step("chose OpenVantrel with 127.0.0.1:12345");

  Expect(AskHost(main, 1911) == 0, "the host refuses while set to allow");
  Expect(AskHost(main, 7) == 0, "the host answers other copy-data words");
  choose(L"rbRefuse");
  Expect(AskHost(main, 1911) == 1, "the host allows while set to refuse");
  choose(L"rbAllow");
  Expect(AskHost(main, 1911) == 0, "the host refuses after going back to allow");
  Step("verify answers: 0 for allow, 1 for refuse");
  SaveScreenshot(main, Shot(L"host"));

  ClickButton(control(L"btnOpen"));
  CheckLoginWindow(host, LoginCaption, L"login");
  Expect(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }), "the host window stays disabled");
  HWND status = control(L"lblStatus");
  Expect(WaitUntil([&] { return TextOf(status) == L"资金划转已关闭"; }),
         "the host did not get its call back");
  Step("the call returned to the host");
  PostMessageW(main, WM_CLOSE, 0, 0);
  ExpectExit(host, 0);
}

// A library that cannot be loaded: the host says so in a message box and gives up.
void ScenarioNoLibrary() {
  const std::wstring missing = S.Work + L"\\missing\\Vantrel.dll";
  TChildProcess host(S.Host, {L"--dll", missing, L"--auto"});
  std::optional<MessageBoxInfo> box;
  Expect(WaitUntil([&] { return (box = FindMessageBox(host.Id())).has_value(); }), "no message box appeared");
  Step("message box \"" + Utf8(box->Caption) + "\": " + Utf8(box->Text));
  Expect(box->Text.find(L"无法加载资金划转模块") != std::wstring::npos, "the box does not say what failed");
  Expect(box->Text.find(L"missing") != std::wstring::npos, "the box does not name the library's path");
  Expect(box->Buttons.size() == 1, "the box should have one button");
  SaveScreenshot(box->Wnd, Shot(L"box"));
  AnswerMessageBox(*box, IDOK);
  ExpectExit(host, 3);
}

// ---- the login against the simulator ----

constexpr wchar_t Password[] = L"123456";
constexpr wchar_t FundsName[] = L"frmVantrel";
constexpr wchar_t FundsCaption[] = L"客户端出入金";

// The simulator started under Wine on a free port; it is ended with the scenario.
class TSimulator {
 public:
  explicit TSimulator(const std::wstring& dir)
      : output_(dir + L"\\simulator.log"), process_(S.Sim, {L"--port", L"0"}, output_) {
    Expect(WaitUntil([&] {
             const std::string text = ReadFileBytes(output_);
             const size_t at = text.find("listening on ");
             const size_t colon = at == std::string::npos ? at : text.find(':', at);
             const size_t end = colon == std::string::npos ? colon : text.find_first_of("\r\n", colon);
             if (end == std::string::npos) return false;
             port_ = std::atoi(text.substr(colon + 1, end - colon - 1).c_str());
             return port_ > 0;
           }),
           "the simulator did not say where it listens: " + ReadFileBytes(output_));
    Step("simulator listening on 127.0.0.1:" + std::to_string(port_));
  }
  int Port() const { return port_; }
  // What the simulator has logged so far.
  std::string Log() const { return ReadFileBytes(output_); }

 private:
  std::wstring output_;
  TChildProcess process_;
  int port_ = 0;
};

// A folder of its own with a copy of the library and the given Bank.ini beside it.
std::wstring PrepareLibrary(const std::wstring& dir, const std::wstring& bankIni) {
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  const std::wstring dll = dir + L"\\Vantrel.dll";
  Expect(CopyFileW(NativePath(S.Dll).c_str(), NativePath(dll).c_str(), FALSE) != FALSE,
         "cannot copy the library");
  WriteFileBytes(dir + L"\\Bank.ini", Gbk(bankIni));
  // Whatever the library hands to the shell is recorded here instead of opening a browser.
  const std::wstring shellLog = dir + L"\\shell-open.log";
  DeleteFileW(shellLog.c_str());
  SetEnvironmentVariableW(L"VANTREL_SHELL_OPEN_LOG", shellLog.c_str());
  return dll;
}

HWND Control(HWND form, const wchar_t* name) {
  HWND c = WaitForWindow([&] { return FindChildByName(form, name); });
  Expect(c != nullptr, "no control " + Utf8(name) + " in " + Utf8(VantrelNameOf(form)));
  return c;
}

// A top-level window of the host process, visible; photographed as SHOT.
HWND WaitForForm(const TChildProcess& host, const wchar_t* name, const std::wstring& caption) {
  HWND form = WaitForWindow([&] {
    HWND wnd = FindTopByName(host.Id(), name);
    return wnd && IsWindowVisible(wnd) ? wnd : nullptr;
  });
  Expect(form != nullptr, Utf8(name) + " did not appear");
  const std::wstring text = TextOf(form);
  Expect(caption.empty() || text == caption,
         Utf8(name) + " has the caption \"" + Utf8(text) + "\", expected \"" + Utf8(caption) + "\"");
  Step(Utf8(name) + " \"" + Utf8(text) + "\" is up");
  return form;
}

void Photograph(HWND wnd, const std::wstring& what) {
  SaveScreenshot(wnd, Shot(what));
  Step("screenshot " + Utf8(Shot(what)));
}

bool Gone(HWND wnd) { return !IsWindow(wnd) || !IsWindowVisible(wnd); }

void ExpectClosed(HWND wnd, const std::string& what) {
  Expect(WaitUntil([&] { return Gone(wnd); }), what + " did not close");
}

// Answers the message boxes of the host one after another (each photographed as
// WHAT-1, WHAT-2 ...) until `done` holds; gives their texts.
std::vector<std::wstring> AnswerBoxesUntil(const TChildProcess& host, const std::wstring& what,
                                           const std::function<bool()>& done, const std::string& failure) {
  std::vector<std::wstring> texts;
  Expect(WaitUntil([&] {
           if (auto box = FindMessageBox(host.Id())) {
             texts.push_back(box->Text);
             Step("message box: \"" + Utf8(box->Text) + "\"");
             Photograph(box->Wnd, what + L"-" + std::to_wstring(texts.size()));
             AnswerMessageBox(*box, IDOK);
             WaitUntil([&] { return !IsWindow(box->Wnd) || !IsWindowVisible(box->Wnd); }, 5000);
             return false;
           }
           return done();
         }),
         failure);
  return texts;
}

bool AnyContains(const std::vector<std::wstring>& texts, const std::wstring& part) {
  for (const std::wstring& t : texts)
    if (t.find(part) != std::wstring::npos) return true;
  return false;
}

// Clicks the login button and waits for the funds form, answering any message box of
// the login on the way; then closes the funds form.
void LogInAndSeeFunds(TChildProcess& host, HWND login) {
  ClickButton(Control(login, L"btnOk"));
  AnswerBoxesUntil(
      host, L"login-box",
      [&] {
        HWND funds = FindTopByName(host.Id(), FundsName);
        return funds != nullptr && IsWindowVisible(funds);
      },
      "the funds form did not appear after the login");
  HWND funds = WaitForForm(host, FundsName, FundsCaption);
  Expect(Gone(login), "the login window stays up under the funds form");
  HWND trade = Control(funds, L"txtTradeNo1");
  Expect(WaitForText(trade, S.Trader), "txtTradeNo1 reads \"" + Utf8(TextOf(trade)) + "\"");
  Expect(FindChildByName(funds, L"txtBankNo1Button") != nullptr,
         "the account input's button carries no name");
  Photograph(funds, L"funds");
  PostMessageW(funds, WM_CLOSE, 0, 0);
  ExpectClosed(funds, "the funds form");
  Step("funds form closed");
}

// A wrong password: the simulator's refusal in a box, the password cleared.
void WrongPassword(TChildProcess& host, HWND login, HWND pass) {
  TypeText(pass, L"654321");
  ClickButton(Control(login, L"btnOk"));
  const auto texts = AnswerBoxesUntil(
      host, L"wrong-password", [&] { return TextOf(pass).empty() && !FindMessageBox(host.Id()); },
      "the wrong password was not answered and cleared");
  Expect(AnyContains(texts, L"资金密码错误"), "no message box gave the simulator's refusal");
  Expect(FindTopByName(host.Id(), FundsName) == nullptr, "a wrong password opened the funds form");
  Step("wrong password refused and cleared");
}

void ExpectNothingOpened(const std::wstring& dir) {
  const std::string opened = ReadFileBytes(dir + L"\\shell-open.log");
  Expect(opened.empty(), "the library asked the shell to open " + opened);
}

// Host-given mode: the address comes from the host, Bank.ini names no server at all.
void ScenarioLoginHost() {
  const std::wstring dir = S.Work + L"\\login-host";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir);
  // Nothing listens on port 1: a login that went by Bank.ini would fail.
  const std::wstring dll =
      PrepareLibrary(dir, L"[system]\r\nHost=127.0.0.1\r\nPort=1\r\n[MoneyServer]\r\nCount=0\r\n");
  const std::wstring server = L"127.0.0.1:" + std::to_wstring(sim.Port());
  TChildProcess host(
      S.Host, {L"--dll", dll, L"--trader", S.Trader, L"--open", L"host", L"--server", server, L"--auto"});
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  HWND user = Control(login, L"txtUser");
  Expect(WaitForText(user, S.Trader), "the trader number reads \"" + Utf8(TextOf(user)) + "\"");
  Expect(!IsWindowVisible(Control(login, L"btnSet")), "btnSet is visible in host-given mode");
  HWND pass = Control(login, L"txtPass");
  Photograph(login, L"login");
  WrongPassword(host, login, pass);
  TypeText(pass, Password);
  Step("typed the password");
  LogInAndSeeFunds(host, login);
  ExpectExit(host, 0);
  Expect(sim.Log().find(Utf8(S.Trader)) != std::string::npos, "the simulator did not see the trader's login");
  ExpectNothingOpened(dir);
}

// Host-given mode through the SOCKS 5 proxy that the wrapper started: the login must
// succeed and the proxy must have relayed a connection to the simulator.
void ScenarioLoginProxy() {
  Expect(!S.ProxyPort.empty() && !S.ProxyLog.empty(), "no proxy: run through with_socks_proxy.sh");
  const std::wstring dir = S.Work + L"\\login-proxy";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir);
  const std::wstring dll = PrepareLibrary(dir,
                                          L"[system]\r\nHost=127.0.0.1\r\nPort=1\r\n"
                                          L"[SocksParam]\r\nUseSocks=1\r\nSocksType=2\r\n"
                                          L"SocksHost=127.0.0.1\r\nSocksPort=" +
                                              S.ProxyPort + L"\r\nSocksAuth=0\r\n");
  Step("Bank.ini sends the connections through the SOCKS 5 proxy on port " + Utf8(S.ProxyPort));
  const std::wstring server = L"127.0.0.1:" + std::to_wstring(sim.Port());
  TChildProcess host(
      S.Host, {L"--dll", dll, L"--trader", S.Trader, L"--open", L"host", L"--server", server, L"--auto"});
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  TypeText(Control(login, L"txtPass"), Password);
  Photograph(login, L"login");
  LogInAndSeeFunds(host, login);
  ExpectExit(host, 0);
  const std::string relayed = "connected to " + Utf8(server);
  Expect(ReadFileBytes(S.ProxyLog).find(relayed) != std::string::npos,
         "the proxy did not relay the login to the simulator; its log: " + ReadFileBytes(S.ProxyLog));
  Step("the proxy relayed the login: " + relayed);
  ExpectNothingOpened(dir);
}

// The speed test's grid draws itself: its cells are read from the screen. Row 1 and up
// of column `col`, as the grid lays them out (fixed row on top, 1 pixel lines).
RECT GridCell(int col, int row) {
  static const int widths[] = {30, 100, 85, 40, 60, 60, 75};
  constexpr int rowHeight = 24, line = 1;
  RECT r{};
  for (int c = 0; c < col; ++c) r.left += widths[c] + line;
  r.right = r.left + widths[col];
  r.top = row * (rowHeight + line);
  r.bottom = r.top + rowHeight;
  return r;
}

// Speed test over the servers of the list: each row ends "连接成功" (its colour) with a
// connect time written beside it.
void RunSpeedTest(TChildProcess& host, HWND servers, int rows) {
  ClickButton(Control(servers, L"btnCheck"));
  HWND speed = WaitForForm(host, L"frmTestSpeed", L"测速");
  HWND grid = Control(speed, L"SGrid");
  ClickButton(Control(speed, L"btnStart"));
  constexpr COLORREF connected = RGB(0x40, 0x80, 0x80);  // the state text "连接成功"
  const bool done = WaitUntil([&] {
    for (int row = 1; row <= rows; ++row) {
      if (CountColour(grid, GridCell(6, row), connected) < 10) return false;
      if (CountDark(grid, GridCell(5, row)) < 10) return false;
    }
    return true;
  });
  Photograph(speed, L"speed-test");
  Expect(done, "the speed test did not show a connected server with its time in every row");
  Step("every server row reads connected, with a connect time");
  ClickButton(Control(speed, L"btnExit"));
  ExpectClosed(speed, "the speed test");
}

// Server-list mode: the list in Bank.ini names the simulator; a second entry is added
// through the list's editor, the speed test run, the proxy dialog opened and closed and
// the password typed on the on-screen keyboard.
void ScenarioLoginList() {
  const std::wstring dir = S.Work + L"\\login-list";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir);
  const std::wstring port = std::to_wstring(sim.Port());
  const std::wstring dll = PrepareLibrary(dir,
                                          L"[system]\r\nHost=127.0.0.1\r\nPort=1\r\n"
                                          L"[MoneyServer]\r\nCount=1\r\n"
                                          L"[MoneyServer1]\r\nServerName=模拟中间件\r\nServerIP=127.0.0.1\r\n"
                                          L"Port=" +
                                              port + L"\r\n");
  TChildProcess host(S.Host, {L"--dll", dll, L"--trader", S.Trader, L"--open", L"ex", L"--auto"});
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  HWND combo = Control(login, L"txtHost");
  Expect(WaitUntil([&] { return ComboItems(combo) == std::vector<std::wstring>{L"模拟中间件"}; }),
         "the server list does not show the one server of Bank.ini");
  Photograph(login, L"login");

  // The server list and its editor.
  ClickButton(Control(login, L"btnNetworkSet"));
  HWND servers = WaitForForm(host, L"frmConfigSet", L"系统配置");
  Photograph(servers, L"server-list");
  ClickButton(Control(servers, L"btnAdd"));
  HWND editor = WaitForForm(host, L"frmConfig", L"系统设置");
  const std::pair<const wchar_t*, std::wstring> fields[] = {
      {L"txtServerName", L"备用中间件"}, {L"txtServerIP", L"127.0.0.1"}, {L"txtPort", port}};
  for (const auto& [name, text] : fields) {
    HWND edit = Control(editor, name);
    TypeText(edit, text);
    Expect(WaitForText(edit, text), Utf8(name) + " reads \"" + Utf8(TextOf(edit)) + "\"");
  }
  Photograph(editor, L"server-editor");
  ClickButton(Control(editor, L"btnOk"));
  ExpectClosed(editor, "the server editor");
  Step("added a server");
  Photograph(servers, L"server-list-added");

  RunSpeedTest(host, servers, 2);

  ClickButton(Control(servers, L"btnOk"));
  ExpectClosed(servers, "the server list");
  Expect(WaitUntil([&] {
           return ComboItems(combo) == std::vector<std::wstring>{L"模拟中间件", L"备用中间件"};
         }),
         "the login's list does not show the added server after applying");
  Step("the login lists both servers");
  const std::string ini = ReadFileBytes(dir + L"\\Bank.ini");
  Expect(ini.find(Gbk(L"ServerName=备用中间件")) != std::string::npos,
         "Bank.ini does not hold the added server");

  // The proxy dialog, closed without a change.
  ClickButton(Control(login, L"btnProxySet"));
  HWND proxy = WaitForForm(host, L"frmProxySet", L"代理设置");
  Photograph(proxy, L"proxy");
  ClickButton(Control(proxy, L"btnExit"));
  ExpectClosed(proxy, "the proxy dialog");
  Expect(ReadFileBytes(dir + L"\\Bank.ini") == ini, "closing the proxy dialog with 返回 changed Bank.ini");

  // The password on the on-screen keyboard: its keys are shuffled, so each is found by
  // its caption.
  ClickButton(Control(login, L"btnKey"));
  HWND keyboard = WaitForForm(host, L"fFormSK", L"");
  std::map<std::wstring, HWND> keys;
  for (HWND key : ChildrenNamed(keyboard, L"Btn_")) keys[TextOf(key)] = key;
  Photograph(keyboard, L"keyboard");
  for (wchar_t c : std::wstring(Password)) {
    const auto key = keys.find(std::wstring(1, c));
    Expect(key != keys.end(), "the keyboard has no key \"" + Utf8(std::wstring(1, c)) + "\"");
    ClickWindow(key->second);
  }
  HWND pass = Control(login, L"txtPass");
  Expect(WaitForText(pass, Password), "the keyboard typed \"" + Utf8(TextOf(pass)) + "\"");
  Step("typed the password on the keyboard");
  ClickWindow(keys.at(L"Esc"));
  ExpectClosed(keyboard, "the on-screen keyboard");

  LogInAndSeeFunds(host, login);
  ExpectExit(host, 0);
  Expect(sim.Log().find(Utf8(S.Trader)) != std::string::npos, "the simulator did not see the trader's login");
  ExpectNothingOpened(dir);
}

int Run() {
  std::printf("scenario %s\n", Utf8(S.Scenario).c_str());
  std::fflush(stdout);
  try {
    if (S.Scenario == L"exports")
      ScenarioExports();
    else if (S.Scenario == L"open-ex")
      ScenarioOpen({L"--open", L"ex"});
    else if (S.Scenario == L"open-host")
      ScenarioOpen({L"--open", L"host", L"--server", L"127.0.0.1:12345"});
    else if (S.Scenario == L"caption")
      ScenarioCaption();
    else if (S.Scenario == L"host-window")
      ScenarioHostWindow();
    else if (S.Scenario == L"no-library")
      ScenarioNoLibrary();
    else if (S.Scenario == L"login-host")
      ScenarioLoginHost();
    else if (S.Scenario == L"login-list")
      ScenarioLoginList();
    else if (S.Scenario == L"login-proxy")
      ScenarioLoginProxy();
    else
      Fail("unknown scenario");
  } catch (const Failure& f) {
    std::fprintf(stderr, "FAILED: %s\n", f.Message.c_str());
    return 1;
  }
  std::printf("passed\n");
  return 0;
}

}  // namespace
}  // namespace vantrel::e2e

int wmain(int argc, wchar_t** argv) {
  using vantrel::e2e::S;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring key = argv[i];
    const std::wstring value = argv[i + 1];
    if (key == L"--scenario")
      S.Scenario = value;
    else if (key == L"--host")
      S.Host = value;
    else if (key == L"--dll")
      S.Dll = value;
    else if (key == L"--out")
      S.Out = vantrel::e2e::NativePath(value);
    else if (key == L"--work")
      S.Work = vantrel::e2e::NativePath(value);
    else if (key == L"--sim")
      S.Sim = value;
    else if (key == L"--trader")
      S.Trader = value;
    else if (key == L"--proxy-port")
      S.ProxyPort = value;
    else if (key == L"--proxy-log")
      S.ProxyLog = value;
  }
  if (S.Scenario.empty() || S.Host.empty() || S.Dll.empty() || S.Out.empty() || S.Work.empty()) {
    std::fprintf(stderr, "usage: vantrel_e2e --scenario NAME --host EXE --dll DLL --out DIR --work DIR\n");
    return 2;
  }
  return vantrel::e2e::Run();
}
