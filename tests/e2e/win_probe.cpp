#include "win_probe.h"

#include <commctrl.h>
#include <dlgs.h>
#include <oleacc.h>
#include <richedit.h>

#include <cstring>

#include "png_writer.h"
#include "screen_capture_win.h"

namespace vantrel::e2e {

void Fail(const std::string& message) { throw Failure{message}; }

void Expect(bool condition, const std::string& message) {
  if (!condition) Fail(message);
}

std::string Utf8(const std::wstring& text) {
  // The conversion call treats a length of zero as an error, so empty text is answered here.
  // Otherwise the first call only measures and the second fills a string of exactly that size;
  // with an explicit length no terminator is counted.
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Same two-step conversion as Utf8, for code page 936. Characters the code page lacks come out as
// the system's default character, so the way back through FromGbk can differ.
std::string Gbk(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FromGbk(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// Reads the name from a window property that holds a global atom, which is readable across
// processes. A window without the property, or an atom without a name, gives an empty string.
std::wstring VantrelNameOf(HWND wnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(wnd, L"VantrelName")));
  if (!atom) return {};
  wchar_t buf[256] = {};
  const std::wstring text(buf, GlobalGetAtomNameW(atom, buf, 256));
  // The library writes the name, U+001F and a '1' for every capital ('0' otherwise), since
  // atoms match without regard to case.
  const std::size_t mark = text.rfind(L'\x1F');
  // The flags count only if there is one for each character of the name; other text is returned
  // unchanged. For "SaveAs" the mark is at 6 and the flags are 100010, so the size is 13 and 13 -
  // 6 - 1 equals 6.
  if (mark == std::wstring::npos || text.size() - mark - 1 != mark) return text;
  std::wstring name = text.substr(0, mark);
  for (std::size_t i = 0; i < name.size(); ++i) {
    wchar_t c[2] = {name[i], 0};
    // Both cases are set, so the result depends on the flags and not on the spelling the atom
    // happens to hold. The call changes the string in place, hence the two-element buffer with its
    // terminator.
    if (text[mark + 1 + i] == L'1')
      CharUpperW(c);
    else
      CharLowerW(c);
    name[i] = c[0];
  }
  return name;
}

namespace {

// Name points at the caller's string, which is enough because the enumeration ends before the
// caller returns.
struct TopSearch {
  DWORD Process;
  const std::wstring* Name;
  HWND Found = nullptr;
};

BOOL CALLBACK TopSearchProc(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<TopSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  // The process is compared first, so names are looked up only for windows of the wanted process.
  // Returning FALSE ends the enumeration, which makes the first match the result.
  if (pid == s->Process && VantrelNameOf(wnd) == *s->Name) {
    s->Found = wnd;
    return FALSE;
  }
  return TRUE;
}

struct ChildSearch {
  const std::wstring* Name;
  HWND Found = nullptr;
};

BOOL CALLBACK ChildSearchProc(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (VantrelNameOf(wnd) == *s->Name) {
    s->Found = wnd;
    return FALSE;
  }
  return TRUE;
}

struct BoxSearch {
  DWORD Process;
  HWND Found = nullptr;
};

BOOL CALLBACK BoxSearchProc(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  wchar_t cls[16] = {};
  GetClassNameW(wnd, cls, 16);
  // The class of standard dialogs. A longer class name is cut to 15 characters by the buffer and
  // so cannot be mistaken for it.
  if (pid == s->Process && std::wstring(cls) == L"#32770" && IsWindowVisible(wnd)) {
    s->Found = wnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK BoxButtonProc(HWND wnd, LPARAM lp) {
  auto* info = reinterpret_cast<MessageBoxInfo*>(lp);
  wchar_t cls[16] = {};
  GetClassNameW(wnd, cls, 16);
  // Hidden buttons are left out, and the class is compared without regard to case. The callback
  // keeps returning TRUE because it gathers all the buttons.
  if (_wcsicmp(cls, L"Button") == 0 && IsWindowVisible(wnd)) info->Buttons.push_back(TextOf(wnd));
  return TRUE;
}

}  // namespace

HWND FindTopByName(DWORD process, const std::wstring& name) {
  TopSearch s{process, &name};
  EnumWindows(TopSearchProc, reinterpret_cast<LPARAM>(&s));
  return s.Found;
}

// The enumeration also visits children of children, so the window may sit at any depth below the
// parent. Null means no match.
HWND FindChildByName(HWND parent, const std::wstring& name) {
  ChildSearch s{&name};
  EnumChildWindows(parent, ChildSearchProc, reinterpret_cast<LPARAM>(&s));
  return s.Found;
}

// Probes at once and then after each 20 ms sleep, so even a wait of 0 probes once. With ms = 50 it
// probes at 0, 20, 40 and 60. Only the sleeps are counted: a slow probe makes the real wait
// longer.
HWND WaitForWindow(const std::function<HWND()>& probe, int ms) {
  for (int waited = 0;; waited += 20) {
    if (HWND wnd = probe()) return wnd;
    if (waited >= ms) return nullptr;
    Sleep(20);
  }
}

bool WaitUntil(const std::function<bool()>& condition, int ms) {
  for (int waited = 0;; waited += 20) {
    if (condition()) return true;
    if (waited >= ms) return false;
    Sleep(20);
  }
}

// Asks for the length first and then for the text. A window that does not answer the first
// question gives an empty string, the same as a window without text.
std::wstring TextOf(HWND wnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  // One more character for the terminator that WM_GETTEXT writes. The later resize to the count
  // received drops it, and also fits text that became shorter between the two messages.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(wnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      5000, &got);
  text.resize(got);
  return text;
}

void SetText(HWND wnd, const std::wstring& text) {
  DWORD_PTR result = 0;
  // Only a missing answer is an error here; the window's own result is not looked at. Because the
  // message is sent, the window has handled it when this returns.
  if (!SendMessageTimeoutW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                           &result))
    Fail("WM_SETTEXT was not answered");
}

// WM_NULL does nothing, so an answer means that the window's thread is taking messages again. Sent
// messages do not queue behind posted ones, so after posted input wait for its effect instead. A
// timeout is ignored.
void Sync(HWND wnd) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
}

void TypeText(HWND wnd, const std::wstring& text) {
  // One message per UTF-16 unit, with a repeat count of 1. They are addressed to the window, so it
  // needs no focus, and the text appears only once its thread takes them: follow with WaitForText.
  for (wchar_t c : text) PostMessageW(wnd, WM_CHAR, c, 1);
}

// Posted, so that it comes after the clicks and keys posted before it.
void SelectAllText(HWND edit) { PostMessageW(edit, EM_SETSEL, 0, -1); }

void PasteText(HWND edit, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  Expect(memory != nullptr, "no memory for the clipboard");
  void* at = GlobalLock(memory);
  std::memcpy(at, text.c_str(), bytes);
  GlobalUnlock(memory);
  Expect(WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5000), "the clipboard cannot be opened");
  EmptyClipboard();
  const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!put) GlobalFree(memory);  // the clipboard owns it once it took it
  Expect(put, "the clipboard did not take the text");
  PostMessageW(edit, WM_PASTE, 0, 0);
}

bool WaitForText(HWND wnd, const std::wstring& expected, int ms) {
  return WaitUntil([&] { return TextOf(wnd) == expected; }, ms);
}

bool IsChecked(HWND button) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  // An indeterminate button counts as not checked, and so does one whose state was left at 0.
  return state == BST_CHECKED;
}

void PressKey(HWND wnd, UINT vk) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  // The low word is the repeat count and the scan code starts at bit 16. Key up also sets bits 30
  // and 31, for "was down" and "is being released". Enter has scan code 0x1C, which gives
  // 0x001C0001 for down and 0xC01C0001 for up.
  PostMessageW(wnd, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(wnd, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
}

// Posted, because a click that opens a modal box would hold a sent message until that box closes,
// and the test could not go on to answer it.
void ClickButton(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void ClickWindow(HWND wnd) {
  RECT r{};
  GetClientRect(wnd, &r);
  // The middle of the client area in client coordinates, as mouse messages expect. The real cursor
  // does not move.
  const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(wnd, WM_LBUTTONUP, 0, at);
}

namespace {

struct PrefixSearch {
  const std::wstring* Prefix;
  std::vector<HWND> Found;
};

BOOL CALLBACK PrefixSearchProc(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<PrefixSearch*>(lp);
  // An empty prefix matches every child, including those without a name.
  if (VantrelNameOf(wnd).starts_with(*s->Prefix)) s->Found.push_back(wnd);
  return TRUE;
}

// The screen's pixels under the client rectangle `area` of the window, as 0x00RRGGBB.
std::vector<std::uint32_t> ScreenPixels(HWND wnd, const RECT& area) {
  POINT origin{area.left, area.top};
  // The capture works in screen coordinates, so the corner of the area is moved there; its size
  // stays the same.
  ClientToScreen(wnd, &origin);
  const int w = area.right - area.left, h = area.bottom - area.top;
  // An empty or inverted area yields no pixels and never reaches the capture. Otherwise the pixels
  // run row by row, so pixel (x, y) is at index y * w + x.
  if (w <= 0 || h <= 0) return {};
  const TShot shot = CaptureScreenRect(RECT{origin.x, origin.y, origin.x + w, origin.y + h});
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(shot.Width) * shot.Height);
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) pixels.push_back(shot.At(x, y));
  return pixels;
}

}  // namespace

std::vector<HWND> ChildrenNamed(HWND parent, const std::wstring& prefix) {
  PrefixSearch s{&prefix, {}};
  EnumChildWindows(parent, PrefixSearchProc, reinterpret_cast<LPARAM>(&s));
  return s.Found;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)) return items;
  // CB_ERR is -1 and becomes the largest value of this unsigned type. Without the second test a
  // failed count would make the loop run practically without end.
  for (DWORD_PTR i = 0; i < count && count != static_cast<DWORD_PTR>(CB_ERR); ++i) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    // The system itself carries the text of this standard message between processes, so a local
    // buffer will do. Control messages from WM_USER upwards pass the pointer as it is and need
    // TRemoteMemory.
    SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &got);
    text.resize(got == static_cast<DWORD_PTR>(CB_ERR) ? 0 : got);
    items.push_back(text);
  }
  return items;
}

namespace {

// Memory in the process of a window, for the messages whose answer goes to a pointer
// (the pointer must be valid in the process that answers).
class TRemoteMemory {
 public:
  // Owns both the process handle and the block for as long as the object lives. The process is
  // opened with just the rights to allocate, read and write. Either both are acquired or the
  // constructor throws.
  TRemoteMemory(HWND wnd, std::size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    Expect(process_ != nullptr,
           "cannot open the process of a window, error " + std::to_string(GetLastError()));
    address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (address_ == nullptr) {
      // The destructor does not run for an object whose constructor throws, so the handle must be
      // closed here.
      CloseHandle(process_);
      Fail("cannot lend memory in the process of a window");
    }
  }
  ~TRemoteMemory() {
    // MEM_RELEASE frees the whole block and requires a size of 0. The process handle is needed for
    // this, so it is closed afterwards.
    VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    CloseHandle(process_);
  }
  // A copy would free the same block and close the same handle a second time.
  TRemoteMemory(const TRemoteMemory&) = delete;
  TRemoteMemory& operator=(const TRemoteMemory&) = delete;

  // The address in the other process of byte `offset`.
  LPARAM At(std::size_t offset = 0) const {
    return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset);
  }
  void Write(const void* data, std::size_t size, std::size_t offset = 0) {
    SIZE_T done = 0;
    // The range must lie inside the block and every byte must be transferred; a partial copy
    // counts as a failure. Read keeps the same rule.
    Expect(offset + size <= size_ &&
               WriteProcessMemory(process_, reinterpret_cast<void*>(At(offset)), data, size, &done) &&
               done == size,
           "cannot write to the process of a window");
  }
  void Read(void* data, std::size_t size, std::size_t offset = 0) const {
    SIZE_T done = 0;
    Expect(offset + size <= size_ &&
               ReadProcessMemory(process_, reinterpret_cast<void*>(At(offset)), data, size, &done) &&
               done == size,
           "cannot read from the process of a window");
  }

 private:
  std::size_t size_;
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

// Throws when no answer comes, so a returned zero is the control's own answer and callers can give
// it a meaning.
DWORD_PTR Ask(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, const char* what) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(wnd, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &answer))
    Fail(std::string(what) + " was not answered");
  return answer;
}

}  // namespace

std::vector<std::wstring> TabCaptions(HWND tab) {
  constexpr int TextMax = 128;
  const auto count = static_cast<int>(Ask(tab, TCM_GETITEMCOUNT, 0, 0, "TCM_GETITEMCOUNT"));
  // One block holds the item structure followed by room for the text. Its layout is that of this
  // program, so both processes need the same pointer size.
  TRemoteMemory memory(tab, sizeof(TCITEMW) + TextMax * sizeof(wchar_t));
  std::vector<std::wstring> captions;
  for (int i = 0; i < count; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // An address in the other process, just behind the structure. It must not be dereferenced
    // here.
    item.pszText = reinterpret_cast<LPWSTR>(memory.At(sizeof item));
    item.cchTextMax = TextMax;
    const wchar_t empty = 0;
    // Clears the text before each request, so that a tab for which nothing is written does not
    // show the caption of the tab before it.
    memory.Write(&empty, sizeof empty, sizeof item);
    memory.Write(&item, sizeof item);
    Expect(Ask(tab, TCM_GETITEMW, i, memory.At(), "TCM_GETITEMW") != 0,
           "the tab control has no item " + std::to_string(i));
    wchar_t text[TextMax] = {};
    memory.Read(text, sizeof text, sizeof item);
    // Guarantees an end to the string. Captions are therefore limited to 127 characters.
    text[TextMax - 1] = 0;
    captions.emplace_back(text);
  }
  return captions;
}

// The index counts from zero; the control answers -1 when no tab is selected.
int TabSelection(HWND tab) { return static_cast<int>(Ask(tab, TCM_GETCURSEL, 0, 0, "TCM_GETCURSEL")); }

void ClickTab(HWND tab, int index) {
  TRemoteMemory memory(tab, sizeof(RECT));
  Expect(Ask(tab, TCM_GETITEMRECT, index, memory.At(), "TCM_GETITEMRECT") != 0,
         "the tab control has no item " + std::to_string(index));
  RECT item{};
  memory.Read(&item, sizeof item);
  RECT client{};
  GetClientRect(tab, &client);
  const POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  // Tabs that do not fit have rectangles beyond the client area. Failing here tells that apart
  // from a click that had no effect.
  Expect(PtInRect(&client, at) != FALSE, "tab " + std::to_string(index) + " is out of view");
  const LPARAM lp = MAKELPARAM(at.x, at.y);
  PostMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  PostMessageW(tab, WM_LBUTTONUP, 0, lp);
}

// Takes the position of the button in the bar, while ToolButtonChecked takes its command
// identifier.
void ClickToolButton(HWND bar, int index) {
  TRemoteMemory memory(bar, sizeof(RECT));
  Expect(Ask(bar, TB_GETITEMRECT, index, memory.At(), "TB_GETITEMRECT") != 0,
         "the tool bar has no button " + std::to_string(index));
  RECT item{};
  memory.Read(&item, sizeof item);
  const LPARAM lp = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  // The move comes before the press, as it does with a real mouse, so the bar has seen the pointer
  // over the button first.
  PostMessageW(bar, WM_MOUSEMOVE, 0, lp);
  PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  PostMessageW(bar, WM_LBUTTONUP, 0, lp);
  Sync(bar);
}

bool ToolButtonChecked(HWND bar, int id) {
  return Ask(bar, TB_ISBUTTONCHECKED, id, 0, "TB_ISBUTTONCHECKED") != 0;
}

void SelectRich(HWND rich, int start, int length) {
  TRemoteMemory memory(rich, sizeof(CHARRANGE));
  // The end is exclusive: start 5 and length 3 give {5, 8}, which selects characters 5, 6 and 7. A
  // length of 0 just places the caret.
  const CHARRANGE range{start, start + length};
  memory.Write(&range, sizeof range);
  Ask(rich, EM_EXSETSEL, 0, memory.At(), "EM_EXSETSEL");
}

bool RichSelectionBold(HWND rich) {
  TRemoteMemory memory(rich, sizeof(CHARFORMAT2W));
  CHARFORMAT2W cf{};
  // The control tells the versions of this structure apart by its size, so the size must be in the
  // remote copy before the question is asked.
  cf.cbSize = sizeof cf;
  memory.Write(&cf, sizeof cf);
  Ask(rich, EM_GETCHARFORMAT, SCF_SELECTION, memory.At(), "EM_GETCHARFORMAT");
  memory.Read(&cf, sizeof cf);
  return (cf.dwEffects & CFE_BOLD) != 0;
}

// Returns the control's own value unchanged: PFA_LEFT, PFA_RIGHT, PFA_CENTER and so on. The
// exchange is the same as in RichSelectionBold, with the size filled in first.
int RichParagraphAlignment(HWND rich) {
  TRemoteMemory memory(rich, sizeof(PARAFORMAT2));
  PARAFORMAT2 pf{};
  pf.cbSize = sizeof pf;
  memory.Write(&pf, sizeof pf);
  Ask(rich, EM_GETPARAFORMAT, 0, memory.At(), "EM_GETPARAFORMAT");
  memory.Read(&pf, sizeof pf);
  return pf.wAlignment;
}

namespace {

struct FileDialogSearch {
  DWORD Process;
  HWND Found = nullptr;
};

BOOL CALLBACK FileDialogSearchProc(HWND wnd, LPARAM lp) {
  auto* search = reinterpret_cast<FileDialogSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  wchar_t cls[16] = {};
  GetClassNameW(wnd, cls, 16);
  // The file name box (cmb13, or edt1 in the old style) tells a file dialog from a message box.
  if (pid == search->Process && IsWindowVisible(wnd) && std::wstring(cls) == L"#32770" &&
      (GetDlgItem(wnd, cmb13) != nullptr || GetDlgItem(wnd, edt1) != nullptr)) {
    search->Found = wnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Null while no such dialog is visible, which makes it usable as a probe for WaitForWindow.
HWND FindFileDialog(DWORD process) {
  FileDialogSearch search{process};
  EnumWindows(FileDialogSearchProc, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

void ConfirmFileDialog(HWND dialog, const std::wstring& file) {
  HWND name = GetDlgItem(dialog, cmb13);
  if (name == nullptr) name = GetDlgItem(dialog, edt1);
  Expect(name != nullptr, "the file dialog has no file name box");
  // The name is sent, so it is in the box before the command posted below is handled. That command
  // is what a click on OK would produce. It returns at once, so the dialog may still be open
  // afterwards.
  SetText(name, file);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

int CountColour(HWND wnd, const RECT& area, COLORREF colour) {
  // A COLORREF keeps red in the low byte, the pixels keep it in the high one. RGB(255, 128, 0) is
  // 0x000080FF as a COLORREF and becomes 0x00FF8000 here.
  const std::uint32_t rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  int n = 0;
  // The pixels come from the screen, so a window lying over the area is counted instead of the one
  // below.
  for (std::uint32_t p : ScreenPixels(wnd, area)) n += p == rgb;
  return n;
}

// One count per pixel row, from the top. A pixel is dark when all three channels are below the
// level: at 128, 0x7F7F7F counts and 0x7F7F80 does not.
std::vector<int> CountDarkPerLine(HWND wnd, const RECT& area, int level) {
  const auto below = static_cast<std::uint32_t>(level);
  const int width = area.right - area.left;
  const std::vector<std::uint32_t> pixels = ScreenPixels(wnd, area);
  std::vector<int> lines;
  // Without the test on width, an area of width 0 would loop forever, since the position would not
  // advance and 0 <= 0 stays true.
  for (std::size_t at = 0; width > 0 && at + static_cast<std::size_t>(width) <= pixels.size(); at += width) {
    int n = 0;
    for (std::size_t i = at; i < at + static_cast<std::size_t>(width); ++i) {
      const std::uint32_t p = pixels[i];
      n += ((p >> 16) & 0xFF) < below && ((p >> 8) & 0xFF) < below && (p & 0xFF) < below;
    }
    lines.push_back(n);
  }
  return lines;
}

int CountDark(HWND wnd, const RECT& area, int level) {
  int n = 0;
  for (int line : CountDarkPerLine(wnd, area, level)) n += line;
  return n;
}

namespace {

std::wstring boxRecord;  // the file of RecordMessageBoxesIn; empty: none

// Each box once: a box is polled many times while it is up.
void RecordMessageBox(const MessageBoxInfo& box) {
  static HWND lastWnd = nullptr;
  static std::wstring lastText;
  if (boxRecord.empty() || (box.Wnd == lastWnd && box.Text == lastText)) return;
  lastWnd = box.Wnd;
  lastText = box.Text;
  // Appended piece by piece: GCC 12 reports -Wrestrict inside libstdc++ for the
  // concatenation of a literal and a temporary (GCC bug 105651).
  std::string block = "[";
  block += Utf8(box.Caption);
  block += "]\n";
  block += Utf8(box.Text);
  block += "\n\n";
  HANDLE file = CreateFileW(boxRecord.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void RecordMessageBoxesIn(const std::wstring& file) {
  MakeDirectories(DirectoryOf(file));
  WriteFileBytes(file, "");
  // Set last: if the file cannot be created, the call above throws and the earlier setting stays.
  boxRecord = file;
}

// Meant to be polled; empty while no dialog is up. The result is a snapshot of the moment.
// Recording happens here too, so a box that comes and goes between two calls leaves no trace in
// the file.
std::optional<MessageBoxInfo> FindMessageBox(DWORD process) {
  BoxSearch s{process};
  EnumWindows(BoxSearchProc, reinterpret_cast<LPARAM>(&s));
  if (!s.Found) return std::nullopt;
  MessageBoxInfo info;
  info.Wnd = s.Found;
  info.Caption = TextOf(s.Found);
  info.Text = TextOf(GetDlgItem(s.Found, 0xFFFF));  // the box's text control
  EnumChildWindows(s.Found, BoxButtonProc, reinterpret_cast<LPARAM>(&info));
  RecordMessageBox(info);
  return info;
}

void AnswerMessageBox(const MessageBoxInfo& box, int buttonId) {
  HWND button = GetDlgItem(box.Wnd, buttonId);
  Expect(button != nullptr, "the message box has no button " + std::to_string(buttonId));
  // Posted, so the box may still be up when this returns.
  ClickButton(button);
}

void SaveScreenshot(HWND wnd, const std::wstring& file) {
  // On top and painted before the screen is read.
  SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(wnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sync(wnd);
  // The pause gives the screen time to show what was painted. The second Sync lets the window
  // finish work that reached it in the meantime.
  Sleep(150);
  Sync(wnd);
  const TShot shot = CaptureScreen(wnd);
  // A window that no longer exists leaves a rectangle of zeros and ends here, before a file is
  // written.
  Expect(shot.Width > 0 && shot.Height > 0, "the window to photograph has no size");
  MakeDirectories(DirectoryOf(file));
  WriteFileBytes(file, EncodePng(shot.Width, shot.Height, shot.Rgb));
}

// Starts the program with each argument in quotes. Given an output file, both standard output and
// standard error go there; otherwise no handles are inherited.
TChildProcess::TChildProcess(const std::wstring& exe, const std::vector<std::wstring>& args,
                             const std::wstring& output) {
  std::wstring line = L"\"" + NativePath(exe) + L"\"";
  for (const std::wstring& a : args) {
    line += L" \"";
    for (wchar_t c : a) {
      // An argument of say "hi" becomes "say \"hi\"" on the command line, so it arrives as one
      // argument with its quotes.
      if (c == L'"') line += L'\\';
      line += c;
    }
    line += L"\"";
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!output.empty()) {
    // The TRUE makes the handle inheritable. The child can use it only if CreateProcessW is also
    // told to pass handles on, hence the matching condition there.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    file = CreateFileW(NativePath(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Expect(file != INVALID_HANDLE_VALUE, "cannot create " + Utf8(output));
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = file;
    si.hStdError = file;
  }
  // This call may write into the command line, so it gets the string's own buffer and not a
  // constant one.
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, file != INVALID_HANDLE_VALUE, 0,
                                      nullptr, nullptr, &si, &info_);
  // Read before CloseHandle, which could replace the error code.
  const DWORD error = GetLastError();
  // The child has its own copy of the handle. Keeping this one would hold the file open here.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!started) Fail("cannot start " + Utf8(line) + " (error " + std::to_string(error) + ")");
}

TChildProcess::~TChildProcess() {
  // A wait of 0 only asks whether the process still runs. If it does, it is ended with exit code
  // 99. Termination finishes in the background, so the next wait gives it up to five seconds.
  if (!exited_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

std::optional<DWORD> TChildProcess::WaitExit(int ms) {
  // No value means that the process has not ended in time, and the call may be repeated. An ms of
  // -1 becomes INFINITE and waits without limit.
  if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return std::nullopt;
  exited_ = true;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::wstring NativePath(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

std::wstring DirectoryOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  // "a/b/c.txt" gives "a/b". A bare file name gives an empty string, which MakeDirectories accepts
  // as nothing to create.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void WriteFileBytes(const std::wstring& file, const std::string& bytes) {
  HANDLE h = CreateFileW(NativePath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  Expect(h != INVALID_HANDLE_VALUE, "cannot create " + Utf8(file));
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the check, because Expect may throw and would leave the handle open.
  CloseHandle(h);
  Expect(ok && written == bytes.size(), "cannot write " + Utf8(file));
}

std::string ReadFileBytes(const std::wstring& file) {
  // Sharing for writing allows reading the output file of a child process that still has it open.
  // A file that cannot be opened gives an empty string, just like an empty file.
  HANDLE h = CreateFileW(NativePath(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  CloseHandle(h);
  return bytes;
}

bool FileExists(const std::wstring& file) {
  // True for a directory as well.
  return GetFileAttributesW(NativePath(file).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirectories(const std::wstring& path) {
  const std::wstring p = NativePath(path);
  if (p.empty()) return true;
  const DWORD attr = GetFileAttributesW(p.c_str());
  // Something already has this name: fine if it is a directory, a failure if it is a file.
  if (attr != INVALID_FILE_ATTRIBUTES) return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Climbs to the nearest existing directory and creates the levels on the way back, so a, a\b and
  // a\b\c come in that order. The result is not needed: without its parent the creation below
  // fails anyway.
  MakeDirectories(DirectoryOf(p));
  // The second test accepts a directory that someone else created after the check above.
  return CreateDirectoryW(p.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

namespace {

std::wstring Taken(HRESULT hr, BSTR text) {
  std::wstring out = SUCCEEDED(hr) && text ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return out;
}

// The item `id` of `acc` (CHILDID_SELF: the object itself), with its children while
// `depth` allows.
TAccessibleNode ReadItem(IAccessible* acc, long id, int depth) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  TAccessibleNode node;
  IDispatch* dispatch = nullptr;
  IAccessible* object = nullptr;
  if (id != CHILDID_SELF && acc->get_accChild(child, &dispatch) == S_OK && dispatch) {
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
    dispatch->Release();
  }
  if (object) {
    node = ReadItem(object, CHILDID_SELF, depth);
    object->Release();
    return node;
  }
  VARIANT role;
  VariantInit(&role);
  if (acc->get_accRole(child, &role) == S_OK && role.vt == VT_I4) node.Role = role.lVal;
  VariantClear(&role);
  BSTR text = nullptr;
  HRESULT hr = acc->get_accName(child, &text);
  node.Name = Taken(hr, text);
  text = nullptr;
  hr = acc->get_accValue(child, &text);
  node.Value = Taken(hr, text);
  long count = 0;
  if (id == CHILDID_SELF && depth > 0 && acc->get_accChildCount(&count) == S_OK)
    for (long i = 1; i <= count; ++i) node.Children.push_back(ReadItem(acc, i, depth - 1));
  return node;
}

}  // namespace

std::optional<TAccessibleNode> ReadAccessible(HWND wnd) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<TAccessibleNode> node;
  IAccessible* acc = nullptr;
  if (SUCCEEDED(AccessibleObjectFromWindow(wnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                           reinterpret_cast<void**>(&acc))) &&
      acc) {
    node = ReadItem(acc, CHILDID_SELF, 2);
    acc->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return node;
}

}  // namespace vantrel::e2e
