// The system's dialogs and facts for the ui model: message boxes, the common dialogs,
// printing, the clipboard, the shell's browser, the screen, the mouse, Caps Lock and the
// keyboard layout.

#include <windows.h>
// (needs the types of windows.h)
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "common/file_system.h"
#include "common/wide_text.h"
#include "win32/gdi_canvas.h"
#include "win32/web_host.h"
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

namespace {

// The handles PrintDlgW hands back, released in every case.
struct TPrintDialogHandles {
  PRINTDLGW pd{};
  ~TPrintDialogHandles() {
    if (pd.hDC) DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
  }
};

// A document being printed: EndDoc after the last page, AbortDoc when left early.
class TPrintDocument {
 public:
  TPrintDocument(HDC dc, const std::wstring& title) : dc_(dc) {
    DOCINFOW di{};
    di.cbSize = sizeof di;
    di.lpszDocName = title.c_str();
    started_ = StartDocW(dc_, &di) > 0;
  }
  ~TPrintDocument() {
    if (started_) AbortDoc(dc_);
  }
  TPrintDocument(const TPrintDocument&) = delete;
  TPrintDocument& operator=(const TPrintDocument&) = delete;
  bool Started() const { return started_; }
  bool Finish() {
    started_ = false;
    return EndDoc(dc_) > 0;
  }

 private:
  HDC dc_;
  bool started_ = false;
};

}  // namespace

bool TWin32Backend::PrintPages(TForm* owner, const std::string& jobTitle, TSize pageSize, int pageCount,
                               const TPaintPage& paintPage) {
  if (pageCount <= 0 || pageSize.Width <= 0 || pageSize.Height <= 0) return false;
  TPrintDialogHandles handles;
  PRINTDLGW& pd = handles.pd;
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = OwnerForDialog(*this, owner);
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
  pd.nFromPage = 1;
  pd.nToPage = static_cast<WORD>(std::min(pageCount, 0xFFFF));
  pd.nMinPage = 1;
  pd.nMaxPage = pd.nToPage;
  pd.nCopies = 1;
  if (!PrintDlgW(&pd) || !pd.hDC) return false;  // cancelled, or no printer
  HDC dc = pd.hDC;

  int first = 0, last = pageCount - 1;
  if (pd.Flags & PD_PAGENUMS) {
    first = std::max(1, static_cast<int>(pd.nFromPage)) - 1;
    last = std::min(pageCount, static_cast<int>(pd.nToPage)) - 1;
    if (first > last) return false;
  }

  // The page is mapped onto the paper at its real size (logical pixels are 1/96 inch),
  // shrunk evenly if the paper is smaller, with the origin at the paper's corner rather
  // than at the printable area's.
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  const int paperW = GetDeviceCaps(dc, PHYSICALWIDTH), paperH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  if (dpiX <= 0 || dpiY <= 0) return false;
  double fit = 1.0;
  if (paperW > 0) fit = std::min(fit, paperW / (pageSize.Width * dpiX / 96.0));
  if (paperH > 0) fit = std::min(fit, paperH / (pageSize.Height * dpiY / 96.0));
  // The canvas scales by one DPI; printers with unequal resolutions get the smaller.
  const int dpi = std::max(1, static_cast<int>(std::min(dpiX, dpiY) * fit));

  const std::wstring title = WidenUtf8(jobTitle.empty() ? std::string("Vantrel") : jobTitle);
  TPrintDocument doc(dc, title);
  if (!doc.Started()) return false;
  for (int i = first; i <= last; ++i) {
    if (StartPage(dc) <= 0) return false;
    SetViewportOrgEx(dc, -offX, -offY, nullptr);
    {
      TGdiCanvas canvas(dc, TDpiScale{dpi}, Fonts());
      canvas.Brush.Color = clWhite;
      paintPage(i, canvas);
    }
    if (EndPage(dc) <= 0) return false;
  }
  return doc.Finish();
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

bool TWin32Backend::WebBrowserAvailable() { return WebBrowserControlAvailable(); }

TRect TWin32Backend::WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return SystemScale().ToLogical(r);
}

TRect TWin32Backend::WorkAreaOf(const TControl& control) {
  // The nearest window up the parents: controls without one lie on their parent's.
  const TControl* c = &control;
  while (c != nullptr && WindowOf(*c) == nullptr) c = c->Parent();
  if (c == nullptr) return WorkArea();
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(WindowOf(*c), MONITOR_DEFAULTTONEAREST), &info)) return WorkArea();
  // In the scale ClientToScreen gives the control's points in.
  return ScaleOf(control).ToLogical(info.rcWork);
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

std::optional<TKeyStroke> TWin32Backend::KeyStrokeOf(char32_t ch) {
  if (ch > 0xFFFF) return std::nullopt;
  // The layout active on this thread: the key in the low byte, the shift keys in the
  // high byte (1 Shift, 2 Ctrl, 4 Alt); -1 in both when no key types the character.
  const SHORT found = VkKeyScanW(static_cast<WCHAR>(ch));
  const BYTE key = LOBYTE(found);
  const BYTE shift = HIBYTE(found);
  if (key == 0xFF && shift == 0xFF) return std::nullopt;
  // Hankaku and the layout's own shift states have no place in a shift state.
  if ((shift & ~0x07) != 0) return std::nullopt;
  TKeyStroke stroke;
  stroke.Key = key;
  stroke.Shift = ((shift & 1) ? ssShift : 0) | ((shift & 2) ? ssCtrl : 0) | ((shift & 4) ? ssAlt : 0);
  stroke.ScanCode = static_cast<std::uint8_t>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  return stroke;
}

void TWin32Backend::DebugOutput(std::string_view text) { OutputDebugStringW(WidenUtf8(text).c_str()); }

}  // namespace vantrel
