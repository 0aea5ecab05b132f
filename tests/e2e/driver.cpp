// The end-to-end driver: runs under Wine, starts vantrel-host with Vantrel.dll and
// drives the real windows from outside, as a user or an accessibility tool would.
//
//   vantrel_e2e.exe --scenario NAME --host HOST.EXE --dll VANTREL.DLL --out SHOTS_DIR --work SCRATCH_DIR
//
// Every window it checks is saved as SHOTS_DIR/NAME-WINDOW.png. Exit code 0 when the
// scenario passed, 1 with the reason on stderr when it did not.

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "win_probe.h"

namespace vantrel::e2e {
namespace {

struct Settings {
  std::wstring Scenario, Host, Dll, Out, Work;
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
  }
  if (S.Scenario.empty() || S.Host.empty() || S.Dll.empty() || S.Out.empty() || S.Work.empty()) {
    std::fprintf(stderr, "usage: vantrel_e2e --scenario NAME --host EXE --dll DLL --out DIR --work DIR\n");
    return 2;
  }
  return vantrel::e2e::Run();
}
