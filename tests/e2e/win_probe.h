#pragma once

// What the end-to-end driver does to another process's windows: find them by their
// "VantrelName" property, read and set texts, press keys and buttons, answer message
// boxes and save screenshots.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::e2e {

// A failed check: the driver reports it and ends the scenario.
struct Failure {
  std::string Message;
};
[[noreturn]] void Fail(const std::string& message);
void Expect(bool condition, const std::string& message);

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
std::string Gbk(const std::wstring& text);
std::wstring FromGbk(const std::string& bytes);

// The model name a window carries, empty without one.
std::wstring VantrelNameOf(HWND wnd);

// Top-level windows of `process`; the first one named `name`, or null.
HWND FindTopByName(DWORD process, const std::wstring& name);
// A descendant of `parent` named `name`, or null.
HWND FindChildByName(HWND parent, const std::wstring& name);

// Polls until `probe` gives a window or about `ms` milliseconds have passed.
HWND WaitForWindow(const std::function<HWND()>& probe, int ms = 15000);
bool WaitUntil(const std::function<bool()>& condition, int ms = 15000);

std::wstring TextOf(HWND wnd);
// WM_SETTEXT; returns once the window has it.
void SetText(HWND wnd, const std::wstring& text);
// Posts the characters as WM_CHAR, as typing does.
void TypeText(HWND wnd, const std::wstring& text);
// Waits until the window's text is `expected` (posted input is handled after any sent message).
bool WaitForText(HWND wnd, const std::wstring& expected, int ms = 15000);
// Selects the whole text of an edit, as Ctrl+A does.
void SelectAllText(HWND edit);
// Puts `text` on the clipboard and posts WM_PASTE to the edit, as Ctrl+V or the edit's
// menu pastes it over the selection: no key reaches the edit.
void PasteText(HWND edit, const std::wstring& text);
// Posts WM_KEYDOWN and WM_KEYUP of a virtual key; the window's loop makes its character.
void PressKey(HWND wnd, UINT vk);
// Posts BM_CLICK: the click's own handler may run a modal loop.
void ClickButton(HWND button);
// Posts a left button press and release at the middle of the window, for the windows
// that draw themselves and take no BM_CLICK.
void ClickWindow(HWND wnd);
// Waits until the window's thread has handled the messages sent to it so far.
void Sync(HWND wnd);
bool IsChecked(HWND button);

// The model-named descendants of `parent` whose names start with `prefix`.
std::vector<HWND> ChildrenNamed(HWND parent, const std::wstring& prefix);

// The items of a combo box.
std::vector<std::wstring> ComboItems(HWND combo);

// A native tab control of another process: its tabs' captions and the selected tab (-1
// for none). The captions are read through memory lent in that process.
std::vector<std::wstring> TabCaptions(HWND tab);
int TabSelection(HWND tab);
// Posts a left button press and release at the middle of tab `index`, as a user clicks
// it: the control selects it and tells its parent as for a click. The tab must be in view.
void ClickTab(HWND tab, int index);

// How many pixels of the window's client rectangle `area` the screen shows in `colour`.
int CountColour(HWND wnd, const RECT& area, COLORREF colour);
// The same for pixels darker than `level` in every channel.
int CountDark(HWND wnd, const RECT& area, int level = 96);
// The same counted for each line of pixels of `area`, from its top.
std::vector<int> CountDarkPerLine(HWND wnd, const RECT& area, int level = 96);

struct MessageBoxInfo {
  HWND Wnd = nullptr;
  std::wstring Caption;
  std::wstring Text;
  std::vector<std::wstring> Buttons;  // captions of the visible push buttons
};
// The standard dialog box of `process` that is up now, if any. Its caption and text are
// recorded once per box in the file of RecordMessageBoxesIn.
std::optional<MessageBoxInfo> FindMessageBox(DWORD process);
// Appends every message box text read from now on to `file` (UTF-8, one box a block), for
// the secret scan that runs after the tests; the file starts empty.
void RecordMessageBoxesIn(const std::wstring& file);
// Presses the button with the given identifier (IDOK, IDYES ...).
void AnswerMessageBox(const MessageBoxInfo& box, int buttonId);

// A native tool bar of another process: a mouse click on the button at `index` (from 0,
// separators counted) and whether the button with command `id` is checked.
void ClickToolButton(HWND bar, int index);
bool ToolButtonChecked(HWND bar, int id);

// A native rich edit of another process: selects characters start .. start + length as a
// drag of the mouse does; whether the first selected character is bold; the alignment
// (PFA_LEFT ...) of the paragraph that holds the selection.
void SelectRich(HWND rich, int start, int length);
bool RichSelectionBold(HWND rich);
int RichParagraphAlignment(HWND rich);

// The file dialog (open or save) of `process` that is up now, or null; and a file name
// typed into it and confirmed.
HWND FindFileDialog(DWORD process);
void ConfirmFileDialog(HWND dialog, const std::wstring& file);

// Saves what the screen shows of the window as PNG.
void SaveScreenshot(HWND wnd, const std::wstring& file);

// A child process that is ended if the scenario stops early.
class TChildProcess {
 public:
  // With `output`, the child's standard output and error go to that file.
  TChildProcess(const std::wstring& exe, const std::vector<std::wstring>& args,
                const std::wstring& output = {});
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  // The exit code, or nothing while it still runs after `ms` milliseconds.
  std::optional<DWORD> WaitExit(int ms = 15000);

 private:
  PROCESS_INFORMATION info_{};
  bool exited_ = false;
};

bool MakeDirectories(const std::wstring& path);
void WriteFileBytes(const std::wstring& file, const std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& file);
bool FileExists(const std::wstring& file);
std::wstring DirectoryOf(const std::wstring& path);
std::wstring NativePath(std::wstring path);  // forward slashes as backslashes

// A window's client object as a screen reader in another process reads it (Active
// Accessibility): its role, name and children, each child with its role, name, value and
// its own children one level down (a table's rows and their cells). None when the window
// gives no object.
struct TAccessibleNode {
  long Role = 0;
  std::wstring Name;
  std::wstring Value;
  std::vector<TAccessibleNode> Children;
};
std::optional<TAccessibleNode> ReadAccessible(HWND wnd);

}  // namespace vantrel::e2e
