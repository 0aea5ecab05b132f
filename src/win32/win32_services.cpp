// The system's dialogs and facts for the ui model: message boxes, the common dialogs,
// the clipboard, the shell's browser, the screen, the mouse and Caps Lock.

#include <windows.h>
// (needs the types of windows.h)
#include <commdlg.h>
#include <shellapi.h>

#include <cwchar>
#include <vector>

#include "common/file_system.h"
#include "common/wide_text.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

// "desc|*.x|desc|*.y" -> "desc\0*.x\0desc\0*.y\0\0".
std::wstring FilterOf(const std::string& filter) {
  std::wstring out = WidenUtf8(filter);
  for (wchar_t& c : out)
    if (c == L'|') c = L'\0';
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

// A system colour of the model becomes the colour it shows now.
COLORREF DialogColour(TColor colour) { return ToColorRef(colour, RGB(0, 0, 0)); }

HWND OwnerForDialog(TWin32Backend& b, TForm* owner) {
  if (owner)
    if (HWND wnd = b.WindowOf(*owner)) return wnd;
  if (TForm* top = Application().TopModalForm())
    if (HWND wnd = b.WindowOf(*top)) return wnd;
  if (Application().OwnerWindow()) return reinterpret_cast<HWND>(Application().OwnerWindow());
  return GetActiveWindow();
}

}  // namespace

int TWin32Backend::ShowMessageDialog(TForm* owner, const std::string& text, const std::string& title,
                                     unsigned flags) {
  return MessageBoxW(OwnerForDialog(*this, owner), WidenUtf8(text).c_str(), WidenUtf8(title).c_str(), flags);
}

std::optional<TSaveDialogResult> TWin32Backend::SaveDialog(TForm* owner, const TSaveDialogOptions& options) {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring initial = WidenUtf8(options.FileName);
  wcsncpy(file.data(), initial.c_str(), file.size() - 1);
  const std::wstring filter = FilterOf(options.Filter);
  const std::wstring title = WidenUtf8(options.Title);
  const std::wstring ext = WidenUtf8(options.DefaultExt);
  const std::wstring dir = WidenUtf8(options.InitialDir);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = OwnerForDialog(*this, owner);
  ofn.lpstrFilter = options.Filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, options.FilterIndex));
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
              (options.OverwritePrompt ? OFN_OVERWRITEPROMPT : 0);
  if (!GetSaveFileNameW(&ofn)) return std::nullopt;
  return TSaveDialogResult{NarrowToUtf8(file.data()), static_cast<int>(ofn.nFilterIndex)};
}

std::optional<TFont> TWin32Backend::FontDialog(TForm* owner, const TFont& initial) {
  LOGFONTW lf = MakeLogFont(initial, 96);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = OwnerForDialog(*this, owner);
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  cf.rgbColors = DialogColour(initial.Color);
  if (!ChooseFontW(&cf)) return std::nullopt;
  TFont font = initial;
  font.Name = NarrowToUtf8(lf.lfFaceName);
  font.Height = lf.lfHeight;
  font.Charset = lf.lfCharSet;
  font.Color = cf.rgbColors;
  font.Style = (lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
               (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0);
  return font;
}

std::optional<TColor> TWin32Backend::ColorDialog(TForm* owner, TColor initial, bool fullOpen) {
  static COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = OwnerForDialog(*this, owner);
  cc.rgbResult = DialogColour(initial);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | (fullOpen ? CC_FULLOPEN : 0);
  if (!ChooseColorW(&cc)) return std::nullopt;
  return static_cast<TColor>(cc.rgbResult);
}

void TWin32Backend::SetClipboardText(const std::string& text) {
  const std::wstring wide = WidenUtf8(text);
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
    if (void* p = GlobalLock(memory)) {
      std::wmemcpy(static_cast<wchar_t*>(p), wide.c_str(), wide.size() + 1);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

std::string TWin32Backend::ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = NarrowToUtf8(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void TWin32Backend::OpenUrl(TForm* owner, const std::string& url) {
  // Test runs name a file that records the addresses instead of starting a browser.
  wchar_t record[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"VANTREL_SHELL_OPEN_LOG", record, MAX_PATH) > 0) {
    AppendToFile(NarrowToUtf8(record), url + "\r\n");
    return;
  }
  ShellExecuteW(OwnerForDialog(*this, owner), L"open", WidenUtf8(url).c_str(), nullptr, nullptr,
                SW_SHOWNORMAL);
}

TRect TWin32Backend::WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return SystemScale().ToLogical(r);
}

TSize TWin32Backend::ScreenSize() {
  const TDpiScale s = SystemScale();
  return {s.ToLogical(GetSystemMetrics(SM_CXSCREEN)), s.ToLogical(GetSystemMetrics(SM_CYSCREEN))};
}

TPoint TWin32Backend::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return SystemScale().ToLogical(p);
}

bool TWin32Backend::CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

void TWin32Backend::DebugOutput(std::string_view text) { OutputDebugStringW(WidenUtf8(text).c_str()); }

}  // namespace vantrel
