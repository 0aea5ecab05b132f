// The end-to-end driver: runs under Wine, starts vantrel-host with Vantrel.dll and
// drives the real windows from outside, as a user or an accessibility tool would.
//
//   vantrel_e2e.exe --scenario NAME --host HOST.EXE --dll VANTREL.DLL --out SHOTS_DIR --work SCRATCH_DIR
//                   [--sim SIMULATOR.EXE] [--config BANK.INI] [--trader ID]
//                   [--proxy-port PORT --proxy-log FILE]
//
// The login scenarios start the simulator (--sim) on a free port and log in with the
// password 123456 beside a copy of the sample Bank.ini (--config) whose server addresses
// are aimed at it: login-host, login-list and login-proxy as --trader (A001 unless given),
// funds-a001, funds-a002 and funds-a003 as those traders, walking every page of the funds
// form. login-proxy goes through the SOCKS 5 proxy on PORT whose connection log is FILE
// (with_socks_proxy.sh provides both). The ops-* scenarios run the operations of the
// funds form as A001 and check them against the simulator's log of the requests it
// answered: ops-transfer (a transfer in of 100.00 and the details after it), ops-refused
// (the host refusing it), ops-password (the funds password changed), ops-cut (the
// transfer's reply cut after it was booked), ops-journal (such a transfer settled by the next
// login from the journal), ops-queries (the query pages' grids),
// ops-logs (the log page after a transfer: its blocks, its tool bar, saving it),
// ops-web (the online-bank and UnionPay buttons of an account of its own scenario) and
// ops-amounts (pasted amounts that are no exact amount refused, then a typed one sent).
// login-tls logs in to the TLS middleware on PORT with the pin PIN, whose log is FILE
// (--tls-port PORT --tls-pin PIN --tls-log FILE: with_tls_middleware.sh provides them).
//
// Every window it checks is saved as SHOTS_DIR/NAME-WINDOW.png. Exit code 0 when the
// scenario passed, 1 with the reason on stderr when it did not.

#include <windows.h>
// (needs the types of windows.h)
#include <oleacc.h>
#include <richedit.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win_probe.h"

namespace vantrel::e2e {
namespace {

struct Settings {
  std::wstring Scenario, Host, Dll, Out, Work, Sim, Config;
  std::wstring Trader = L"A001";
  std::wstring ProxyPort, ProxyLog;  // a SOCKS 5 proxy started around the driver
  // a TLS middleware started around the driver
  std::wstring TlsPort, TlsPin, TlsLog;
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
  // `options` are the simulator's own (faults, delays ...).
  explicit TSimulator(const std::wstring& dir, const std::vector<std::wstring>& options = {})
      : output_(dir + L"\\simulator.log"), process_(S.Sim, Arguments(options), output_) {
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
  // What the simulator has logged so far, in UTF-8 (Windows programs write GBK to a file).
  std::string Log() const { return Utf8(FromGbk(ReadFileBytes(output_))); }

 private:
  static std::vector<std::wstring> Arguments(const std::vector<std::wstring>& options) {
    std::vector<std::wstring> args = {L"--port", L"0"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }

  std::wstring output_;
  TChildProcess process_;
  int port_ = 0;
};

// ---- the sample configuration ----

// A line of an INI file: its bytes with the line end, and the section it lies in; for a
// "key=value" line also the key and the value, trimmed. The file is GBK, where a lead
// byte is never ASCII and '=' is never a trail byte, so the ASCII marks split it safely.
struct TIniLine {
  std::string Text, Section, Key, Value;
};

std::string_view TrimmedAscii(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<TIniLine> IniLines(const std::string& bytes) {
  std::vector<TIniLine> lines;
  std::string section;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\n', at);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    TIniLine line{bytes.substr(at, next - at), {}, {}, {}};
    const std::string_view body = TrimmedAscii(line.Text);
    if (body.starts_with('[') && body.find(']') != std::string_view::npos) {
      section = std::string(body.substr(1, body.rfind(']') - 1));
    } else if (!body.empty() && body[0] != ';' && body.find('=') != std::string_view::npos) {
      line.Key = std::string(TrimmedAscii(body.substr(0, body.find('='))));
      line.Value = std::string(TrimmedAscii(body.substr(body.find('=') + 1)));
    }
    line.Section = section;
    lines.push_back(std::move(line));
    at = next;
  }
  return lines;
}

// The sample Bank.ini (--config) as GBK bytes.
std::string SampleBytes() {
  Expect(!S.Config.empty(), "no sample Bank.ini: pass --config");
  const std::string bytes = ReadFileBytes(S.Config);
  Expect(!bytes.empty(), "cannot read the sample Bank.ini " + Utf8(S.Config));
  return bytes;
}

// A value of the sample Bank.ini, as it stands there.
std::wstring SampleValue(const std::string& section, const std::string& key) {
  for (const TIniLine& line : IniLines(SampleBytes()))
    if (SameAscii(line.Section, section) && SameAscii(line.Key, key)) return FromGbk(line.Value);
  Fail("the sample Bank.ini has no [" + section + "] " + key);
}

// A key of the sample to set: section, key and the new value.
struct TIniEdit {
  std::string Section, Key, Value;
};

// The sample's bytes with the given keys set, every other byte as it stands (GBK, CR LF).
std::string SampleWith(const std::vector<TIniEdit>& edits) {
  std::vector<bool> applied(edits.size(), false);
  std::string out;
  for (TIniLine& line : IniLines(SampleBytes())) {
    for (std::size_t i = 0; i < edits.size(); ++i) {
      if (!SameAscii(line.Section, edits[i].Section) || !SameAscii(line.Key, edits[i].Key)) continue;
      const std::size_t eol = line.Text.find_first_of("\r\n");
      line.Text = line.Key + "=" + edits[i].Value + (eol == std::string::npos ? "" : line.Text.substr(eol));
      applied[i] = true;
    }
    out += line.Text;
  }
  for (std::size_t i = 0; i < edits.size(); ++i)
    Expect(applied[i], "the sample Bank.ini has no [" + edits[i].Section + "] " + edits[i].Key + " to set");
  return out;
}

// The names of the sample's server list, in its order.
std::vector<std::wstring> SampleServerNames() {
  std::vector<std::wstring> names;
  const int count = std::stoi(Utf8(SampleValue("MoneyServer", "Count")));
  for (int i = 1; i <= count; ++i)
    names.push_back(SampleValue("MoneyServer" + std::to_string(i), "ServerName"));
  return names;
}

// Edits that aim every server address of the sample (the default of [system] and each
// entry of the server list) at `port` on this machine; their hosts are loopback already.
std::vector<TIniEdit> AimServersAt(int port) {
  const std::string value = std::to_string(port);
  Expect(SampleValue("system", "Host") == L"127.0.0.1", "the sample's [system] Host is not loopback");
  std::vector<TIniEdit> edits = {{"system", "Port", value}};
  for (std::size_t i = 1; i <= SampleServerNames().size(); ++i) {
    const std::string section = "MoneyServer" + std::to_string(i);
    Expect(SampleValue(section, "ServerIP") == L"127.0.0.1",
           "the sample's [" + section + "] is not loopback");
    edits.push_back({section, "Port", value});
  }
  return edits;
}

// A folder of its own with a copy of the library and the given Bank.ini (GBK bytes) beside it.
std::wstring PrepareLibrary(const std::wstring& dir, const std::string& bankIni) {
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  const std::wstring dll = dir + L"\\Vantrel.dll";
  Expect(CopyFileW(NativePath(S.Dll).c_str(), NativePath(dll).c_str(), FALSE) != FALSE,
         "cannot copy the library");
  WriteFileBytes(dir + L"\\Bank.ini", bankIni);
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
// WHAT-1, WHAT-2 ...) with the button `answer` gives for it, until `done` holds; gives
// their texts.
std::vector<std::wstring> AnswerBoxes(const TChildProcess& host, const std::wstring& what,
                                      const std::function<int(const MessageBoxInfo&)>& answer,
                                      const std::function<bool()>& done, const std::string& failure) {
  std::vector<std::wstring> texts;
  Expect(WaitUntil([&] {
           if (auto box = FindMessageBox(host.Id())) {
             texts.push_back(box->Text);
             Step("message box: \"" + Utf8(box->Text) + "\"");
             Photograph(box->Wnd, what + L"-" + std::to_wstring(texts.size()));
             AnswerMessageBox(*box, answer(*box));
             WaitUntil([&] { return !IsWindow(box->Wnd) || !IsWindowVisible(box->Wnd); }, 5000);
             return false;
           }
           return done();
         }),
         failure);
  return texts;
}

std::vector<std::wstring> AnswerBoxesUntil(const TChildProcess& host, const std::wstring& what,
                                           const std::function<bool()>& done, const std::string& failure) {
  return AnswerBoxes(
      host, what, [](const MessageBoxInfo&) { return IDOK; }, done, failure);
}

bool AnyContains(const std::vector<std::wstring>& texts, const std::wstring& part) {
  for (const std::wstring& t : texts)
    if (t.find(part) != std::wstring::npos) return true;
  return false;
}

// Clicks the login button and waits for the funds form, answering the message boxes on
// the way. Each must be a log block of the login (its title holds the sample's name of
// the login, [OptionKind] Item0): the funds form's start-up runs before the form shows,
// so a box of its own would be an error that stopped it.
HWND LogIn(TChildProcess& host, HWND login) {
  const std::wstring loginTitle = L"【" + SampleValue("OptionKind", "Item0") + L"】";
  ClickButton(Control(login, L"btnOk"));
  const auto texts = AnswerBoxesUntil(
      host, L"login-box",
      [&] {
        HWND funds = FindTopByName(host.Id(), FundsName);
        return funds != nullptr && IsWindowVisible(funds);
      },
      "the funds form did not appear after the login");
  for (const std::wstring& text : texts)
    Expect(text.find(loginTitle) != std::wstring::npos,
           "a message box that is no log block of the login came up: \"" + Utf8(text) + "\"");
  HWND funds = WaitForForm(host, FundsName, FundsCaption);
  Expect(Gone(login), "the login window stays up under the funds form");
  Expect(!FindMessageBox(host.Id()), "a message box is up over the funds form");
  return funds;
}

void CloseFunds(HWND funds) {
  PostMessageW(funds, WM_CLOSE, 0, 0);
  ExpectClosed(funds, "the funds form");
  Step("funds form closed");
}

// The login into the funds form, which holds the trader number; photographed and closed.
void LogInAndSeeFunds(TChildProcess& host, HWND login) {
  HWND funds = LogIn(host, login);
  HWND trade = Control(funds, L"txtTradeNo1");
  Expect(WaitForText(trade, S.Trader), "txtTradeNo1 reads \"" + Utf8(TextOf(trade)) + "\"");
  Expect(FindChildByName(funds, L"txtBankNo1Button") != nullptr,
         "the account input's button carries no name");
  Photograph(funds, L"funds");
  CloseFunds(funds);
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

// Host-given mode: the address comes from the host. Every address of Bank.ini is aimed at
// port 1, where nothing listens: a login that went by Bank.ini would fail.
void ScenarioLoginHost() {
  const std::wstring dir = S.Work + L"\\login-host";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir);
  const std::wstring dll = PrepareLibrary(dir, SampleWith(AimServersAt(1)));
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
  std::vector<TIniEdit> edits = AimServersAt(1);
  const std::vector<TIniEdit> socks = {{"SocksParam", "UseSocks", "1"},
                                       {"SocksParam", "SocksType", "2"},
                                       {"SocksParam", "SocksHost", "127.0.0.1"},
                                       {"SocksParam", "SocksPort", Utf8(S.ProxyPort)},
                                       {"SocksParam", "SocksAuth", "0"}};
  edits.insert(edits.end(), socks.begin(), socks.end());
  const std::wstring dll = PrepareLibrary(dir, SampleWith(edits));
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

// Host-given mode to the TLS middleware that the wrapper started (a native simulator with
// a certificate of its own): a wrong pin is refused in a box naming it and the funds form
// stays shut; the right pin logs in. The simulator logs the TLS session and the login.
void ScenarioLoginTls() {
  Expect(!S.TlsPort.empty() && !S.TlsPin.empty() && !S.TlsLog.empty(),
         "no TLS middleware: run through with_tls_middleware.sh");
  const std::wstring server = L"127.0.0.1:" + S.TlsPort;
  const auto loginWith = [&](const std::wstring& dir, const std::string& pin) {
    Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
    std::vector<TIniEdit> edits = AimServersAt(1);
    edits.push_back({"system", "UseTls", "1"});
    edits.push_back({"system", "TlsPin", pin});
    return PrepareLibrary(dir, SampleWith(edits));
  };

  const std::string wrongPin = "sha256//" + std::string(43, 'A') + "=";
  const std::wstring wrongDir = S.Work + L"\\login-tls-wrong-pin";
  {
    TChildProcess host(S.Host, {L"--dll", loginWith(wrongDir, wrongPin), L"--trader", S.Trader, L"--open",
                                L"host", L"--server", server, L"--auto"});
    HWND login = WaitForForm(host, LoginName, LoginCaption);
    TypeText(Control(login, L"txtPass"), Password);
    ClickButton(Control(login, L"btnOk"));
    bool named = false;
    AnswerBoxes(
        host, L"wrong-pin",
        [&](const MessageBoxInfo& box) {
          if (box.Text.find(L"证书公钥与 TlsPin 不符") != std::wstring::npos) named = true;
          return IDOK;
        },
        [&] { return named && !FindMessageBox(host.Id()); }, "no message box named the pin");
    Expect(FindTopByName(host.Id(), FundsName) == nullptr, "a wrong pin opened the funds form");
    Step("the wrong pin was refused in a box naming it");
    // The failure comes as the login's block and then as its message; a click on 返回
    // while the login is still under way is refused, so, as a trader would, the walk
    // answers what comes and clicks again until the dialog has gone.
    const bool exited = WaitUntil([&] {
      if (auto box = FindMessageBox(host.Id())) {
        Step("message box: \"" + Utf8(box->Text) + "\"");
        AnswerMessageBox(*box, IDOK);
        return false;
      }
      if (IsWindow(login) && IsWindowEnabled(login)) ClickButton(Control(login, L"btnExit"));
      return host.WaitExit(500).has_value();
    });
    Expect(exited, "the host did not exit");
  }
  Expect(ReadFileBytes(S.TlsLog).find(" -> ") == std::string::npos,
         "the simulator answered a request over a wrong pin: " + ReadFileBytes(S.TlsLog));

  const std::wstring dir = S.Work + L"\\login-tls";
  TChildProcess host(S.Host, {L"--dll", loginWith(dir, Utf8(S.TlsPin)), L"--trader", S.Trader, L"--open",
                              L"host", L"--server", server, L"--auto"});
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  TypeText(Control(login, L"txtPass"), Password);
  Photograph(login, L"login");
  LogInAndSeeFunds(host, login);
  ExpectExit(host, 0);
  const std::string log = ReadFileBytes(S.TlsLog);
  Expect(log.find(Utf8(S.Trader)) != std::string::npos, "the TLS simulator did not see the login: " + log);
  const std::size_t session = log.find("TLS 会话：");
  Expect(session != std::string::npos, "the simulator logged no TLS session: " + log);
  Step("logged in over " + log.substr(session, log.find('\n', session) - session));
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

// Server-list mode: the sample's list, every entry aimed at the simulator; one more entry
// is added through the list's editor, the speed test run, the proxy dialog opened and
// closed and the password typed on the on-screen keyboard.
void ScenarioLoginList() {
  const std::wstring dir = S.Work + L"\\login-list";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir);
  const std::wstring port = std::to_wstring(sim.Port());
  const std::wstring dll = PrepareLibrary(dir, SampleWith(AimServersAt(sim.Port())));
  TChildProcess host(S.Host, {L"--dll", dll, L"--trader", S.Trader, L"--open", L"ex", L"--auto"});
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  HWND combo = Control(login, L"txtHost");
  std::vector<std::wstring> names = SampleServerNames();
  Expect(WaitUntil([&] { return ComboItems(combo) == names; }),
         "the server list does not show the servers of Bank.ini");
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

  RunSpeedTest(host, servers, static_cast<int>(names.size()) + 1);

  ClickButton(Control(servers, L"btnOk"));
  ExpectClosed(servers, "the server list");
  names.push_back(L"备用中间件");
  Expect(WaitUntil([&] { return ComboItems(combo) == names; }),
         "the login's list does not show the added server after applying");
  Step("the login lists the added server after those of Bank.ini");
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

// ---- the funds form ----

// The funds form's pages in their order: the sheet, the grid shown below it and the tab's
// caption under the sample Bank.ini ("MoneyMGKind" names the first seven).
struct TFundsPage {
  const wchar_t* Sheet;
  const wchar_t* Grid;
  const wchar_t* Caption;
};

constexpr TFundsPage FundsPages[] = {
    {L"TabSheet1", L"DBMoreGrid", L"银行转账"},
    {L"TabSheet2", L"DBMoreGrid", L"转账明细"},
    {L"TabSheet3", L"DBMoreGrid", L"修改资金密码"},
    {L"TabSheet4", L"DBMoneyGrid", L"银行监管余额"},
    {L"TabSheet5", L"DBCardMoneyGrid", L"银行资金余额"},
    {L"TabSheet7", L"DBRateMoreGrid", L"购汇结汇"},
    {L"TabSheet8", L"DBMarketGrid", L"市场资金"},
    {L"TabSheet9", L"DBInMoreGrid", L"入金登记申请"},
    {L"TabSheet6", L"DBMoreGrid", L"日志"},
};

constexpr const wchar_t* FundsGrids[] = {L"DBMoreGrid",      L"DBInMoreGrid",   L"DBMoneyGrid",
                                         L"DBCardMoneyGrid", L"DBRateMoreGrid", L"DBMarketGrid"};

// The captions of the pages with these indexes, in their order.
std::vector<std::wstring> PageCaptions(std::initializer_list<int> pages) {
  std::vector<std::wstring> captions;
  for (int page : pages) captions.emplace_back(FundsPages[page].Caption);
  return captions;
}

int PageOfCaption(const std::wstring& caption) {
  for (std::size_t i = 0; i < std::size(FundsPages); ++i)
    if (caption == FundsPages[i].Caption) return static_cast<int>(i);
  Fail("a page tab reads \"" + Utf8(caption) + "\", the caption of no page");
}

std::string Joined(const std::vector<std::wstring>& texts) {
  std::string out;
  for (const std::wstring& t : texts) out += (out.empty() ? "" : ", ") + Utf8(t);
  return out;
}

// A colour of the sample Bank.ini: decimal, or hexadecimal after "$" (0x00BBGGRR).
COLORREF SampleColour(const std::string& section, const std::string& key) {
  const std::string text = Utf8(SampleValue(section, key));
  return static_cast<COLORREF>(text.starts_with('$') ? std::stoul(text.substr(1), nullptr, 16)
                                                     : std::stoul(text));
}

// The grid under the page is dressed from its Bank.ini section: its title row has the
// colour of [HeaderStyle] (or [GridParam] TitleHotColor while the grid has the focus),
// which an undressed grid does not have.
bool ShowsDressedTitles(HWND grid) {
  static const COLORREF title = SampleColour("HeaderStyle", "Color");
  static const COLORREF hot = SampleColour("GridParam", "TitleHotColor");
  constexpr int band = 16;  // inside the title row ([HeaderStyle] RowHeight)
  RECT client{};
  GetClientRect(grid, &client);
  const RECT top{0, 2, client.right, band + 2};
  return CountColour(grid, top, title) + CountColour(grid, top, hot) > client.right * band / 3;
}

// The windows of the funds form's sheets and grids, found once (a search by name asks
// every window of the form for its name).
struct TFundsWindows {
  std::map<std::wstring, HWND> Sheets, Grids;
};

TFundsWindows FindFundsWindows(HWND funds) {
  TFundsWindows w;
  for (const TFundsPage& page : FundsPages) w.Sheets[page.Sheet] = Control(funds, page.Sheet);
  for (const wchar_t* grid : FundsGrids) w.Grids[grid] = Control(funds, grid);
  return w;
}

// Page `page` is the one shown: its sheet alone, and below it its grid alone, dressed.
void ExpectPageShown(const TFundsWindows& w, int page) {
  const TFundsPage& shown = FundsPages[page];
  const auto alone = [](const std::map<std::wstring, HWND>& windows, const std::wstring& name) {
    for (const auto& [other, wnd] : windows)
      if ((IsWindowVisible(wnd) != FALSE) != (other == name)) return false;
    return true;
  };
  Expect(WaitUntil([&] { return alone(w.Sheets, shown.Sheet) && alone(w.Grids, shown.Grid); }),
         "page " + Utf8(shown.Sheet) + " is not shown alone with " + Utf8(shown.Grid) + " below it");
  Expect(WaitUntil([&] { return ShowsDressedTitles(w.Grids.at(shown.Grid)); }, 5000),
         Utf8(shown.Grid) + " does not show the title row of its Bank.ini section");
}

// The page tabs read `captions`; tab `active` is selected. Then every tab is clicked in
// turn, its page and grid checked and the form photographed as PAGE<index>.
void WalkPages(HWND funds, const std::vector<std::wstring>& captions, const std::wstring& active) {
  const TFundsWindows windows = FindFundsWindows(funds);
  HWND tabs = Control(funds, L"PageControl");
  const std::vector<std::wstring> shown = TabCaptions(tabs);
  Expect(shown == captions, "the page tabs read " + Joined(shown) + "; expected " + Joined(captions));
  Step("page tabs: " + Joined(shown));
  const int selected = TabSelection(tabs);
  Expect(selected >= 0 && shown[static_cast<std::size_t>(selected)] == active,
         "the active page is not \"" + Utf8(active) + "\"");
  ExpectPageShown(windows, PageOfCaption(active));
  Step("active page \"" + Utf8(active) + "\"");
  for (int tab = 0; tab < static_cast<int>(shown.size()); ++tab) {
    const int page = PageOfCaption(shown[static_cast<std::size_t>(tab)]);
    if (TabSelection(tabs) != tab) ClickTab(tabs, tab);
    Expect(WaitUntil([&] { return TabSelection(tabs) == tab; }),
           "clicking tab " + std::to_string(tab) + " did not select it");
    ExpectPageShown(windows, page);
    Step("page \"" + Utf8(shown[static_cast<std::size_t>(tab)]) + "\" shows " + Utf8(FundsPages[page].Grid));
    Photograph(funds, L"page" + std::to_wstring(page));
  }
}

void ExpectText(HWND funds, const wchar_t* name, const std::wstring& expected) {
  HWND edit = Control(funds, name);
  Expect(WaitForText(edit, expected, 5000),
         Utf8(name) + " reads \"" + Utf8(TextOf(edit)) + "\", expected \"" + Utf8(expected) + "\"");
}

// The host's login window, the trader's funds password typed, logged in: the funds form,
// its trader number checked.
HWND OpenFundsAs(TChildProcess& host, const std::wstring& trader) {
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  HWND pass = Control(login, L"txtPass");
  TypeText(pass, Password);
  Expect(WaitForText(pass, Password), "the typed password reads otherwise");
  HWND funds = LogIn(host, login);
  ExpectText(funds, L"txtTradeNo1", trader);
  return funds;
}

// How a walk over the funds form starts the host and the simulator.
struct TFundsRun {
  std::vector<std::wstring> HostOptions;  // such as the verify answer
  std::vector<std::wstring> SimOptions;   // such as a fault
};

using TFundsWalk = std::function<void(TChildProcess& host, HWND funds, const TSimulator& sim)>;

// Logs `trader` in from the sample's server list, every entry aimed at the simulator, runs
// `walk` over the funds form and closes it.
void WalkFunds(const std::wstring& trader, const TFundsWalk& walk, const TFundsRun& run = {}) {
  const std::wstring dir = S.Work + L"\\" + S.Scenario;
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir, run.SimOptions);
  const std::wstring dll = PrepareLibrary(dir, SampleWith(AimServersAt(sim.Port())));
  std::vector<std::wstring> hostArgs = {L"--dll", dll, L"--trader", trader, L"--open", L"ex", L"--auto"};
  hostArgs.insert(hostArgs.end(), run.HostOptions.begin(), run.HostOptions.end());
  TChildProcess host(S.Host, hostArgs);
  HWND funds = OpenFundsAs(host, trader);
  Step("logged in as " + Utf8(trader));
  walk(host, funds, sim);
  CloseFunds(funds);
  ExpectExit(host, 0);
  ExpectNothingOpened(dir);
}

// One signed account: its number and bank on page 0, every page allowed by its bank.
void ScenarioFundsA001() {
  WalkFunds(L"A001", [](TChildProcess&, HWND funds, const TSimulator&) {
    ExpectText(funds, L"txtBankNo1", L"6222020012345678");
    ExpectText(funds, L"txtBankName1", L"华信银行(002)");
    Expect(FindChildByName(funds, L"txtBankNo1Button") != nullptr, "txtBankNo1 has no named drop button");
    Step("page 0 holds the account 6222020012345678 of 华信银行(002)");
    WalkPages(funds, PageCaptions({0, 1, 2, 3, 4, 5, 6, 7, 8}), FundsPages[0].Caption);
  });
}

// Two signed accounts: the bank inputs start empty, for the account picker to fill.
void ScenarioFundsA002() {
  WalkFunds(L"A002", [](TChildProcess& host, HWND funds, const TSimulator&) {
    for (const wchar_t* name :
         {L"txtBankNo1", L"txtBankName1", L"txtBankNo2", L"txtBankName2", L"txtBankNo3", L"txtBankName3",
          L"txtBankNo5", L"txtBankName5", L"txtBankNo6", L"txtBankName6", L"txtBankNo8", L"txtBankName8"})
      ExpectText(funds, name, L"");
    Step("the bank inputs of every page are empty");
    WalkPages(funds, PageCaptions({0, 1, 2, 3, 4, 5, 6, 7, 8}), FundsPages[0].Caption);

    // The account picker: back on page 0, its drop button opens it right below txtBankNo1,
    // and a double click on its first row fills page 0 with that account.
    HWND tabs = Control(funds, L"PageControl");
    ClickTab(tabs, 0);
    Expect(WaitUntil([&] { return TabSelection(tabs) == 0; }), "page 0 did not come back");
    HWND input = Control(funds, L"txtBankNo1");
    ClickButton(Control(funds, L"txtBankNo1Button"));
    HWND picker = WaitForWindow([&] { return FindTopByName(host.Id(), L"frmBankList"); });
    Expect(picker != nullptr && WaitUntil([&] { return IsWindowVisible(picker) != FALSE; }),
           "the account picker did not open");
    RECT below{}, box{};
    GetWindowRect(input, &below);
    GetWindowRect(picker, &box);
    Expect(std::abs(box.left - below.left) <= 2 && std::abs(box.top - below.bottom) <= 2,
           "the picker is not right below txtBankNo1");
    Step("the account picker opened below txtBankNo1");
    Photograph(picker, L"picker");
    HWND grid = Control(picker, L"DBGrid");
    // The first row under the title row (about 21 logical pixels each at this DPI).
    HDC dc = GetDC(grid);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(grid, dc);
    const LPARAM at = MAKELPARAM(40, MulDiv(21 + 10, dpi, 96));
    PostMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(grid, WM_LBUTTONUP, 0, at);
    PostMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(grid, WM_LBUTTONUP, 0, at);
    ExpectText(funds, L"txtBankNo1", L"6225880011223344");
    ExpectText(funds, L"txtBankName1", L"东方商业银行(003)");
    Expect(WaitUntil([&] { return !IsWindow(picker) || !IsWindowVisible(picker); }),
           "the picker did not close");
    Step("a double click on the first row filled page 0 with 6225880011223344 of 东方商业银行(003)");
    Photograph(funds, L"page0-chosen");
  });
}

// No signed account: only the password, exchange and log pages, the password page active.
void ScenarioFundsA003() {
  WalkFunds(L"A003", [](TChildProcess&, HWND funds, const TSimulator&) {
    WalkPages(funds, PageCaptions({2, 5, 8}), FundsPages[2].Caption);
  });
}

// ---- the operations of the funds form ----

// Shows page `page` (an index of FundsPages) by a click on its tab.
void ShowPage(HWND funds, int page) {
  HWND tabs = Control(funds, L"PageControl");
  const std::vector<std::wstring> captions = TabCaptions(tabs);
  const auto at = std::find(captions.begin(), captions.end(), FundsPages[page].Caption);
  Expect(at != captions.end(), "no page tab reads \"" + Utf8(FundsPages[page].Caption) + "\"");
  const int tab = static_cast<int>(at - captions.begin());
  if (TabSelection(tabs) != tab) ClickTab(tabs, tab);
  HWND sheet = Control(funds, FundsPages[page].Sheet);
  Expect(WaitUntil([&] { return TabSelection(tabs) == tab && IsWindowVisible(sheet) != FALSE; }),
         "page \"" + Utf8(FundsPages[page].Caption) + "\" did not come up");
  Sync(funds);
}

void TypeInto(HWND funds, const wchar_t* name, const std::wstring& text) {
  HWND edit = Control(funds, name);
  TypeText(edit, text);
  Expect(WaitForText(edit, text), "typing into " + Utf8(name) + " left \"" + Utf8(TextOf(edit)) + "\"");
}

// A password input keeps what is typed masked: only the number of characters shows.
void TypePassword(HWND funds, const wchar_t* name, const std::wstring& password) {
  HWND edit = Control(funds, name);
  TypeText(edit, password);
  Expect(WaitUntil([&] { return TextOf(edit).size() == password.size(); }),
         "typing the password into " + Utf8(name) + " left " + std::to_string(TextOf(edit).size()) +
             " characters");
}

// A request the simulator answered, from its log line "hh:mm:ss #3 90004 A001 -> 00000 note".
struct TSimRequestLine {
  std::string Code;    // the trade code, without a sub code
  std::string Answer;  // what follows "-> "
};

std::vector<TSimRequestLine> SimRequests(const std::string& log) {
  std::vector<TSimRequestLine> requests;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    const std::size_t tag = line.find(" #");
    const std::size_t from = tag == std::string::npos ? tag : line.find(' ', tag + 1);
    const std::size_t arrow = line.find(" -> ");
    if (from == std::string::npos || arrow == std::string::npos || arrow < from) continue;
    std::string code = line.substr(from + 1, line.find_first_of(" /", from + 1) - from - 1);
    if (code.empty() || !std::isdigit(static_cast<unsigned char>(code[0]))) continue;
    std::string answer = line.substr(arrow + 4);
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    requests.push_back({std::move(code), std::move(answer)});
  }
  return requests;
}

std::vector<TSimRequestLine> SimRequestsSince(const TSimulator& sim, std::size_t from) {
  const std::vector<TSimRequestLine> all = SimRequests(sim.Log());
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

std::string Codes(const std::vector<TSimRequestLine>& requests) {
  std::string out;
  for (const TSimRequestLine& r : requests) out += (out.empty() ? "" : " ") + r.Code;
  return out.empty() ? "nothing" : out;
}

// The market funds in fen that the last of `requests` telling them told ("市场资金 100100.00 元").
std::int64_t TellsMarketFunds(const std::vector<TSimRequestLine>& requests) {
  const std::string mark = Utf8(L"市场资金 ");
  for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
    const std::size_t at = r->Answer.rfind(mark);
    if (at == std::string::npos) continue;
    const std::string number =
        r->Answer.substr(at + mark.size(), r->Answer.find(' ', at + mark.size()) - at - mark.size());
    const std::size_t dot = number.find('.');
    Expect(dot != std::string::npos && dot + 3 == number.size(),
           "the simulator told market funds \"" + number + "\"");
    return std::stoll(number.substr(0, dot)) * 100 + std::stoll(number.substr(dot + 1));
  }
  Fail("the simulator told no market funds");
}

// A grid's data rows that show text: bands of pixel lines with dark pixels (the current
// row's text is dark blue) between the title row and the footer row of totals, left of
// the scroll bar.
int GridTextRows(HWND grid) {
  HDC dc = GetDC(grid);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(grid, dc);
  RECT client{};
  GetClientRect(grid, &client);
  // [HeaderStyle] and [FooterStyle] RowHeight with their lines.
  const int title = MulDiv(22 + 1, dpi, 96), footer = MulDiv(20 + 4, dpi, 96);
  const RECT data{0, title, client.right - GetSystemMetrics(SM_CXVSCROLL), client.bottom - footer};
  const std::vector<int> lines = CountDarkPerLine(grid, data, 140);
  int rows = 0;
  bool inText = false;
  for (int n : lines) {
    const bool text = n > 3;
    if (text && !inText) ++rows;
    inText = text;
  }
  return rows;
}

void ExpectGridRows(HWND grid, int rows, const std::string& what) {
  int shown = -1;
  if (!WaitUntil([&] { return (shown = GridTextRows(grid)) == rows; }, 5000))
    Photograph(grid, L"grid-failed");
  Expect(shown == rows, what + " shows " + std::to_string(shown) + " rows, expected " + std::to_string(rows));
  Step(what + " shows " + std::to_string(rows) + " rows");
}

int OkOnly(const MessageBoxInfo& box) {
  Expect(box.Buttons.size() == 1, "an unexpected question: \"" + Utf8(box.Text) + "\"");
  return IDOK;
}

// The market funds queried on page 6 with `password`: the boxes answered, the password
// input cleared; gives the boxes' texts.
std::vector<std::wstring> QueryMarketFunds(TChildProcess& host, HWND funds, const std::wstring& password,
                                           const std::wstring& what) {
  ShowPage(funds, 6);
  HWND pass = Control(funds, L"txtMoneyPass7");
  TypePassword(funds, L"txtMoneyPass7", password);
  ClickButton(Control(funds, L"BitBtn1"));
  return AnswerBoxes(
      host, what, OkOnly, [&] { return TextOf(pass).empty() && !FindMessageBox(host.Id()); },
      "the market funds query did not end");
}

// A001's market funds queried on page 6; gives what the simulator told.
std::int64_t MarketFundsOfA001(TChildProcess& host, HWND funds, const TSimulator& sim,
                               const std::wstring& what, const std::wstring& password = Password) {
  const std::size_t from = SimRequests(sim.Log()).size();
  QueryMarketFunds(host, funds, password, what);
  const auto requests = SimRequestsSince(sim, from);
  Expect(requests.size() == 1, "the market funds query sent " + Codes(requests));
  Expect(requests[0].Answer.starts_with("00000"),
         "the market funds query was answered " + requests[0].Answer);
  ExpectGridRows(Control(funds, L"DBMarketGrid"), 1, "the market funds grid");
  Photograph(funds, what);
  return TellsMarketFunds(requests);
}

constexpr wchar_t ConfirmTransfer[] = L"确定要划转吗?";

// A transfer in of 100 on page 0 as A001: the confirmation answered Yes, the other boxes
// acknowledged (a question whether to query the details gets `details`); waits until
// the page is cleared and gives the boxes' texts.
std::vector<std::wstring> TransferIn100(TChildProcess& host, HWND funds, int details = IDYES) {
  ShowPage(funds, 0);
  TypePassword(funds, L"txtMoneyPass1", Password);
  TypeInto(funds, L"txtMoney1", L"100");
  Photograph(funds, L"page0-typed");
  HWND money = Control(funds, L"txtMoney1");
  int confirmations = 0;
  ClickButton(Control(funds, L"btnOk1"));
  return AnswerBoxes(
      host, L"transfer",
      [&](const MessageBoxInfo& box) {
        if (box.Buttons.size() == 1) return IDOK;
        if (box.Text.starts_with(ConfirmTransfer)) {
          ++confirmations;
          Expect(box.Text.find(L"100.00") != std::wstring::npos, "the confirmation does not show 100.00");
          return IDYES;
        }
        Expect(box.Text.find(L"查询转账明细") != std::wstring::npos,
               "an unexpected question: \"" + Utf8(box.Text) + "\"");
        return details;
      },
      [&] { return confirmations == 1 && TextOf(money).empty() && !FindMessageBox(host.Id()); },
      "the transfer did not end with page 0 cleared");
}

// A transfer in confirmed with Yes: the middleware books exactly 100.00 more, tells it in
// a box, and the details of the account follow in page 0's grid.
void ScenarioOpsTransfer() {
  WalkFunds(L"A001", [](TChildProcess& host, HWND funds, const TSimulator& sim) {
    const std::int64_t before = MarketFundsOfA001(host, funds, sim, L"page6-before");
    Step("the simulator tells A001's market funds " + std::to_string(before) + " fen");
    ShowPage(funds, 0);
    HWND details = Control(funds, L"DBMoreGrid");
    ExpectGridRows(details, 0, "the details grid before the transfer");
    const std::size_t from = SimRequests(sim.Log()).size();
    const auto texts = TransferIn100(host, funds);
    const auto requests = SimRequestsSince(sim, from);
    Expect(Codes(requests) == "90004 90002",
           "the transfer sent " + Codes(requests) + ", expected 90004 90002");
    Expect(requests[0].Answer.starts_with("00000"), "the transfer was answered " + requests[0].Answer);
    const std::int64_t after = TellsMarketFunds({requests[0]});
    Expect(after == before + 10000, "the market funds went from " + std::to_string(before) + " to " +
                                        std::to_string(after) + " fen, expected 10000 more");
    Step("the simulator booked 100.00: market funds " + std::to_string(after) +
         " fen; the details query followed");
    // The middleware's success answer, told as the operation's name ([OptionKind] Item3) and hn0008.
    const std::wstring told = SampleValue("OptionKind", "Item3") + SampleValue("Values", "hn0008");
    Expect(texts.size() == 2 && texts[0].starts_with(ConfirmTransfer) && texts[1] == told,
           "the boxes were not the confirmation and then \"" + Utf8(told) + "\"");
    ExpectGridRows(details, 3, "the details grid after the transfer");
    Photograph(funds, L"page0");
    Expect(MarketFundsOfA001(host, funds, sim, L"page6") == after,
           "the market funds query tells another balance");
  });
}

// Amounts pasted into txtMoney1 that are no exact amount of at most two decimals are
// refused with their own message and send nothing; then an amount typed over them sends
// exactly what was typed. Each time the trader clicks into the input, pastes or types,
// and presses 划 转 with the mouse, so that the focus leaves the input first.
constexpr wchar_t AmountRefusal[] = L"金额格式不正确，最多两位小数!";

void ScenarioOpsAmounts() {
  WalkFunds(L"A001", [](TChildProcess& host, HWND funds, const TSimulator& sim) {
    const std::int64_t before = MarketFundsOfA001(host, funds, sim, L"page6-before");
    ShowPage(funds, 0);
    TypePassword(funds, L"txtMoneyPass1", Password);
    HWND money = Control(funds, L"txtMoney1");
    HWND transfer = Control(funds, L"btnOk1");
    int pastes = 0;
    for (const std::wstring pasted : {L"1,00", L"100.005"}) {
      ClickWindow(money);
      SelectAllText(money);
      PasteText(money, pasted);
      Expect(WaitForText(money, pasted), "pasting left \"" + Utf8(TextOf(money)) + "\" in txtMoney1");
      const std::size_t from = SimRequests(sim.Log()).size();
      int boxes = 0;
      ClickWindow(transfer);
      const auto texts = AnswerBoxes(
          host, L"pasted-" + std::to_wstring(++pastes),
          [&](const MessageBoxInfo& box) {
            ++boxes;
            return OkOnly(box);
          },
          [&] { return boxes > 0 && !FindMessageBox(host.Id()); }, "no box refused the pasted amount");
      Expect(texts == std::vector<std::wstring>{AmountRefusal},
             "the boxes after pasting \"" + Utf8(pasted) + "\" were not the refusal alone: " + Joined(texts));
      Expect(SimRequestsSince(sim, from).empty(),
             "the pasted \"" + Utf8(pasted) + "\" sent " + Codes(SimRequestsSince(sim, from)));
      Expect(TextOf(money) == pasted,
             "the refused amount reads \"" + Utf8(TextOf(money)) + "\", not as pasted");
      Step("pasted \"" + Utf8(pasted) + "\": refused, nothing sent");
    }

    ClickWindow(money);
    SelectAllText(money);
    TypeText(money, L"100");
    Expect(WaitForText(money, L"100"), "typing left \"" + Utf8(TextOf(money)) + "\" in txtMoney1");
    const std::wstring amountLine = SampleValue("IOLabel", "lblMoney1") + L" : 100.00";
    const std::size_t from = SimRequests(sim.Log()).size();
    int confirmations = 0;
    ClickWindow(transfer);
    AnswerBoxes(
        host, L"typed",
        [&](const MessageBoxInfo& box) {
          if (box.Buttons.size() == 1) return IDOK;
          Expect(box.Text.starts_with(ConfirmTransfer), "an unexpected question: \"" + Utf8(box.Text) + "\"");
          ++confirmations;
          Expect(box.Text.find(L"入金/出金 : 1.入金") != std::wstring::npos &&
                     box.Text.find(amountLine) != std::wstring::npos,
                 "the confirmation does not name the direction and 100.00: \"" + Utf8(box.Text) + "\"");
          return IDYES;
        },
        [&] { return confirmations == 1 && TextOf(money).empty() && !FindMessageBox(host.Id()); },
        "the typed transfer did not end with page 0 cleared");
    const auto requests = SimRequestsSince(sim, from);
    Expect(
        !requests.empty() && requests[0].Code == "90004" && requests[0].Answer.starts_with("00000") &&
            requests[0].Answer.find(Utf8(L"入金 100.00 元")) != std::string::npos,
        "the typed transfer sent " + Codes(requests) + (requests.empty() ? "" : ": " + requests[0].Answer));
    const std::int64_t after = TellsMarketFunds({requests[0]});
    Expect(after == before + 10000, "the market funds went from " + std::to_string(before) + " to " +
                                        std::to_string(after) + " fen, expected 10000 more");
    Step("typed \"100\": the simulator booked 10000 fen, market funds " + std::to_string(after) + " fen");
    Expect(MarketFundsOfA001(host, funds, sim, L"page6") == before + 10000,
           "the market funds query tells another balance");
  });
}

// The host refuses money-moving operations: its refusal text shows and nothing reaches
// the simulator; the page keeps what was typed.
constexpr wchar_t HostRefusal[] = L"当前不允许出入金，请稍后再试";

void ScenarioOpsRefused() {
  const auto walk = [](TChildProcess& host, HWND funds, const TSimulator& sim) {
    ShowPage(funds, 0);
    TypePassword(funds, L"txtMoneyPass1", Password);
    TypeInto(funds, L"txtMoney1", L"100");
    const std::size_t from = SimRequests(sim.Log()).size();
    int boxes = 0;
    ClickButton(Control(funds, L"btnOk1"));
    const auto texts = AnswerBoxes(
        host, L"refused",
        [&](const MessageBoxInfo& box) {
          ++boxes;
          return OkOnly(box);
        },
        [&] { return boxes > 0 && !FindMessageBox(host.Id()); }, "no box told the host's refusal");
    Sync(funds);
    Expect(texts == std::vector<std::wstring>{HostRefusal},
           "the boxes were not the host's refusal alone: " + Joined(texts));
    Step("the host's refusal showed alone");
    Expect(SimRequestsSince(sim, from).empty(),
           "the refused transfer sent " + Codes(SimRequestsSince(sim, from)));
    Step("nothing reached the simulator");
    Expect(TextOf(Control(funds, L"txtMoney1")) == L"100", "the refusal cleared the amount");
    Photograph(funds, L"page0");
  };
  WalkFunds(L"A001", walk, {{L"--verify", L"refuse", L"--refusal", HostRefusal}, {}});
}

// The funds password changed on page 2: the middleware takes the new one for the market
// funds query on page 6 and refuses the old one.
void ScenarioOpsPassword() {
  WalkFunds(L"A001", [](TChildProcess& host, HWND funds, const TSimulator& sim) {
    const std::wstring changed = L"246810";
    ShowPage(funds, 2);
    TypePassword(funds, L"txtOldPass", Password);
    TypePassword(funds, L"txtNewPass1", changed);
    TypePassword(funds, L"txtNewPass2", changed);
    Photograph(funds, L"page2-typed");
    const std::size_t from = SimRequests(sim.Log()).size();
    HWND old = Control(funds, L"txtOldPass");
    ClickButton(Control(funds, L"btnOk4"));
    const auto texts = AnswerBoxes(
        host, L"password", OkOnly, [&] { return TextOf(old).empty() && !FindMessageBox(host.Id()); },
        "the password change did not end with page 2 cleared");
    const auto requests = SimRequestsSince(sim, from);
    Expect(requests.size() == 1 && requests[0].Answer.starts_with("00000"),
           "the password change sent " + Codes(requests) + ", not one request answered 00000");
    const std::wstring told = SampleValue("OptionKind", "Item2") + SampleValue("Values", "hn0008");
    Expect(texts == std::vector<std::wstring>{told},
           "the boxes were not \"" + Utf8(told) + "\": " + Joined(texts));
    Step("the middleware changed the password: " + requests[0].Answer);
    Photograph(funds, L"page2");

    const std::size_t beforeOld = SimRequests(sim.Log()).size();
    const auto refused = QueryMarketFunds(host, funds, Password, L"old-password");
    const auto oldRequests = SimRequestsSince(sim, beforeOld);
    Expect(oldRequests.size() == 1 && !oldRequests[0].Answer.starts_with("00000"),
           "the old password was not refused by the middleware");
    Expect(AnyContains(refused, SampleValue("ReturnCode", "21002")), "no box told the wrong password");
    Step("the old password is refused: " + oldRequests[0].Answer);
    const std::int64_t funds1 = MarketFundsOfA001(host, funds, sim, L"page6", changed);
    Step("the new password queries the market funds: " + std::to_string(funds1) + " fen");
  });
}

// The reply of the transfer is cut after the middleware booked it: the form asks whether
// to query the details, Yes shows the booked transfer in page 0's grid, and the money
// moved once.
void ScenarioOpsCut() {
  const auto walk = [](TChildProcess& host, HWND funds, const TSimulator& sim) {
    const std::int64_t before = MarketFundsOfA001(host, funds, sim, L"page6-before");
    const std::size_t from = SimRequests(sim.Log()).size();
    const auto texts = TransferIn100(host, funds, IDYES);
    const auto requests = SimRequestsSince(sim, from);
    Expect(Codes(requests) == "90004 90002",
           "the cut transfer sent " + Codes(requests) + ", expected 90004 90002");
    Expect(TellsMarketFunds({requests[0]}) == before + 10000, "the cut transfer did not book 100.00");
    std::size_t question = texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i].find(L"是否现在查询转账明细?") != std::wstring::npos) question = i;
    Expect(question < texts.size(), "the form did not ask whether to query the details");
    Expect(question >= 2, "the request did not tell its unknown outcome before the question");
    Step("the form asked whether to query the details; Yes queried them");
    ExpectGridRows(Control(funds, L"DBMoreGrid"), 3, "the details grid after the cut transfer");
    Photograph(funds, L"page0");
    Expect(MarketFundsOfA001(host, funds, sim, L"page6") == before + 10000,
           "the money did not move exactly once");
    Expect(Codes(SimRequestsSince(sim, from)) == "90004 90002 90011", "the transfer was sent again");
  };
  WalkFunds(L"A001", walk, {{}, {L"--fault", L"close", L"--fault-on", L"90004", L"--fault-times", L"1"}});
}

// The journal settles what a cut reply left unknown: a transfer in whose reply is cut after
// the middleware booked it, No to the details question, the host closed; the same trader
// logs in from a new host process, one box tells that the transfer was verified as done
// (before the funds form shows), and the money moved once, never sent again.
void ScenarioOpsJournal() {
  const std::wstring dir = S.Work + L"\\" + S.Scenario;
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir, {L"--fault", L"close", L"--fault-on", L"90004", L"--fault-times", L"1"});
  const std::wstring dll = PrepareLibrary(dir, SampleWith(AimServersAt(sim.Port())));
  const std::vector<std::wstring> hostArgs = {L"--dll",  dll,   L"--trader", L"A001",
                                              L"--open", L"ex", L"--auto"};
  std::int64_t before = 0;
  std::size_t from = 0;
  {
    TChildProcess host(S.Host, hostArgs);
    HWND funds = OpenFundsAs(host, L"A001");
    before = MarketFundsOfA001(host, funds, sim, L"page6-before");
    from = SimRequests(sim.Log()).size();
    const auto texts = TransferIn100(host, funds, IDNO);
    const auto requests = SimRequestsSince(sim, from);
    Expect(Codes(requests) == "90004", "the cut transfer sent " + Codes(requests) + ", expected 90004");
    Expect(TellsMarketFunds({requests[0]}) == before + 10000, "the cut transfer did not book 100.00");
    Expect(AnyContains(texts, L"是否现在查询转账明细?"), "the form did not ask whether to query the details");
    Step("the reply was cut after booking; No to the details question");
    CloseFunds(funds);
    ExpectExit(host, 0);
    Step("host closed");
  }
  {
    TChildProcess host(S.Host, hostArgs);
    HWND login = WaitForForm(host, LoginName, LoginCaption);
    HWND pass = Control(login, L"txtPass");
    TypeText(pass, Password);
    Expect(WaitForText(pass, Password), "the typed password reads otherwise");
    ClickButton(Control(login, L"btnOk"));
    const auto texts = AnswerBoxesUntil(
        host, L"settled",
        [&] {
          HWND funds = FindTopByName(host.Id(), FundsName);
          return funds != nullptr && IsWindowVisible(funds);
        },
        "the funds form did not appear after the login");
    std::vector<std::wstring> settled;
    for (const std::wstring& text : texts)
      if (text.find(L"上次结果未知的划转") != std::wstring::npos) settled.push_back(text);
    Expect(settled.size() == 1 && settled[0].starts_with(L"上次结果未知的划转已核实：") &&
               settled[0].ends_with(L" 入金 100.00 已成功"),
           "the login did not tell the cut transfer as done in one box: " + Joined(texts));
    Step("the new login told: \"" + Utf8(settled[0]) + "\"");
    HWND funds = WaitForForm(host, FundsName, FundsCaption);
    Expect(MarketFundsOfA001(host, funds, sim, L"page6") == before + 10000,
           "the money did not move exactly once");
    int transfers = 0, details = 0;
    for (const TSimRequestLine& request : SimRequestsSince(sim, from)) {
      transfers += request.Code == "90004" ? 1 : 0;
      details += request.Code == "90002" ? 1 : 0;
    }
    Expect(transfers == 1 && details == 1, "after the cut transfer the requests were " +
                                               Codes(SimRequestsSince(sim, from)) +
                                               ", expected one transfer and one details query");
    CloseFunds(funds);
    ExpectExit(host, 0);
  }
  ExpectNothingOpened(dir);
}

// The simulator holds its replies back 5 s: the login dialog waits with its inputs
// disabled and its wait strip whole inside the narrow dialog; 取消 ends the login with
// "已取消" and leaves the dialog for another try.
void ScenarioLoginWait() {
  const std::wstring dir = S.Work + L"\\login-wait";
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  TSimulator sim(dir, {L"--delay", L"5000"});
  const std::wstring dll = PrepareLibrary(dir, SampleWith(AimServersAt(1)));
  const std::wstring server = L"127.0.0.1:" + std::to_wstring(sim.Port());
  TChildProcess host(
      S.Host, {L"--dll", dll, L"--trader", S.Trader, L"--open", L"host", L"--server", server, L"--auto"});
  HWND login = WaitForForm(host, LoginName, LoginCaption);
  HWND pass = Control(login, L"txtPass");
  HWND ok = Control(login, L"btnOk");
  HWND strip = Control(login, L"pnlWait");
  HWND cancel = Control(login, L"btnWaitCancel");
  TypeText(pass, Password);
  Expect(WaitForText(pass, Password), "the typed password reads otherwise");
  ClickButton(ok);
  // The connection's block shows first (the login shows each of its blocks); then the
  // reply is awaited.
  const auto before = AnswerBoxes(
      host, L"login-box", OkOnly, [&] { return IsWindowVisible(strip) != FALSE; },
      "the login's wait strip did not show");
  Expect(
      before.size() == 1 && before[0].find(L"127.0.0.1:" + std::to_wstring(sim.Port())) != std::wstring::npos,
      "before the wait the login told " + Joined(before));
  Expect(IsWindowEnabled(ok) == FALSE && IsWindowEnabled(pass) == FALSE,
         "the login's inputs are enabled during its wait");
  RECT client{}, button{};
  GetClientRect(login, &client);
  GetWindowRect(cancel, &button);
  MapWindowPoints(nullptr, login, reinterpret_cast<POINT*>(&button), 2);
  Expect(button.left >= client.left && button.right <= client.right && button.bottom <= client.bottom,
         "取消 lies outside the login dialog");
  DWORD_PTR result = 0;
  Expect(SendMessageTimeoutW(login, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0,
         "the login dialog did not answer WM_NULL during its wait");
  Photograph(login, L"login-waiting");
  ClickButton(cancel);
  const auto texts = AnswerBoxes(
      host, L"login-cancel", OkOnly,
      [&] { return !IsWindowVisible(strip) && !FindMessageBox(host.Id()) && IsWindowEnabled(ok) != FALSE; },
      "the cancelled login did not end");
  Expect(texts.size() == 1 && texts[0].find(L"已取消") != std::wstring::npos,
         "the cancelled login told " + Joined(texts));
  Expect(IsWindowVisible(login) != FALSE, "the login dialog closed after the cancel");
  Step("取消 ended the login; the dialog waits for another try");
  ClickButton(Control(login, L"btnExit"));
  ExpectExit(host, 0);
  ExpectNothingOpened(dir);
}

// The simulator holds every reply back 5 s: while the market funds query waits, the
// funds form answers a hung-window probe at once, repaints, shows its wait strip with
// the seconds, and 取消 ends the wait with "已取消" alone, long before the reply. Then
// the form closed during a second query cancels it and closes.
void ScenarioOpsWait() {
  WalkFunds(
      L"A001",
      [](TChildProcess& host, HWND funds, const TSimulator& sim) {
        ShowPage(funds, 6);
        HWND pass = Control(funds, L"txtMoneyPass7");
        TypePassword(funds, L"txtMoneyPass7", Password);
        HWND strip = Control(funds, L"pnlWait");
        HWND cancel = Control(funds, L"btnWaitCancel");
        HWND query = Control(funds, L"BitBtn1");
        Expect(!IsWindowVisible(strip), "the wait strip shows before any request");
        const std::size_t from = SimRequests(sim.Log()).size();
        ClickButton(query);
        Expect(WaitUntil([&] { return IsWindowVisible(strip) != FALSE || TextOf(pass).empty(); }),
               "the wait strip did not show");
        Expect(IsWindowVisible(strip) != FALSE, "the query ended before its wait strip showed");
        Step("the wait strip shows: \"" + Utf8(TextOf(Control(funds, L"lblWait"))) + "\"");
        Expect(IsWindowEnabled(query) == FALSE, "the query button is enabled during the wait");
        Expect(IsWindowEnabled(cancel) != FALSE, "取消 is disabled during the wait");

        // Alive: a probe with the hung-window abort answers within its 500 ms, and a repaint
        // asked for from outside is done while the request still waits.
        DWORD_PTR result = 0;
        const ULONGLONG probeStart = GetTickCount64();
        const LRESULT alive = SendMessageTimeoutW(funds, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result);
        Expect(alive != 0, "the funds form did not answer WM_NULL within 500 ms during the wait");
        Step("WM_NULL answered in " + std::to_string(GetTickCount64() - probeStart) + " ms during the wait");
        Expect(IsHungAppWindow(funds) == FALSE, "the funds form is taken for hung");
        InvalidateRect(funds, nullptr, TRUE);
        Expect(WaitUntil([&] { return GetUpdateRect(funds, nullptr, FALSE) == FALSE; }, 3000),
               "the funds form did not repaint during the wait");
        Expect(IsWindowVisible(strip) != FALSE, "the wait ended before the repaint was seen");
        Step("the funds form repainted during the wait");
        Photograph(funds, L"page6-waiting");

        const ULONGLONG cancelStart = GetTickCount64();
        ClickButton(cancel);
        ULONGLONG toldAfter = 0;
        const auto texts = AnswerBoxes(
            host, L"cancel",
            [&](const MessageBoxInfo& box) {
              if (toldAfter == 0) toldAfter = GetTickCount64() - cancelStart;
              return OkOnly(box);
            },
            [&] { return !IsWindowVisible(strip) && !FindMessageBox(host.Id()) && TextOf(pass).empty(); },
            "the cancelled query did not end");
        Step("取消 ended the wait; told after " + std::to_string(toldAfter) + " ms");
        Expect(texts == std::vector<std::wstring>{L"已取消"}, "the cancel told " + Joined(texts));
        Expect(IsWindowEnabled(query) != FALSE, "the query button stays disabled after the wait");
        const auto requests = SimRequestsSince(sim, from);
        Expect(Codes(requests) == "90011", "the cancelled query sent " + Codes(requests));

        // The form closed while a query waits: the query is cancelled, its worker ends,
        // and the form closes once the request has ended.
        TypePassword(funds, L"txtMoneyPass7", Password);
        ClickButton(query);
        Expect(WaitUntil([&] { return IsWindowVisible(strip) != FALSE || TextOf(pass).empty(); }),
               "the second wait strip did not show");
        PostMessageW(funds, WM_CLOSE, 0, 0);
        const auto closing = AnswerBoxes(
            host, L"close", OkOnly, [&] { return Gone(funds) && !FindMessageBox(host.Id()); },
            "the funds form did not close during its request");
        Expect(closing == std::vector<std::wstring>{L"已取消"}, "closing told " + Joined(closing));
        Step("closing the funds form during a query cancelled it and closed the form");
      },
      {{}, {L"--delay", L"5000"}});
}

// The query pages fill their grids from the middleware: transfer details (page 1), bank
// custody balance (page 3), bank funds balance (page 4) and market funds (page 6).
// The details grid as a screen reader in another process reads it: a table of the header
// row (the titles of Bank.ini), one row per record and the sums row; the market serials of
// A001's transfers in the shipped scenario, in the grid's order.
void ExpectDetailsReadable(HWND grid) {
  const std::vector<std::wstring> serials{L"2024012900000101", L"2024013000000117"};
  const std::optional<TAccessibleNode> table = ReadAccessible(grid);
  Expect(table.has_value(), "DBMoreGrid gives no accessible object");
  Expect(table->Role == ROLE_SYSTEM_TABLE && table->Name == L"DBMoreGrid",
         "DBMoreGrid's accessible object is no table named DBMoreGrid");
  Expect(table->Children.size() == serials.size() + 2,
         "DBMoreGrid's table has " + std::to_string(table->Children.size()) + " rows, expected the header, " +
             std::to_string(serials.size()) + " records and the sums");
  const std::wstring title = SampleValue("MoneyDBMoreGrid", "CompWaterID");
  const auto& header = table->Children.front().Children;
  std::size_t column = 0;
  while (column < header.size() && header[column].Name != title) ++column;
  Expect(column < header.size(), "the header row has no cell " + Utf8(title));
  for (std::size_t r = 0; r < serials.size(); ++r) {
    const auto& cells = table->Children[r + 1].Children;
    Expect(cells.size() == header.size(), "row " + std::to_string(r + 1) + " has another number of cells");
    Expect(cells[column].Name == title && cells[column].Value == serials[r],
           "row " + std::to_string(r + 1) + " reads " + Utf8(title) + " \"" + Utf8(cells[column].Value) +
               "\", expected " + Utf8(serials[r]));
  }
  Step("DBMoreGrid reads as a table of the header, " + std::to_string(serials.size()) +
       " records and the sums");
}

void ScenarioOpsQueries() {
  WalkFunds(L"A001", [](TChildProcess& host, HWND funds, const TSimulator& sim) {
    struct TQueryPage {
      int Page;
      const wchar_t* Password;  // the funds password input, if the page has one
      const wchar_t* Button;
      int Rows;
    };
    const TQueryPage pages[] = {{1, nullptr, L"btnOk2", 2},
                                {3, L"txtMoneyPass3", L"btnOk3", 1},
                                {4, L"txtMoneyPass5", L"btnOK5", 1},
                                {6, L"txtMoneyPass7", L"BitBtn1", 1}};
    for (const TQueryPage& q : pages) {
      ShowPage(funds, q.Page);
      HWND grid = Control(funds, FundsPages[q.Page].Grid);
      if (q.Password) TypePassword(funds, q.Password, Password);
      const std::size_t from = SimRequests(sim.Log()).size();
      ClickButton(Control(funds, q.Button));
      AnswerBoxes(
          host, L"query", OkOnly,
          [&] { return SimRequests(sim.Log()).size() > from && !FindMessageBox(host.Id()); },
          "the query of page " + std::to_string(q.Page) + " did not reach the simulator");
      Sync(funds);
      const auto requests = SimRequestsSince(sim, from);
      Expect(requests.size() == 1 && requests[0].Answer.starts_with("00000"),
             "the query of page " + std::to_string(q.Page) + " sent " + Codes(requests));
      ExpectGridRows(grid, q.Rows, Utf8(FundsPages[q.Page].Grid) + " of page " + std::to_string(q.Page));
      if (q.Page == 1) ExpectDetailsReadable(grid);
      Photograph(funds, L"page" + std::to_wstring(q.Page));
    }
  });
}

// ---- the log page ----

// The lines of a text, split at CR LF.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(L"\r\n", at);
    lines.push_back(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
    if (end == std::wstring::npos) return lines;
    at = end + 2;
  }
}

// The log pane holds a block titled `title` whose trader line names `trader`.
bool HoldsBlock(const std::vector<std::wstring>& lines, const std::wstring& title,
                const std::wstring& trader) {
  const std::wstring traderLine = SampleValue("Values", "hn0006") + trader;
  for (std::size_t i = 0; i + 2 < lines.size(); ++i)
    if (lines[i].find(L"【" + title + L"】") != std::wstring::npos && lines[i + 2] == traderLine) return true;
  return false;
}

// The funds password typed at the login and the transfer shows nowhere in the pane: no
// field has it as its value, and it is in no line but as a part of the account number.
void ExpectNoPassword(const std::vector<std::wstring>& lines) {
  for (const std::wstring& line : lines) {
    const std::size_t colon = line.find(L"：");
    const std::wstring value = colon == std::wstring::npos ? line : line.substr(colon + 1);
    Expect(value.find_first_not_of(L' ') == std::wstring::npos ||
               value.substr(value.find_first_not_of(L' ')) != Password,
           "a log line shows the funds password: \"" + Utf8(line) + "\"");
    std::wstring rest = line;
    for (std::size_t at; (at = rest.find(L"6222020012345678")) != std::wstring::npos;) rest.erase(at, 16);
    Expect(rest.find(Password) == std::wstring::npos,
           "a log line holds the funds password: \"" + Utf8(line) + "\"");
  }
}

// After the login and a transfer of A001 through the host, the log page holds their
// blocks and no password. A line of the transfer's block made bold and centred from the
// tool bar shows so in the native pane; the pane saved through the save dialog is rich
// text whose text the wrapper of this scenario compares (unrtf) with the pane's text
// written beside it, ops-logs-pane.txt.
void ScenarioOpsLogs() {
  WalkFunds(L"A001", [](TChildProcess& host, HWND funds, const TSimulator&) {
    TransferIn100(host, funds);
    ShowPage(funds, 8);
    HWND rich = Control(funds, L"RichLogs");
    HWND bar = Control(funds, L"ToolbarLogs");
    const std::wstring text = TextOf(rich);
    const std::vector<std::wstring> lines = LinesOf(text);
    const std::wstring transfer = SampleValue("OptionKind", "Item3");
    Expect(HoldsBlock(lines, SampleValue("OptionKind", "Item0"), L"A001"),
           "the log page holds no block of the login");
    Expect(HoldsBlock(lines, transfer, L"A001"), "the log page holds no block of the transfer");
    ExpectNoPassword(lines);
    Step("the log page holds the login's and the transfer's blocks, no password");

    // The last block's title line, selected as a drag over it does.
    int line = -1, start = 0;
    for (int i = 0, at = 0; i < static_cast<int>(lines.size());
         at += static_cast<int>(lines[i].size()) + 1, ++i)
      if (lines[i].find(L"【" + transfer + L"】") != std::wstring::npos) line = i, start = at;
    Expect(line >= 0, "the transfer's block has no title line");
    SelectRich(rich, start, static_cast<int>(lines[line].size()));
    constexpr int Save = 0, Bold = 2, Left = 6, Mid = 7;  // tool bar positions, grooves counted
    ClickToolButton(bar, Bold);
    ClickToolButton(bar, Mid);
    Expect(WaitUntil([&] { return RichSelectionBold(rich) && RichParagraphAlignment(rich) == PFA_CENTER; },
                     5000),
           "the selected line is not bold and centred");
    Expect(ToolButtonChecked(bar, Bold + 1) && ToolButtonChecked(bar, Mid + 1) &&
               !ToolButtonChecked(bar, Left + 1),
           "the tool bar does not show bold and centre down");
    Step("line " + std::to_string(line) + " made bold and centred");
    Photograph(funds, L"page8");

    const std::wstring dir = S.Work + L"\\" + S.Scenario;
    const std::wstring file = NativePath(dir + L"\\ops-logs-saved.log");
    DeleteFileW(file.c_str());
    ClickToolButton(bar, Save);
    HWND dialog = WaitForWindow([&] { return FindFileDialog(host.Id()); });
    Expect(dialog != nullptr, "no save dialog came up");
    Photograph(dialog, L"save-dialog");
    ConfirmFileDialog(dialog, file);
    Expect(WaitUntil([&] { return Gone(dialog) && FileExists(file); }),
           "the log was not saved to " + Utf8(file));
    Expect(!FindMessageBox(host.Id()), "a message box came up after saving");
    Expect(ReadFileBytes(file).starts_with("{\\rtf1"), "the saved log is no rich text");
    WriteFileBytes(dir + L"\\ops-logs-pane.txt", Utf8(TextOf(rich)));
    Step("the log saved as rich text to " + Utf8(file));
  });
}

// ---- the online-bank and UnionPay pages ----

// The simulator's market of ops-web: trader W001 with one account whose bank works online
// both ways (BankType 3) and allows UnionPay.
constexpr char WebScenario[] = R"(; ops-web: one online-bank account
[market]
Name=网银测试市场

[bank 021]
Name=网银测试银行
WebUrl=http://127.0.0.1:8080/ebank/021/pay.do
UnionPayUrl=http://127.0.0.1:8080/unionpay/pay.do?Memo=银联入金

[params 021]
50005=0
50006=0
IFRATE=1
PASSWORD=
UNIONPAYIN=0
UNIONPAYOUT=0

[trader W001]
Name=王五
FundsPassword=123456
MarketFunds=1000.00

[account]
Trader=W001
BankID=021
CustBankAcctNo=6210000000000021
MoneyType=0
BankType=3
)";

constexpr wchar_t WebTrader[] = L"W001";
constexpr char WebPage[] = "http://127.0.0.1:8080/ebank/021/pay.do?TradeNo=W001&BankID=021&";

// The lines the library handed to the shell so far.
std::vector<std::string> ShellOpened(const std::wstring& dir) {
  std::vector<std::string> lines;
  const std::string text = ReadFileBytes(dir + L"\\shell-open.log");
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Waits until the shell got one more address than `before`, failing on any message box.
std::string NextShellOpen(const TChildProcess& host, const std::wstring& dir, std::size_t before,
                          const std::string& what) {
  Expect(WaitUntil([&] {
           if (auto box = FindMessageBox(host.Id())) {
             Photograph(box->Wnd, L"box");
             Fail(what + " showed the box \"" + Utf8(box->Text) + "\"");
           }
           return ShellOpened(dir).size() > before;
         }),
         what + " handed nothing to the shell");
  const std::vector<std::string> opened = ShellOpened(dir);
  Expect(opened.size() == before + 1,
         what + " handed " + std::to_string(opened.size() - before) + " addresses to the shell");
  Step(what + " opened " + opened.back());
  return opened.back();
}

// A "file:" address of the library's as a path of this machine.
std::wstring PathOfFileUrl(const std::string& url) {
  Expect(url.starts_with("file:///"), "no file address: " + url);
  std::string path;
  for (std::size_t i = 8; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return NativePath(Wide(path));
}

// W001 logs in beside the sample with NetBank on (and WindowOpenURL as given), page 0
// offers the online-bank button in place of the transfer button, and `walk` runs over it.
void WalkWebFunds(const std::wstring& dir, bool windowOpenUrl,
                  const std::function<void(TChildProcess&, HWND funds)>& walk) {
  Expect(MakeDirectories(dir), "cannot create " + Utf8(dir));
  const std::wstring scenario = dir + L"\\web-scenario.ini";
  WriteFileBytes(scenario, WebScenario);
  TSimulator sim(dir, {L"--scenario", scenario});
  std::vector<TIniEdit> edits = AimServersAt(sim.Port());
  edits.push_back({"system", "NetBank", "1"});
  edits.push_back({"system", "WindowOpenURL", windowOpenUrl ? "1" : "0"});
  const std::wstring dll = PrepareLibrary(dir, SampleWith(edits));
  TChildProcess host(S.Host, {L"--dll", dll, L"--trader", WebTrader, L"--open", L"ex", L"--auto"});
  HWND funds = OpenFundsAs(host, WebTrader);
  ShowPage(funds, 0);
  HWND http = Control(funds, L"btnHttp");
  Expect(IsWindowVisible(http) && IsWindowEnabled(http), "btnHttp is not there to click");
  Expect(TextOf(http) == L"网上出入金", "btnHttp reads \"" + Utf8(TextOf(http)) + "\"");
  Expect(!IsWindowVisible(Control(funds, L"btnOk1")), "the transfer button shows beside btnHttp");
  Step("page 0 offers 网上出入金 in place of the transfer button");
  walk(host, funds);
  CloseFunds(funds);
  ExpectExit(host, 0);
}

// The online-bank button of an account with BankType 3 opens the middleware's page through
// the shell; with WindowOpenURL on, the web window "浏览" shows it, or, where no browser
// control can show pages (Wine here), the shell does. The UnionPay button posts its
// parameters through a page that the shell opens.
void ScenarioOpsWeb() {
  const std::wstring base = S.Work + L"\\" + S.Scenario;
  WalkWebFunds(base + L"\\shell", false, [&](TChildProcess& host, HWND funds) {
    const std::wstring dir = base + L"\\shell";
    TypeInto(funds, L"txtMoney1", L"2.5");
    Photograph(funds, L"page0");
    ClickButton(Control(funds, L"btnHttp"));
    const std::string url = NextShellOpen(host, dir, 0, "the online-bank button");
    Expect(url.starts_with(WebPage), "the shell got " + url + ", expected the page " + WebPage);
    Expect(url.find("&TradeType=1&Amount=250&") != std::string::npos,
           "the address does not ask for 2.50 in: " + url);

    HWND unionPay = Control(funds, L"btn_UnionPayIn");
    Expect(IsWindowVisible(unionPay) && TextOf(unionPay) == L"银联入金",
           "the UnionPay button reads \"" + Utf8(TextOf(unionPay)) + "\"");
    ClickButton(unionPay);
    const std::string posted = NextShellOpen(host, dir, 1, "the UnionPay button");
    const std::string page = ReadFileBytes(PathOfFileUrl(posted));
    Expect(page.find("action=\"http://127.0.0.1:8080/unionpay/pay.do\"") != std::string::npos &&
               page.find("name=\"Memo\" value=\"银联入金\"") != std::string::npos &&
               page.find("name=\"TradeNo\" value=\"W001\"") != std::string::npos,
           "the posted page does not carry the UnionPay parameters: " + page);
    Step("the posted page carries the UnionPay parameters in UTF-8");
    Photograph(funds, L"page0-opened");
  });

  WalkWebFunds(base + L"\\window", true, [&](TChildProcess& host, HWND funds) {
    const std::wstring dir = base + L"\\window";
    ClickButton(Control(funds, L"btnHttp"));
    HWND web = nullptr;
    Expect(WaitUntil([&] {
             if (auto box = FindMessageBox(host.Id())) Fail("a box came up: \"" + Utf8(box->Text) + "\"");
             HWND w = FindTopByName(host.Id(), L"frmWebBrowser");
             if (w && IsWindowVisible(w)) web = w;
             return web != nullptr || !ShellOpened(dir).empty();
           }),
           "the online-bank button showed no web window and opened nothing");
    if (web != nullptr) {
      Expect(TextOf(web) == L"浏览", "the web window reads \"" + Utf8(TextOf(web)) + "\"");
      Photograph(web, L"web-window");
      PressKey(web, VK_ESCAPE);
      ExpectClosed(web, "the web window");
      Step("the web window 浏览 showed the page and Escape closed it");
    } else {
      const std::vector<std::string> opened = ShellOpened(dir);
      Expect(
          opened.size() == 1 && opened[0].starts_with(WebPage),
          "without a browser control the shell got " + (opened.empty() ? std::string("nothing") : opened[0]));
      Expect(FindTopByName(host.Id(), L"frmWebBrowser") == nullptr, "a web window was made all the same");
      Step("no browser control here: the default browser got " + opened[0]);
    }
    Photograph(funds, L"page0-window");
  });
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
    else if (S.Scenario == L"login-tls")
      ScenarioLoginTls();
    else if (S.Scenario == L"funds-a001")
      ScenarioFundsA001();
    else if (S.Scenario == L"funds-a002")
      ScenarioFundsA002();
    else if (S.Scenario == L"funds-a003")
      ScenarioFundsA003();
    else if (S.Scenario == L"ops-transfer")
      ScenarioOpsTransfer();
    else if (S.Scenario == L"ops-refused")
      ScenarioOpsRefused();
    else if (S.Scenario == L"ops-password")
      ScenarioOpsPassword();
    else if (S.Scenario == L"ops-cut")
      ScenarioOpsCut();
    else if (S.Scenario == L"ops-journal")
      ScenarioOpsJournal();
    else if (S.Scenario == L"ops-queries")
      ScenarioOpsQueries();
    else if (S.Scenario == L"login-wait")
      ScenarioLoginWait();
    else if (S.Scenario == L"ops-wait")
      ScenarioOpsWait();
    else if (S.Scenario == L"ops-logs")
      ScenarioOpsLogs();
    else if (S.Scenario == L"ops-web")
      ScenarioOpsWeb();
    else if (S.Scenario == L"ops-amounts")
      ScenarioOpsAmounts();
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
    else if (key == L"--config")
      S.Config = value;
    else if (key == L"--trader")
      S.Trader = value;
    else if (key == L"--proxy-port")
      S.ProxyPort = value;
    else if (key == L"--proxy-log")
      S.ProxyLog = value;
    else if (key == L"--tls-port")
      S.TlsPort = value;
    else if (key == L"--tls-pin")
      S.TlsPin = value;
    else if (key == L"--tls-log")
      S.TlsLog = value;
  }
  if (S.Scenario.empty() || S.Host.empty() || S.Dll.empty() || S.Out.empty() || S.Work.empty()) {
    std::fprintf(stderr, "usage: vantrel_e2e --scenario NAME --host EXE --dll DLL --out DIR --work DIR\n");
    return 2;
  }
  // Every message box text read, for the secret scan after the tests.
  vantrel::e2e::RecordMessageBoxesIn(S.Out + L"\\" + S.Scenario + L"-message-boxes.txt");
  return vantrel::e2e::Run();
}
