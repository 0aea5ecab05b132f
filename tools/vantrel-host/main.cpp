// vantrel-host: a small host trading client that loads Vantrel.dll the way a real host
// does, makes one of its opening calls and answers the library's verify question.
//
//   vantrel-host.exe [--dll PATH] [--trader ID] [--open ex | --open host --server HOST:PORT]
//                    [--verify allow | --verify refuse --refusal TEXT] [--auto]
//
// With --auto the verify answer is registered and the opening call made at once; the
// program exits when the call returns. Exit codes: 0 done, 2 bad arguments, 3 the
// library could not be loaded, 4 an export is missing, 5 the library stayed loaded.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t WindowClass[] = L"VantrelHostWindow";
constexpr wchar_t WindowTitle[] = L"资金划转演示主机";
// The property is read back by this exact string when the atoms are freed, so Name and Unname must
// keep using the same constant.
constexpr wchar_t NameProperty[] = L"VantrelName";
// WM_COPYDATA messages with any other dwData get 0 and are neither counted nor shown in the status
// line.
constexpr ULONG_PTR VerifyDataWord = 1911;
// Posted, not sent, so the automatic opening call starts from the message loop after WinMain has
// finished its setup.
constexpr UINT WmAutoOpen = WM_APP + 1;

enum ExitCode { ExitDone = 0, ExitUsage = 2, ExitNoLibrary = 3, ExitNoExport = 4, ExitStillLoaded = 5 };

// Values run on from 101, so the radio pairs are 102/103 and 105/106. CheckRadioButton clears
// every button in an id range, so the two members of a pair must stay adjacent, with no other
// control's id between them.
enum ControlId {
  IdTrader = 101,
  IdOpenEx,
  IdOpenHost,
  IdServer,
  IdAllow,
  IdRefuse,
  IdRefusal,
  IdOpen,
  IdStatus,
};

using SetVantrelVerifyFn = void(__stdcall*)(HWND, const char*);
using OpenVantrelExFn = void(__stdcall*)(HWND, const char*);
using OpenVantrelFn = void(__stdcall*)(HWND, const char*, int, const char*);

// Dll has no default here because ParseOptions works it out from the program's own directory. The
// other values prefill the window's controls, and OpenFunds reads the controls, not this struct,
// so edits made in the window win.
struct Options {
  std::wstring Dll;
  std::wstring Trader;
  bool OpenHost = false;
  std::wstring Server = L"127.0.0.1:11111";
  bool Refuse = false;
  std::wstring Refusal;
  bool Auto = false;
};

// The function pointers are valid only while Module stays loaded. LoadLibraryOrSay reports success
// only with all three set, so OpenFunds calls them without checking.
struct Library {
  HMODULE Module = nullptr;
  SetVantrelVerifyFn SetVerify = nullptr;
  OpenVantrelExFn OpenEx = nullptr;
  OpenVantrelFn Open = nullptr;
};

struct HostState {
  Options Opts;
  Library Lib;
  HWND Main = nullptr;
  HFONT Font = nullptr;
  int VerifyCount = 0;
  // True from just before the verify registration until the opening call returns. Messages still
  // reach MainProc in that time, so this flag blocks a second opening call and keeps WM_CLOSE from
  // destroying the owner window.
  bool InCall = false;
};

HostState g;

// The result keeps its trailing separator, so a file name can be appended directly:
// C:\demo\vantrel-host.exe gives C:\demo\. Without any separator it is empty, which leaves a bare
// file name for the loader to search for.
std::wstring ExeDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  const size_t slash = buf.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : buf.substr(0, slash + 1);
}

// The library takes GBK (code page 936), whatever the system's ANSI page is.
std::string ToGbk(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures. The length is passed explicitly, so no terminator is counted and
  // the string gets exactly the converted bytes; two Chinese characters, for example, need four
  // bytes.
  const int n =
      WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void WriteError(const std::wstring& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  // A windowed program started without a console or redirection may have no error handle; the text
  // is then dropped, which is why load failures also show a message box.
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  const std::string utf8 = [&] {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out + "\n";
  }();
  DWORD written = 0;
  WriteFile(err, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

constexpr wchar_t Usage[] =
    L"用法: vantrel-host.exe [--dll PATH] [--trader ID] [--open ex | --open host --server HOST:PORT]\n"
    L"                       [--verify allow | --verify refuse --refusal TEXT] [--auto]";

// On a bad argument the result is empty and error holds the text to print. A repeated option
// overwrites the earlier one, so the last wins.
std::optional<Options> ParseOptions(std::wstring& error) {
  Options o;
  o.Dll = ExeDirectory() + L"Vantrel.dll";
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return o;
  // Copies everything after the program name before the block is freed; CommandLineToArgvW returns
  // the pointers and strings in a single allocation, so one LocalFree releases them all.
  std::vector<std::wstring> args(argv + 1, argv + argc);
  LocalFree(argv);
  bool serverGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    // Takes the next argument as the value and advances the loop's own index, so the loop does not
    // see it as an option. The value is not inspected: "--trader --auto" sets the trader to
    // "--auto" and leaves Auto off.
    auto value = [&](std::wstring& out) {
      if (i + 1 >= args.size()) {
        error = a + L" 缺少参数值";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::wstring v;
    if (a == L"--dll") {
      if (!value(o.Dll)) return std::nullopt;
    } else if (a == L"--trader") {
      if (!value(o.Trader)) return std::nullopt;
    } else if (a == L"--open") {
      if (!value(v)) return std::nullopt;
      if (v != L"ex" && v != L"host") {
        error = L"--open 只能是 ex 或 host";
        return std::nullopt;
      }
      o.OpenHost = v == L"host";
    } else if (a == L"--server") {
      if (!value(o.Server)) return std::nullopt;
      serverGiven = true;
    } else if (a == L"--verify") {
      if (!value(v)) return std::nullopt;
      if (v != L"allow" && v != L"refuse") {
        error = L"--verify 只能是 allow 或 refuse";
        return std::nullopt;
      }
      o.Refuse = v == L"refuse";
    } else if (a == L"--refusal") {
      if (!value(o.Refusal)) return std::nullopt;
    } else if (a == L"--auto") {
      o.Auto = true;
    } else {
      error = L"未知参数: " + a;
      return std::nullopt;
    }
  }
  // With --auto nobody can correct the server box before the call, so the address must be given
  // explicitly. Without it the default address is simply shown for editing.
  if (o.OpenHost && o.Auto && !serverGiven) {
    error = L"--open host 需要 --server HOST:PORT";
    return std::nullopt;
  }
  return o;
}

// "HOST:PORT" with a port from 1 to 65535.
bool SplitServer(const std::wstring& text, std::wstring& host, int& port) {
  const size_t colon = text.rfind(L':');
  if (colon == std::wstring::npos || colon == 0) return false;
  const std::wstring portText = text.substr(colon + 1);
  // Five digits at most keep the number within 99999, so the conversion cannot overflow; the range
  // test at the end then rejects 0 and 65536 upwards. In that last case host and port have already
  // been written, so callers must use them only on true.
  if (portText.empty() || portText.size() > 5) return false;
  for (wchar_t c : portText)
    if (c < L'0' || c > L'9') return false;
  port = std::wcstol(portText.c_str(), nullptr, 10);
  host = text.substr(0, colon);
  return port > 0 && port <= 65535;
}

std::wstring ErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own buffer, hence the cast of &buf
  // and the LocalFree. A code without a system message leaves buf null and yields only the number
  // in brackets.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::wstring text = buf ? buf : L"";
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return text + L" (" + std::to_wstring(code) + L")";
}

// Returns ExitDone or the exit code for the failure. When an export is missing the module stays
// loaded and Module stays set, so the caller has to free it.
int LoadLibraryOrSay(HWND owner) {
  g.Lib.Module = LoadLibraryW(g.Opts.Dll.c_str());
  if (!g.Lib.Module) {
    const std::wstring text = L"无法加载资金划转模块：\n" + g.Opts.Dll + L"\n" + ErrorText(GetLastError());
    WriteError(text);
    MessageBoxW(owner, text.c_str(), WindowTitle, MB_OK | MB_ICONERROR);
    return ExitNoLibrary;
  }
  auto find = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(g.Lib.Module, name)); };
  // GetProcAddress matches names exactly, so a 32-bit library must export these __stdcall
  // functions undecorated; a name such as _OpenVantrel@16 would not be found.
  g.Lib.SetVerify = reinterpret_cast<SetVantrelVerifyFn>(find("SetVantrelVerify"));
  g.Lib.OpenEx = reinterpret_cast<OpenVantrelExFn>(find("OpenVantrelEx"));
  g.Lib.Open = reinterpret_cast<OpenVantrelFn>(find("OpenVantrel"));
  if (!g.Lib.SetVerify || !g.Lib.OpenEx || !g.Lib.Open) {
    const std::wstring text = L"资金划转模块缺少导出函数：\n" + g.Opts.Dll;
    WriteError(text);
    MessageBoxW(owner, text.c_str(), WindowTitle, MB_OK | MB_ICONERROR);
    return ExitNoExport;
  }
  return ExitDone;
}

// ---- the main window ----

void Name(HWND wnd, const wchar_t* name) {
  // A global atom can be turned back into its text by other processes, which a pointer stored in
  // the property could not. Global atoms outlive the process and are counted, so each one added
  // here needs a matching delete in Unname.
  SetPropW(wnd, NameProperty, reinterpret_cast<HANDLE>(GlobalAddAtomW(name)));
}

void Unname(HWND wnd) {
  // RemovePropW hands back the stored atom, or null for a window that has no name; the test below
  // skips that case, so a second call does nothing.
  const ATOM atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(wnd, NameProperty)));
  if (atom) GlobalDeleteAtom(atom);
}

BOOL CALLBACK UnnameChild(HWND wnd, LPARAM) {
  Unname(wnd);
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

// The screen's DPI; the layout below is in pixels at 96 DPI.
int ScreenDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

// At 144 DPI, 12 becomes 18; at 96 DPI values are unchanged.
int Scale(int logical) { return MulDiv(logical, ScreenDpi(), 96); }

HWND AddControl(const wchar_t* cls, const wchar_t* text, DWORD style, int id, const wchar_t* name, int x,
                int y, int w, int h, DWORD exStyle = 0) {
  // The parent is g.Main, so it must be set before the first control is created. For a child
  // window the menu argument carries the control id.
  HWND c = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, Scale(x), Scale(y), Scale(w),
                           Scale(h), g.Main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(g.Font), FALSE);
  if (name) Name(c, name);
  return c;
}

std::wstring TextOf(int id) {
  HWND c = GetDlgItem(g.Main, id);
  const int n = GetWindowTextLengthW(c);
  // One extra character leaves room for the terminator that GetWindowTextW writes; the resize
  // below cuts it off again.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(c, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

bool Checked(int id) { return IsDlgButtonChecked(g.Main, id) == BST_CHECKED; }

void SetStatus(const std::wstring& text) { SetDlgItemTextW(g.Main, IdStatus, text.c_str()); }

void UpdateEnabled() {
  EnableWindow(GetDlgItem(g.Main, IdServer), Checked(IdOpenHost));
  EnableWindow(GetDlgItem(g.Main, IdRefusal), Checked(IdRefuse));
}

// Runs inside WM_CREATE and reads g.Main and g.Opts, so both must be set by then. Creation order
// is also the Tab order.
void CreateControls() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW lf = metrics.lfMessageFont;
  // A negative height asks for the character height, not the cell height: 12 pixels at 96 DPI is 9
  // points.
  lf.lfHeight = -Scale(12);
  wcscpy(lf.lfFaceName, L"宋体");
  lf.lfCharSet = GB2312_CHARSET;
  g.Font = CreateFontIndirectW(&lf);

  const Options& o = g.Opts;
  AddControl(L"STATIC", L"交易商号：", 0, 0, L"lblTrader", 12, 16, 90, 20);
  AddControl(L"EDIT", o.Trader.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, IdTrader, L"txtTrader", 110, 12, 200, 22,
             WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", L"打开方式：", 0, 0, L"lblOpen", 12, 48, 90, 20);
  // WS_GROUP starts a radio group that lasts until the next control with that style. Automatic
  // radio buttons clear only others in their group, so the open and verify choices stay
  // independent; the edit boxes after each pair carry the style to end it.
  AddControl(L"BUTTON", L"服务器列表 (OpenVantrelEx)", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, IdOpenEx,
             L"rbOpenEx", 110, 46, 250, 20);
  AddControl(L"BUTTON", L"指定服务器 (OpenVantrel)", BS_AUTORADIOBUTTON, IdOpenHost, L"rbOpenHost", 110, 70,
             250, 20);
  AddControl(L"STATIC", L"服务器：", 0, 0, L"lblServer", 12, 100, 90, 20);
  AddControl(L"EDIT", o.Server.c_str(), WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, IdServer, L"txtServer", 110,
             96, 200, 22, WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", L"验证应答：", 0, 0, L"lblVerify", 12, 132, 90, 20);
  AddControl(L"BUTTON", L"允许", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, IdAllow, L"rbAllow", 110, 130,
             80, 20);
  AddControl(L"BUTTON", L"拒绝", BS_AUTORADIOBUTTON, IdRefuse, L"rbRefuse", 200, 130, 80, 20);
  AddControl(L"STATIC", L"拒绝提示：", 0, 0, L"lblRefusal", 12, 162, 90, 20);
  AddControl(L"EDIT", o.Refusal.c_str(), WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, IdRefusal, L"txtRefusal",
             110, 158, 250, 22, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", L"打开资金划转", WS_TABSTOP | BS_DEFPUSHBUTTON, IdOpen, L"btnOpen", 110, 194, 130,
             28);
  AddControl(L"STATIC", L"", SS_LEFTNOWORDWRAP, IdStatus, L"lblStatus", 12, 236, 360, 20);
  // Setting the buttons this way sends no BN_CLICKED, so UpdateEnabled has to be called by hand
  // once both pairs are set.
  CheckRadioButton(g.Main, IdOpenEx, IdOpenHost, o.OpenHost ? IdOpenHost : IdOpenEx);
  CheckRadioButton(g.Main, IdAllow, IdRefuse, o.Refuse ? IdRefuse : IdAllow);
  UpdateEnabled();
}

// Registers this window as the verify host, then makes the chosen opening call; returns
// when the library's dialogs have closed.
void OpenFunds() {
  if (g.InCall) return;
  std::wstring host;
  int port = 0;
  const bool openHost = Checked(IdOpenHost);
  // A malformed address ends here, before InCall is set and before anything is registered with the
  // library.
  if (openHost && !SplitServer(TextOf(IdServer), host, port)) {
    MessageBoxW(g.Main, L"服务器地址应为 主机:端口，例如 127.0.0.1:11111", WindowTitle,
                MB_OK | MB_ICONWARNING);
    return;
  }
  // These strings live until the function returns, so the pointers handed to the library stay
  // valid for the whole opening call.
  const std::string trader = ToGbk(TextOf(IdTrader));
  const std::string refusal = ToGbk(TextOf(IdRefusal));
  g.InCall = true;
  SetStatus(L"资金划转已打开");
  // Registered before the opening call, so a verify question asked during that call already has a
  // window to go to. The refusal text is passed whichever answer is selected.
  g.Lib.SetVerify(g.Main, refusal.c_str());
  if (openHost) {
    const std::string hostGbk = ToGbk(host);
    g.Lib.Open(g.Main, hostGbk.c_str(), port, trader.c_str());
  } else {
    g.Lib.OpenEx(g.Main, trader.c_str());
  }
  g.InCall = false;
  SetStatus(L"资金划转已关闭");
}

// The radio button is read when the question arrives, not when the opening call was made, so the
// current selection decides. A nonzero result refuses and 0 allows.
LRESULT OnCopyData(HWND from, const COPYDATASTRUCT* data) {
  if (!data || data->dwData != VerifyDataWord) return 0;
  const bool refuse = Checked(IdRefuse);
  ++g.VerifyCount;
  wchar_t line[160];
  swprintf(line, 160, L"验证请求 %d（窗口 %p）：%ls", g.VerifyCount, static_cast<void*>(from),
           refuse ? L"拒绝" : L"允许");
  SetStatus(line);
  return refuse ? 1 : 0;
}

LRESULT CALLBACK MainProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // CreateWindowExW has not returned yet, so the handle is stored here for the helpers that
      // work through g.Main.
      g.Main = wnd;
      CreateControls();
      // Named last: whoever finds the window by its name finds it complete.
      Name(wnd, L"frmHost");
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == IdOpen && HIWORD(wp) == BN_CLICKED) {
        OpenFunds();
      } else if (HIWORD(wp) == BN_CLICKED) {
        UpdateEnabled();
      }
      return 0;
    case WmAutoOpen:
      // Blocks until the library's dialogs have closed; destroying the window afterwards ends the
      // message loop, and with it the automatic run.
      OpenFunds();
      DestroyWindow(wnd);
      return 0;
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<HWND>(wp), reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case WM_CLOSE:
      if (g.InCall) return 0;  // the library's dialog is still open over this window
      DestroyWindow(wnd);
      return 0;
    case WM_DESTROY:
      // The parent gets WM_DESTROY while its children still exist, so their atoms can still be
      // found and freed here.
      EnumChildWindows(wnd, UnnameChild, 0);
      Unname(wnd);
      PostQuitMessage(ExitDone);
      return 0;
    default:
      return DefWindowProcW(wnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  std::wstring error;
  std::optional<Options> opts = ParseOptions(error);
  if (!opts) {
    WriteError(error + L"\n" + Usage);
    return ExitUsage;
  }
  // Must come before the window is created, because WM_CREATE fills the controls from these
  // options.
  g.Opts = *opts;

  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour used as a class brush is given as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = WindowClass;
  RegisterClassExW(&wc);

  HWND wnd = CreateWindowExW(0, WindowClass, WindowTitle, WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, 40, 40,
                             Scale(400), Scale(310), nullptr, nullptr, instance, nullptr);
  if (!wnd) return ExitUsage;
  // A launcher may ask for a hidden start; the window is shown all the same.
  ShowWindow(wnd, show == SW_HIDE ? SW_SHOWNORMAL : show);
  UpdateWindow(wnd);

  // Loaded after the window exists, so that a failure message has an owner.
  const int loaded = LoadLibraryOrSay(wnd);
  if (loaded != ExitDone) {
    DestroyWindow(wnd);
    if (g.Lib.Module) FreeLibrary(g.Lib.Module);
    return loaded;
  }
  if (g.Opts.Auto) PostMessageW(wnd, WmAutoOpen, 0, 0);

  MSG msg;
  // Ends on WM_QUIT (0) and on an error (-1) alike.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Gives an ordinary window the Tab and arrow key handling of a dialog. A message it has
    // handled must not be dispatched a second time.
    if (IsDialogMessageW(wnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (g.Font) DeleteObject(g.Font);

  // The library tidies up in its unload; afterwards it must be gone from the process.
  FreeLibrary(g.Lib.Module);
  // FreeLibrary drops one reference only, so a handle found here means something else still holds
  // the module.
  if (GetModuleHandleW(g.Opts.Dll.c_str()) != nullptr) {
    WriteError(L"资金划转模块卸载后仍在进程中");
    return ExitStillLoaded;
  }
  return ExitDone;
}
