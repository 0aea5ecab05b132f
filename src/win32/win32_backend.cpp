#include "win32/win32_backend.h"

// (needs the types of windows.h)
#include <commctrl.h>
#include <imm.h>
#include <richedit.h>

#include <algorithm>
#include <climits>
#include <exception>

#include "common/local_log.h"
#include "common/utf8.h"
#include "common/wide_text.h"
#include "ui/image_list.h"
#include "ui/menus.h"
#include "ui/page_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/timer.h"
#include "ui/tool_bar.h"
#include "ui/web_browser.h"
#include "win32/gdi_canvas.h"
#include "win32/library_module.h"
#include "win32/system_library.h"
#include "win32/web_host.h"

namespace vantrel {
namespace {

TWin32Backend* g_current = nullptr;

constexpr UINT_PTR SubclassId = 0x56414E;  // "VAN"
constexpr int SpinButtonWidth = 16;        // logical width of a spin edit's arrows

HWND Hwnd(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

DWORD FormStyleOf(const TForm& form, DWORD& exStyle) {
  exStyle = 0;
  DWORD style = WS_CLIPCHILDREN;
  switch (form.BorderStyle()) {
    case TBorderStyle::None:
      style |= WS_POPUP;
      break;
    case TBorderStyle::Single:
      style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
    case TBorderStyle::Sizeable:
      style |= WS_OVERLAPPEDWINDOW;
      break;
    case TBorderStyle::Dialog:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    case TBorderStyle::ToolWindow:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      exStyle |= WS_EX_TOOLWINDOW;
      break;
    case TBorderStyle::SizeToolWin:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      exStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (form.FormStyle() == TFormStyle::StayOnTop) exStyle |= WS_EX_TOPMOST;
  return style;
}

std::wstring TextOfWindow(HWND wnd) {
  const int n = GetWindowTextLengthW(wnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(wnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

SYSTEMTIME ToSystemTime(const LocalDateTime& t) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.Year > 1600 ? t.Year : 2000);
  st.wMonth = static_cast<WORD>(t.Month >= 1 && t.Month <= 12 ? t.Month : 1);
  st.wDay = static_cast<WORD>(t.Day >= 1 && t.Day <= 31 ? t.Day : 1);
  st.wHour = static_cast<WORD>(t.Hour);
  st.wMinute = static_cast<WORD>(t.Minute);
  st.wSecond = static_cast<WORD>(t.Second);
  st.wMilliseconds = static_cast<WORD>(t.Millisecond);
  return st;
}

// Rich text handed to EM_STREAMIN in pieces.
struct TStreamSource {
  const std::string* Text;
  size_t Offset = 0;
};

DWORD CALLBACK StreamFromString(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
  auto* source = reinterpret_cast<TStreamSource*>(cookie);
  const size_t n = std::min(static_cast<size_t>(size), source->Text->size() - source->Offset);
  std::copy_n(source->Text->data() + source->Offset, n, buffer);
  source->Offset += n;
  *done = static_cast<LONG>(n);
  return 0;
}

// Bullets set on the paragraphs themselves: not every rich edit reads them from rich text.
void ApplyBullets(HWND wnd, const TRichEdit& rich) {
  LONG at = 0;  // in UTF-16 units, one per paragraph break
  for (const TRichParagraph& p : rich.Paragraphs()) {
    if (p.Bullet) {
      CHARRANGE range{at, at};
      SendMessageW(wnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
      PARAFORMAT2 pf{};
      pf.cbSize = sizeof pf;
      pf.dwMask = PFM_NUMBERING;
      pf.wNumbering = PFN_BULLET;
      SendMessageW(wnd, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    }
    at += static_cast<LONG>(WidenUtf8(p.Text()).size()) + 1;
  }
}

// A rich edit's character format of the model's font: face, size, script, colour, styles.
CHARFORMAT2W CharFormatOf(const TFont& font) {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask =
      CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  const std::wstring face = ResolveFaceName(font.Name);
  face.copy(cf.szFaceName, LF_FACESIZE - 1);
  cf.yHeight = font.Size() * 20;  // twips
  cf.bCharSet = static_cast<BYTE>(font.Charset);
  cf.crTextColor = ToColorRef(font.Color, GetSysColor(COLOR_WINDOWTEXT));
  if (font.Style & fsBold) cf.dwEffects |= CFE_BOLD;
  if (font.Style & fsItalic) cf.dwEffects |= CFE_ITALIC;
  if (font.Style & fsUnderline) cf.dwEffects |= CFE_UNDERLINE;
  if (font.Style & fsStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
  return cf;
}

const wchar_t* RichEditClass() {
  static const wchar_t* cls = [] {
    WNDCLASSEXW probe{};
    probe.cbSize = sizeof probe;
    if (GetClassInfoExW(nullptr, MSFTEDIT_CLASS, &probe)) return MSFTEDIT_CLASS;
    if (LoadSystemLibrary(L"riched20.dll") && GetClassInfoExW(nullptr, RICHEDIT_CLASSW, &probe))
      return RICHEDIT_CLASSW;
    return L"EDIT";
  }();
  return cls;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
  return TRUE;
}

}  // namespace

// The four field edits of an IPv4 address control, left to right.
std::vector<HWND> FieldsOf(HWND address) {
  std::vector<HWND> edits;
  EnumChildWindows(address, CollectChild, reinterpret_cast<LPARAM>(&edits));
  std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return edits;
}

// Counts programmatic updates so that the notifications they cause are not reported.
class TWin32Backend::TUpdating {
 public:
  explicit TUpdating(TWin32Backend& backend) : backend_(backend) { ++backend_.updating_; }
  ~TUpdating() { --backend_.updating_; }
  TUpdating(const TUpdating&) = delete;
  TUpdating& operator=(const TUpdating&) = delete;

 private:
  TWin32Backend& backend_;
};

std::wstring WindowNameAtomText(const std::wstring& name) {
  std::wstring text = name + L'\x1F';
  for (const wchar_t c : name) text += IsCharUpperW(c) ? L'1' : L'0';
  return text;
}

std::wstring WindowNameFromAtomText(const std::wstring& text) {
  const std::size_t mark = text.rfind(L'\x1F');
  if (mark == std::wstring::npos || text.size() - mark - 1 != mark) return text;
  std::wstring name = text.substr(0, mark);
  for (std::size_t i = 0; i < name.size(); ++i) {
    wchar_t c[2] = {name[i], 0};
    if (text[mark + 1 + i] == L'1')
      CharUpperW(c);
    else
      CharLowerW(c);
    name[i] = c[0];
  }
  return name;
}

std::wstring WindowNameOf(HWND wnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(wnd, VantrelNameProperty)));
  if (!atom) return {};
  wchar_t buf[256] = {};
  const UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return WindowNameFromAtomText(std::wstring(buf, n));
}

void NameWindow(HWND wnd, const std::string& name) {
  if (!wnd || name.empty()) return;
  const ATOM atom = GlobalAddAtomW(WindowNameAtomText(WidenUtf8(name)).c_str());
  if (atom) SetPropW(wnd, VantrelNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

void UnnameWindow(HWND wnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(wnd, VantrelNameProperty)));
  if (atom) GlobalDeleteAtom(atom);
}

namespace {

// A part window of a composite control keeps its own name until it goes.
LRESULT CALLBACK UnnameOnDestroyProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR /*data*/) {
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(wnd, UnnameOnDestroyProc, id);
    UnnameWindow(wnd);
  }
  return DefSubclassProc(wnd, msg, wp, lp);
}

}  // namespace

void NamePartWindow(HWND wnd, const std::string& name) {
  NameWindow(wnd, name);
  SetWindowSubclass(wnd, UnnameOnDestroyProc, 1, 0);
}

TShiftState CurrentShiftState() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

// --- life -----------------------------------------------------------------------------------

TWin32Backend::TWin32Backend() : instance_(LibraryModule()) {
  struct TClass {
    const wchar_t* Name;
    WNDPROC Proc;
    UINT Style;
  };
  const TClass classes[] = {
      {win32_names::FormClass, FormWindowProc, CS_DBLCLKS},
      {win32_names::ContainerClass, ContainerWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
      {win32_names::LabelClass, LabelWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
      {win32_names::PaintedClass, PaintedWindowProc, CS_DBLCLKS},
      {win32_names::WebClass, WebWindowProc, CS_HREDRAW | CS_VREDRAW},
      {win32_names::TimerClass, TimerWindowProc, 0},
  };
  for (const TClass& c : classes) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = c.Style;
    wc.lpfnWndProc = c.Proc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = c.Proc == FormWindowProc ? LoadIconW(nullptr, IDI_APPLICATION) : nullptr;
    wc.lpszClassName = c.Name;
    if (RegisterClassExW(&wc)) classes_.emplace_back(c.Name);
  }
  timerWindow_ = CreateWindowExW(0, win32_names::TimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance_, nullptr);
  g_current = this;
}

TWin32Backend::~TWin32Backend() {
  for (auto& [timer, id] : timerIds_) KillTimer(timerWindow_, id);
  if (timerWindow_) DestroyWindow(timerWindow_);
  for (auto& [list, images] : imageLists_) ImageList_Destroy(images.List);
  for (auto& [colour, brush] : brushes_) DeleteObject(brush);
  // Windows still open (a form that outlived the call) go before their classes.
  std::vector<HWND> tops;
  for (auto& [form, native] : forms_) tops.push_back(native.Wnd);
  for (HWND wnd : tops) DestroyWindow(wnd);
  for (const std::wstring& name : classes_) UnregisterClassW(name.c_str(), instance_);
  if (g_current == this) g_current = nullptr;
}

TWin32Backend* TWin32Backend::Current() { return g_current; }

TWin32Installation::TWin32Installation(TWin32Backend& backend)
    : previous_(Application().Install({&backend, &backend})) {}

TWin32Installation::~TWin32Installation() {
  Application().Guard("FreeAdoptedForms", [] { Application().FreeAdoptedForms(); });
  Application().Install(previous_);
}

// --- lookups --------------------------------------------------------------------------------

HWND TWin32Backend::WindowOf(const TControl& control) const {
  if (control.Kind() == TControlKind::Form) {
    auto it = forms_.find(static_cast<const TForm*>(&control));
    return it == forms_.end() ? nullptr : it->second.Wnd;
  }
  auto it = natives_.find(&control);
  return it == natives_.end() ? nullptr : it->second.Wnd;
}

TControl* TWin32Backend::ControlOf(HWND wnd) const {
  for (HWND w = wnd; w; w = GetAncestor(w, GA_PARENT)) {
    auto it = byWindow_.find(w);
    if (it != byWindow_.end()) return it->second;
    if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

TWin32Backend::TNative* TWin32Backend::NativeOf(const TControl& control) {
  auto it = natives_.find(&control);
  return it == natives_.end() ? nullptr : &it->second;
}

TWin32Backend::TNativeForm* TWin32Backend::NativeFormOf(const TForm& form) {
  auto it = forms_.find(&form);
  return it == forms_.end() ? nullptr : &it->second;
}

TDpiScale TWin32Backend::ScaleOf(const TControl& control) const {
  auto it = forms_.find(&control.OwnerForm());
  return it == forms_.end() ? SystemScale() : it->second.Scale;
}

TTimer* TWin32Backend::TimerOfId(UINT_PTR id) const {
  auto it = timersById_.find(id);
  return it == timersById_.end() ? nullptr : it->second;
}

TControl* TWin32Backend::ToolButtonOf(HWND toolBar, int id) const {
  TControl* bar = ControlOf(toolBar);
  if (!bar || bar->Kind() != TControlKind::ToolBar) return nullptr;
  const auto& buttons = bar->Controls();
  return id >= 1 && id <= static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(id - 1)] : nullptr;
}

HBRUSH TWin32Backend::BrushOf(COLORREF colour) {
  auto it = brushes_.find(colour);
  if (it != brushes_.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(colour);
  brushes_.emplace(colour, brush);
  return brush;
}

COLORREF TWin32Backend::BackgroundOf(const TControl& control) const {
  const TControl* c = &control;
  while (c->Transparent() && c->Parent()) c = c->Parent();
  return ToColorRef(c->Color(), GetSysColor(COLOR_BTNFACE));
}

HWND TWin32Backend::NativeParentOf(const TControl& control) const {
  for (const TControl* p = control.Parent(); p; p = p->Parent()) {
    if (p->Kind() == TControlKind::ToolBar || p->Kind() == TControlKind::Label) continue;
    if (HWND wnd = WindowOf(*p)) return wnd;
  }
  return WindowOf(control.OwnerForm());
}

HWND TWin32Backend::OwnerWindowOf(const TForm& form) const {
  if (form.OwnerWindow()) return Hwnd(form.OwnerWindow());
  // The form shown modally below this one, else the host's window.
  const auto& stack = Application().ModalStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (*it == &form) continue;
    if (HWND wnd = WindowOf(**it)) return wnd;
  }
  return Hwnd(Application().OwnerWindow());
}

void TWin32Backend::Register(TControl& control, HWND wnd, TDpiScale scale) {
  TNative& native = natives_[&control];
  native.Control = &control;
  native.Wnd = wnd;
  native.Scale = scale;
  byWindow_[wnd] = &control;
  NameWindow(wnd, control.Name());
}

void TWin32Backend::RegisterInner(TControl& control, HWND inner) {
  byWindow_[inner] = &control;
  SetWindowSubclass(inner, NativeControlSubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(&control));
}

void TWin32Backend::ForgetWindow(HWND wnd) {
  auto it = byWindow_.find(wnd);
  if (it == byWindow_.end()) return;
  TControl* control = it->second;
  byWindow_.erase(it);
  if (auto n = natives_.find(control); n != natives_.end() && n->second.Wnd == wnd) natives_.erase(n);
}

// --- realising ------------------------------------------------------------------------------

void TWin32Backend::Realize(TForm& form) {
  if (forms_.count(&form)) return;
  const POINT centre{form.Left() + form.Width() / 2, form.Top() + form.Height() / 2};
  TDpiScale scale = ScaleAtPoint(SystemScale().ToDevice(TPoint{centre.x, centre.y}));
  DWORD exStyle = 0;
  const DWORD style = FormStyleOf(form, exStyle);
  HWND owner = OwnerWindowOf(form);
  if (!owner) exStyle |= WS_EX_APPWINDOW;
  const RECT r = scale.ToDevice(form.BoundsRect());
  HWND wnd =
      CreateWindowExW(exStyle, win32_names::FormClass, WidenUtf8(form.Caption()).c_str(), style, r.left,
                      r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, instance_, nullptr);
  if (!wnd) throw std::runtime_error("窗口创建失败: " + form.Name());
  TNativeForm& native = forms_[&form];
  native.Wnd = wnd;
  native.Scale = ScaleOfWindow(wnd);
  if (native.Scale.Dpi != scale.Dpi) {
    const RECT again = native.Scale.ToDevice(form.BoundsRect());
    SetWindowPos(wnd, nullptr, again.left, again.top, again.right - again.left, again.bottom - again.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  byWindow_[wnd] = &form;
  NameWindow(wnd, form.Name());
  SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(form.Font(), native.Scale.Dpi)), FALSE);
  form.SetNativeHandle(reinterpret_cast<std::uintptr_t>(wnd));
  // The real client size first, so that the aligned controls are laid out before they are made.
  ReportFormSize(form);
  for (TControl* child : form.Controls()) CreateTree(*child);
  ScanTimers(form);
  form.PostQueue()->SetWaker([wnd] { PostMessageW(wnd, win32_names::WmProcessPosted, 0, 0); });
  form.SetRealized(true);
}

void TWin32Backend::ReportFormSize(TForm& form) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return;
  RECT outer{}, client{};
  GetWindowRect(native->Wnd, &outer);
  GetClientRect(native->Wnd, &client);
  const TDpiScale s = native->Scale;
  form.NativeMoved(s.ToLogical(static_cast<int>(outer.left)), s.ToLogical(static_cast<int>(outer.top)));
  form.NativeResized(s.ToLogical(outer.right - outer.left), s.ToLogical(outer.bottom - outer.top),
                     s.ToLogical(client.right), s.ToLogical(client.bottom));
}

void TWin32Backend::CreateTree(TControl& control) {
  CreateNative(control);
  for (TControl* child : control.Controls()) CreateTree(*child);
  if (control.Kind() == TControlKind::ToolBar) RebuildToolBar(static_cast<TToolBar&>(control));
}

void TWin32Backend::CreateNative(TControl& control) {
  if (control.Kind() == TControlKind::Form || natives_.count(&control)) return;
  if (control.Kind() == TControlKind::ToolButton) return;  // a button of its tool bar
  HWND parent = NativeParentOf(control);
  if (!parent) return;
  const TDpiScale scale = ScaleOf(control);
  RECT r = scale.ToDevice(control.BoundsRect());
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (control.Visible()) style |= WS_VISIBLE;
  if (!control.Enabled()) style |= WS_DISABLED;
  DWORD exStyle = 0;
  const wchar_t* cls = win32_names::ContainerClass;
  const std::wstring text = WidenUtf8(control.Text());
  switch (control.Kind()) {
    case TControlKind::Panel:
    case TControlKind::GroupBox:
    case TControlKind::TabSheet:
      style |= WS_CLIPCHILDREN;
      break;
    case TControlKind::Label:
      cls = win32_names::LabelClass;
      break;
    case TControlKind::Edit: {
      auto& edit = static_cast<TEdit&>(control);
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      if (edit.PasswordChar()) style |= ES_PASSWORD;
      if (edit.ReadOnly()) style |= ES_READONLY;
      if (edit.CharCase() == TEditCharCase::Upper) style |= ES_UPPERCASE;
      if (edit.CharCase() == TEditCharCase::Lower) style |= ES_LOWERCASE;
      if (edit.Alignment() == TAlignment::Center) style |= ES_CENTER;
      if (edit.Alignment() == TAlignment::RightJustify) style |= ES_RIGHT;
      break;
    }
    case TControlKind::Button: {
      auto& button = static_cast<TButton&>(control);
      cls = L"BUTTON";
      style |= WS_TABSTOP | (button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      if (button.Flat()) style |= BS_FLAT;
      break;
    }
    case TControlKind::CheckBox:
      cls = L"BUTTON";
      style |= WS_TABSTOP | BS_CHECKBOX;
      if (static_cast<TCheckBox&>(control).Alignment() == TAlignment::LeftJustify) style |= BS_LEFTTEXT;
      break;
    case TControlKind::RadioButton:
      cls = L"BUTTON";
      style |= WS_TABSTOP | BS_RADIOBUTTON;
      break;
    case TControlKind::ComboBox: {
      auto& combo = static_cast<TComboBox&>(control);
      cls = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL |
               (combo.Style() == TComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
      // The window's height includes the dropped list.
      r.bottom += scale.ToDevice(16) * std::max(1, combo.DropDownCount());
      break;
    }
    case TControlKind::PageControl:
      cls = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_CLIPCHILDREN | TCS_TABS;
      if (static_cast<TPageControl&>(control).TabPosition() == TTabPosition::Bottom) style |= TCS_BOTTOM;
      break;
    case TControlKind::DatePicker:
      cls = DATETIMEPICK_CLASSW;
      style |= WS_TABSTOP |
               (static_cast<TDatePicker&>(control).DateKind() == TDateTimeKind::Time ? DTS_TIMEFORMAT
                                                                                     : DTS_SHORTDATEFORMAT);
      break;
    case TControlKind::SpinEdit:
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      r.right -= scale.ToDevice(SpinButtonWidth);
      break;
    case TControlKind::RichEdit: {
      auto& rich = static_cast<TRichEdit&>(control);
      cls = RichEditClass();
      style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_SAVESEL;
      if (rich.ReadOnly()) style |= ES_READONLY;
      if (!rich.WordWrap()) style |= ES_AUTOHSCROLL;
      if (rich.ScrollBars() == TScrollBars::Vertical || rich.ScrollBars() == TScrollBars::Both)
        style |= WS_VSCROLL;
      if (rich.ScrollBars() == TScrollBars::Horizontal || rich.ScrollBars() == TScrollBars::Both)
        style |= WS_HSCROLL;
      if (rich.HasBorder()) exStyle |= WS_EX_CLIENTEDGE;
      break;
    }
    case TControlKind::IpAddress:
      cls = WC_IPADDRESSW;
      style |= WS_TABSTOP;
      break;
    case TControlKind::ToolBar:
      cls = TOOLBARCLASSNAMEW;
      style |= TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
      if (static_cast<TToolBar&>(control).Flat()) style |= TBSTYLE_FLAT;
      break;
    case TControlKind::WebBrowser:
      cls = win32_names::WebClass;
      style |= WS_CLIPCHILDREN;  // the browser control's own windows paint themselves
      break;
    case TControlKind::Painted:
      cls = win32_names::PaintedClass;
      break;
    case TControlKind::Form:
    case TControlKind::ToolButton:
      return;
  }
  const bool plainText = control.Kind() != TControlKind::RichEdit &&
                         control.Kind() != TControlKind::SpinEdit && control.Kind() != TControlKind::ComboBox;
  TUpdating updating(*this);
  HWND wnd = CreateWindowExW(exStyle, cls, plainText ? text.c_str() : L"", style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent, nullptr, instance_, nullptr);
  if (!wnd) throw std::runtime_error("控件创建失败: " + control.Name());
  Register(control, wnd, scale);
  const bool own = cls == win32_names::ContainerClass || cls == win32_names::LabelClass ||
                   cls == win32_names::PaintedClass || cls == win32_names::WebClass;
  if (!own)
    SetWindowSubclass(wnd, NativeControlSubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(&control));
  if (control.IsWindowed()) control.SetNativeHandle(reinterpret_cast<std::uintptr_t>(wnd));

  switch (control.Kind()) {
    case TControlKind::ComboBox: {
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      if (GetComboBoxInfo(wnd, &info) && info.hwndItem && info.hwndItem != wnd)
        RegisterInner(control, info.hwndItem);
      break;
    }
    case TControlKind::SpinEdit: {
      HWND updown = CreateWindowExW(
          0, UPDOWN_CLASSW, L"",
          WS_CHILD | (control.Visible() ? WS_VISIBLE : 0) | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
          r.right, r.top, scale.ToDevice(SpinButtonWidth), r.bottom - r.top, parent, nullptr, instance_,
          nullptr);
      natives_[&control].Extra = updown;
      byWindow_[updown] = &control;
      SendMessageW(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(wnd), 0);
      break;
    }
    case TControlKind::IpAddress: {
      for (HWND field : FieldsOf(wnd)) RegisterInner(control, field);
      break;
    }
    case TControlKind::ToolBar:
      SendMessageW(wnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
      if (HWND tips = reinterpret_cast<HWND>(SendMessageW(wnd, TB_GETTOOLTIPS, 0, 0)))
        byWindow_[tips] = &control;
      break;
    case TControlKind::RichEdit:
      SendMessageW(wnd, EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_CHANGE);
      break;
    case TControlKind::WebBrowser:
      {
        // A page asked for before the window existed goes to the new control too.
        const TNavigation& last = static_cast<TWebBrowser&>(control).LastNavigation();
        natives_[&control].Url = WidenUtf8(last.Url);
        // Without the system's control the window stays an empty placeholder.
        AttachWebHost(wnd);
        if (TWebHost* host = WebHostOf(wnd); host && !last.Url.empty()) host->Navigate(last);
      }
      break;
    default:
      break;
  }
  ApplyAll(control);
}

void TWin32Backend::ApplyAll(TControl& control) {
  Apply(control, TProp::Font);
  Apply(control, TProp::Style);
  switch (control.Kind()) {
    case TControlKind::Edit:
    case TControlKind::ComboBox:
      Apply(control, TProp::Items);
      Apply(control, TProp::Text);
      break;
    case TControlKind::CheckBox:
    case TControlKind::RadioButton:
      Apply(control, TProp::Checked);
      break;
    case TControlKind::PageControl:
      Apply(control, TProp::Pages);
      break;
    case TControlKind::DatePicker:
    case TControlKind::SpinEdit:
    case TControlKind::IpAddress:
      Apply(control, TProp::Value);
      break;
    case TControlKind::RichEdit:
      Apply(control, TProp::Content);
      break;
    case TControlKind::Button:
      Apply(control, TProp::Images);
      break;
    default:
      break;
  }
  Apply(control, TProp::Hint);
}

// A control whose look cannot change in place is made again (its children move along).
void TWin32Backend::Recreate(TControl& control) {
  TNative* native = NativeOf(control);
  if (!native) return;
  HWND old = native->Wnd;
  HWND extra = native->Extra;
  natives_.erase(&control);
  for (auto it = byWindow_.begin(); it != byWindow_.end();) {
    it = it->second == &control ? byWindow_.erase(it) : std::next(it);
  }
  if (extra) DestroyWindow(extra);
  const bool hadFocus = GetFocus() == old || IsChild(old, GetFocus());
  CreateNative(control);
  if (HWND wnd = WindowOf(control)) {
    for (TControl* child : control.Controls())
      if (HWND c = WindowOf(*child)) SetParent(c, wnd);
    SetWindowPos(wnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (hadFocus) SetFocus(wnd);
  }
  DestroyWindow(old);
}

void TWin32Backend::ControlCreated(TControl& control) {
  Application().Guard("ControlCreated " + control.Name(), [&] {
    // A parent not made yet (a new subtree) is made first.
    for (TControl* p = control.Parent(); p && p->Kind() != TControlKind::Form; p = p->Parent()) {
      if (!WindowOf(*p) && p->Kind() != TControlKind::ToolBar) {
        CreateTree(*p);
        return;
      }
    }
    if (control.Kind() == TControlKind::ToolButton) {
      if (control.Parent() && control.Parent()->Kind() == TControlKind::ToolBar)
        RebuildToolBar(static_cast<TToolBar&>(*control.Parent()));
      return;
    }
    CreateTree(control);
  });
}

void TWin32Backend::DestroyNative(TControl& control) {
  TNative* native = NativeOf(control);
  if (!native) return;
  HWND wnd = native->Wnd;
  HWND extra = native->Extra;
  natives_.erase(&control);
  for (auto it = byWindow_.begin(); it != byWindow_.end();) {
    it = it->second == &control ? byWindow_.erase(it) : std::next(it);
  }
  if (extra) DestroyWindow(extra);
  if (wnd) DestroyWindow(wnd);
}

void TWin32Backend::ControlDestroying(TControl& control) {
  if (control.Kind() == TControlKind::ToolButton) {
    TControl* bar = control.Parent();
    if (bar && bar->Kind() == TControlKind::ToolBar && WindowOf(*bar)) {
      // Rebuilt without it once the model has removed it; until then hide it.
      const auto& buttons = bar->Controls();
      const auto at = std::find(buttons.begin(), buttons.end(), &control);
      if (at != buttons.end())
        SendMessageW(WindowOf(*bar), TB_HIDEBUTTON, static_cast<WPARAM>(at - buttons.begin() + 1), TRUE);
    }
    return;
  }
  DestroyNative(control);
}

void TWin32Backend::FormDestroying(TForm& form) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return;
  HWND wnd = native->Wnd;
  form.PostQueue()->SetWaker({});
  for (auto it = timerIds_.begin(); it != timerIds_.end();) {
    if (&it->first->OwnerForm() == &form) {
      KillTimer(timerWindow_, it->second);
      timersById_.erase(it->second);
      it = timerIds_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = natives_.begin(); it != natives_.end();) {
    it = &it->first->OwnerForm() == &form ? natives_.erase(it) : std::next(it);
  }
  for (auto it = byWindow_.begin(); it != byWindow_.end();) {
    it = &it->second->OwnerForm() == &form ? byWindow_.erase(it) : std::next(it);
  }
  forms_.erase(&form);
  form.SetNativeHandle(0);
  DestroyWindow(wnd);
}

// --- changes --------------------------------------------------------------------------------

void TWin32Backend::Changed(TControl& control, TProp what) {
  Application().Guard("Changed " + control.Name(), [&] { Apply(control, what); });
}

void TWin32Backend::Apply(TControl& control, TProp what) {
  const bool isForm = control.Kind() == TControlKind::Form;
  if (control.Kind() == TControlKind::ToolButton) {
    TControl* bar = control.Parent();
    if (!bar || bar->Kind() != TControlKind::ToolBar || !WindowOf(*bar)) return;
    HWND wnd = WindowOf(*bar);
    const auto& buttons = bar->Controls();
    const auto at = std::find(buttons.begin(), buttons.end(), &control);
    if (at == buttons.end()) return;
    const auto id = static_cast<WPARAM>(at - buttons.begin() + 1);
    auto& button = static_cast<TToolButton&>(control);
    switch (what) {
      case TProp::Visible:
        SendMessageW(wnd, TB_HIDEBUTTON, id, !control.Visible());
        break;
      case TProp::Enabled:
        SendMessageW(wnd, TB_ENABLEBUTTON, id, control.Enabled());
        break;
      case TProp::Checked:
        SendMessageW(wnd, TB_CHECKBUTTON, id, button.Down());
        break;
      default:
        RebuildToolBar(static_cast<TToolBar&>(*bar));
        break;
    }
    return;
  }
  HWND wnd = WindowOf(control);
  if (!wnd) return;
  TUpdating updating(*this);
  TNative* native = isForm ? nullptr : NativeOf(control);
  switch (what) {
    case TProp::Bounds:
      ApplyBounds(control);
      break;
    case TProp::Text: {
      if (control.Kind() == TControlKind::TabSheet) {
        if (control.Parent()) ApplyPages(*control.Parent());
        break;
      }
      if (control.Kind() == TControlKind::RichEdit || control.Kind() == TControlKind::SpinEdit ||
          control.Kind() == TControlKind::IpAddress || control.Kind() == TControlKind::DatePicker)
        break;
      if (control.Kind() == TControlKind::ComboBox &&
          static_cast<TComboBox&>(control).Style() == TComboStyle::DropDownList)
        break;
      const std::wstring text = WidenUtf8(control.Text());
      if (TextOfWindow(wnd) != text) SetWindowTextW(wnd, text.c_str());
      if (control.Kind() == TControlKind::Panel || control.Kind() == TControlKind::GroupBox ||
          control.Kind() == TControlKind::Label)
        InvalidateRect(wnd, nullptr, TRUE);
      break;
    }
    case TProp::Visible:
      if (isForm) {
        if (control.Visible()) {
          ShowWindow(wnd, SW_SHOWNORMAL);
          ApplyPendingFocus(static_cast<TForm&>(control));
        } else {
          ShowWindow(wnd, SW_HIDE);
        }
      } else {
        ShowWindow(wnd, control.Visible() ? SW_SHOWNA : SW_HIDE);
        if (native && native->Extra) ShowWindow(native->Extra, control.Visible() ? SW_SHOWNA : SW_HIDE);
      }
      break;
    case TProp::Enabled:
      EnableWindow(wnd, control.Enabled());
      if (native && native->Extra) EnableWindow(native->Extra, control.Enabled());
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    case TProp::Font: {
      const int dpi = ScaleOf(control).Dpi;
      SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(control.Font(), dpi)), TRUE);
      if (native && native->Extra && control.Kind() == TControlKind::Edit)
        SendMessageW(native->Extra, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(control.Font(), dpi)),
                     TRUE);
      if (control.Kind() == TControlKind::RichEdit) Apply(control, TProp::Content);
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    }
    case TProp::Color:
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    case TProp::Hint:
      ApplyHint(control);
      break;
    case TProp::TabOrder:
    case TProp::Cursor:
      break;  // the model decides the tab order; WM_SETCURSOR reads the cursor
    case TProp::Parent:
      if (!isForm) {
        SetParent(wnd, NativeParentOf(control));
        // An up-down sits beside its edit and moves with it; an edit's side button is the
        // edit's own child and stays there.
        if (native && native->Extra && control.Kind() != TControlKind::Edit)
          SetParent(native->Extra, NativeParentOf(control));
        ApplyBounds(control);
      }
      break;
    case TProp::Style:
      ApplyStyle(control);
      break;
    case TProp::Items:
      ApplyItems(control);
      break;
    case TProp::ItemIndex:
      if (control.Kind() == TControlKind::ComboBox)
        SendMessageW(wnd, CB_SETCURSEL, static_cast<WPARAM>(static_cast<TComboBox&>(control).ItemIndex()), 0);
      break;
    case TProp::Checked:
      if (control.Kind() == TControlKind::CheckBox)
        SendMessageW(wnd, BM_SETCHECK,
                     static_cast<TCheckBox&>(control).Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      if (control.Kind() == TControlKind::RadioButton)
        SendMessageW(wnd, BM_SETCHECK,
                     static_cast<TRadioButton&>(control).Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case TProp::Value:
      ApplyValue(control);
      break;
    case TProp::Selection:
      if (control.Kind() == TControlKind::Edit) {
        auto& edit = static_cast<TEdit&>(control);
        // Positions count code points; the control counts UTF-16 units.
        const std::wstring before =
            WidenUtf8(edit.Text().substr(0, utf8::Offset(edit.Text(), edit.SelStart())));
        const std::wstring selected = WidenUtf8(edit.SelText());
        SendMessageW(wnd, EM_SETSEL, before.size(), before.size() + selected.size());
      } else if (control.Kind() == TControlKind::RichEdit) {
        auto& rich = static_cast<TRichEdit&>(control);
        CHARRANGE range{rich.SelStart(), rich.SelStart() + rich.SelLength()};
        SendMessageW(wnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
      }
      break;
    case TProp::Pages:
      ApplyPages(control);
      break;
    case TProp::ActivePage:
      if (control.Kind() == TControlKind::PageControl) {
        auto& pages = static_cast<TPageControl&>(control);
        const auto tabs = pages.VisibleTabs();
        const auto at = std::find(tabs.begin(), tabs.end(), pages.ActivePage());
        SendMessageW(wnd, TCM_SETCURSEL, at == tabs.end() ? static_cast<WPARAM>(-1) : at - tabs.begin(), 0);
      }
      break;
    case TProp::Content:
      if (control.Kind() == TControlKind::RichEdit) {
        auto& rich = static_cast<TRichEdit&>(control);
        // The default attributes first: what the pane shows when empty and what new text gets.
        CHARFORMAT2W defaults = CharFormatOf(rich.DefAttributes());
        SendMessageW(wnd, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&defaults));
        const std::string rtf = rich.ToRtf();
        TStreamSource source{&rtf};
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, StreamFromString};
        SendMessageW(wnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
        ApplyBullets(wnd, rich);
        CHARRANGE range{rich.SelStart(), rich.SelStart() + rich.SelLength()};
        SendMessageW(wnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        SendMessageW(wnd, EM_SCROLLCARET, 0, 0);
      }
      break;
    case TProp::Images:
      ApplyImages(control);
      break;
  }
}

void TWin32Backend::ApplyBounds(TControl& control) {
  if (control.Kind() == TControlKind::Form) {
    TNativeForm* native = NativeFormOf(static_cast<TForm&>(control));
    if (!native) return;
    const RECT r = native->Scale.ToDevice(control.BoundsRect());
    SetWindowPos(native->Wnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  TNative* native = NativeOf(control);
  if (!native) return;
  const TDpiScale scale = ScaleOf(control);
  RECT r = scale.ToDevice(control.BoundsRect());
  // Controls inside a container that has no window of its own sit in its parent's window.
  for (const TControl* p = control.Parent(); p && p->Kind() == TControlKind::Label; p = p->Parent()) {
    r.left += scale.ToDevice(p->Left());
    r.right += scale.ToDevice(p->Left());
    r.top += scale.ToDevice(p->Top());
    r.bottom += scale.ToDevice(p->Top());
  }
  if (control.Kind() == TControlKind::ComboBox)
    r.bottom += scale.ToDevice(16) * std::max(1, static_cast<TComboBox&>(control).DropDownCount());
  if (control.Kind() == TControlKind::SpinEdit) {
    const int arrows = scale.ToDevice(SpinButtonWidth);
    r.right -= arrows;
    if (native->Extra)
      SetWindowPos(native->Extra, nullptr, r.right, r.top, arrows, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(native->Wnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (control.Kind() == TControlKind::Edit && native->Extra) ApplyStyle(control);
}

void TWin32Backend::ApplyStyle(TControl& control) {
  HWND wnd = WindowOf(control);
  if (!wnd) return;
  TNative* native = NativeOf(control);
  const TDpiScale scale = ScaleOf(control);
  auto setStyle = [wnd](DWORD mask, DWORD bits) {
    const DWORD old = static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE));
    const DWORD now = (old & ~mask) | bits;
    if (now != old) SetWindowLongW(wnd, GWL_STYLE, static_cast<LONG>(now));
    return now != old;
  };
  switch (control.Kind()) {
    case TControlKind::Form: {
      auto& form = static_cast<TForm&>(control);
      DWORD exStyle = 0;
      const DWORD style = FormStyleOf(form, exStyle);
      const DWORD keep = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
      SetWindowLongW(wnd, GWL_STYLE, static_cast<LONG>(style | (GetWindowLongW(wnd, GWL_STYLE) & keep)));
      SetWindowLongW(wnd, GWL_EXSTYLE,
                     static_cast<LONG>(exStyle | (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_APPWINDOW)));
      SetWindowPos(wnd, form.FormStyle() == TFormStyle::StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      ReportFormSize(form);
      break;
    }
    case TControlKind::Edit: {
      auto& edit = static_cast<TEdit&>(control);
      DWORD align = edit.Alignment() == TAlignment::Center         ? ES_CENTER
                    : edit.Alignment() == TAlignment::RightJustify ? ES_RIGHT
                                                                   : ES_LEFT;
      DWORD caseBits = edit.CharCase() == TEditCharCase::Upper   ? ES_UPPERCASE
                       : edit.CharCase() == TEditCharCase::Lower ? ES_LOWERCASE
                                                                 : 0;
      const bool passwordChanged =
          ((GetWindowLongW(wnd, GWL_STYLE) & ES_PASSWORD) != 0) != (edit.PasswordChar() != 0);
      if (setStyle(ES_CENTER | ES_RIGHT, align) || passwordChanged) {
        Recreate(control);  // alignment and the password style are fixed at creation
        return;
      }
      setStyle(ES_UPPERCASE | ES_LOWERCASE, caseBits);
      SendMessageW(wnd, EM_SETREADONLY, edit.ReadOnly(), 0);
      if (edit.PasswordChar())
        SendMessageW(wnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(edit.PasswordChar()), 0);
      // The limit is in UTF-16 units; the model keeps the exact count in characters.
      SendMessageW(wnd, EM_LIMITTEXT, edit.MaxLength() > 0 ? static_cast<WPARAM>(edit.MaxLength()) : 0, 0);
      ImmAssociateContextEx(wnd, nullptr, edit.ImeDisabled() ? 0 : IACE_DEFAULT);
      // The side button sits inside the edit at its right end.
      if (edit.ButtonVisible()) {
        RECT client{};
        GetClientRect(wnd, &client);
        const int side = client.bottom;
        if (!native->Extra) {
          // The edit paints its whole client area; clipping its children keeps the button.
          SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_CLIPCHILDREN);
          // Drawn by the edit's procedure (WM_DRAWITEM): a themed button asks its parent, here
          // the edit, to paint its background into it and may then draw no face of its own.
          native->Extra = CreateWindowExW(0, L"BUTTON", L"…", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0,
                                          0, wnd, nullptr, instance_, nullptr);
          byWindow_[native->Extra] = &control;
          // Drivers and screen readers find the side button by the edit's name + "Button".
          NamePartWindow(native->Extra, control.Name() + "Button");
          SendMessageW(native->Extra, WM_SETFONT,
                       reinterpret_cast<WPARAM>(fonts_.Get(control.Font(), scale.Dpi)), FALSE);
        }
        SetWindowPos(native->Extra, nullptr, client.right - side, 0, side, side,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(wnd, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, side));
      } else if (native->Extra) {
        byWindow_.erase(native->Extra);
        DestroyWindow(native->Extra);
        native->Extra = nullptr;
        SendMessageW(wnd, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, 0));
      }
      break;
    }
    case TControlKind::Button: {
      auto& button = static_cast<TButton&>(control);
      setStyle(BS_TYPEMASK, button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      setStyle(BS_FLAT, button.Flat() ? BS_FLAT : 0);
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    }
    case TControlKind::CheckBox:
      setStyle(BS_LEFTTEXT,
               static_cast<TCheckBox&>(control).Alignment() == TAlignment::LeftJustify ? BS_LEFTTEXT : 0);
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    case TControlKind::ComboBox: {
      auto& combo = static_cast<TComboBox&>(control);
      const DWORD type = combo.Style() == TComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
      if ((static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE)) & 3) != type) {
        Recreate(control);
        return;
      }
      SendMessageW(wnd, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, combo.DropDownCount())), 0);
      if (combo.DroppedDown() != (SendMessageW(wnd, CB_GETDROPPEDSTATE, 0, 0) != 0))
        SendMessageW(wnd, CB_SHOWDROPDOWN, combo.DroppedDown(), 0);
      break;
    }
    case TControlKind::PageControl: {
      auto& pages = static_cast<TPageControl&>(control);
      setStyle(TCS_BOTTOM, pages.TabPosition() == TTabPosition::Bottom ? TCS_BOTTOM : 0);
      if (pages.TabHeight() > 0)
        SendMessageW(wnd, TCM_SETITEMSIZE, 0, MAKELPARAM(0, scale.ToDevice(pages.TabHeight())));
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    }
    case TControlKind::DatePicker: {
      auto& picker = static_cast<TDatePicker&>(control);
      const DWORD kind = picker.DateKind() == TDateTimeKind::Time ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT;
      if (setStyle(DTS_TIMEFORMAT | DTS_SHORTDATEFORMAT | DTS_LONGDATEFORMAT, kind))
        InvalidateRect(wnd, nullptr, TRUE);
      const std::wstring format = WidenUtf8(picker.Format());
      SendMessageW(wnd, DTM_SETFORMATW, 0, format.empty() ? 0 : reinterpret_cast<LPARAM>(format.c_str()));
      break;
    }
    case TControlKind::SpinEdit: {
      auto& spin = static_cast<TSpinEdit&>(control);
      if (native && native->Extra) {
        const bool bounded = spin.MinValue() != 0 || spin.MaxValue() != 0;
        SendMessageW(native->Extra, UDM_SETRANGE32, bounded ? spin.MinValue() : INT_MIN / 2,
                     bounded ? spin.MaxValue() : INT_MAX / 2);
        UDACCEL accel{0, static_cast<UINT>(std::max(1, spin.Increment()))};
        SendMessageW(native->Extra, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
      }
      break;
    }
    case TControlKind::RichEdit: {
      auto& rich = static_cast<TRichEdit&>(control);
      SendMessageW(wnd, EM_SETREADONLY, rich.ReadOnly(), 0);
      const DWORD bars =
          (rich.ScrollBars() == TScrollBars::Vertical || rich.ScrollBars() == TScrollBars::Both ? WS_VSCROLL
                                                                                                : 0) |
          (rich.ScrollBars() == TScrollBars::Horizontal || rich.ScrollBars() == TScrollBars::Both ? WS_HSCROLL
                                                                                                  : 0);
      setStyle(WS_VSCROLL | WS_HSCROLL, bars);
      const DWORD ex = static_cast<DWORD>(GetWindowLongW(wnd, GWL_EXSTYLE));
      SetWindowLongW(
          wnd, GWL_EXSTYLE,
          static_cast<LONG>(rich.HasBorder() ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE)));
      SendMessageW(wnd, EM_SETTARGETDEVICE, 0, rich.WordWrap() ? 0 : 1);
      SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      break;
    }
    case TControlKind::ToolBar:
      RebuildToolBar(static_cast<TToolBar&>(control));
      break;
    default:
      InvalidateRect(wnd, nullptr, TRUE);
      break;
  }
}

void TWin32Backend::ApplyItems(TControl& control) {
  if (control.Kind() != TControlKind::ComboBox) return;
  HWND wnd = WindowOf(control);
  auto& combo = static_cast<TComboBox&>(control);
  SendMessageW(wnd, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : combo.Items())
    SendMessageW(wnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenUtf8(item).c_str()));
  SendMessageW(wnd, CB_SETCURSEL, static_cast<WPARAM>(combo.ItemIndex()), 0);
  if (combo.Style() == TComboStyle::DropDown) SetWindowTextW(wnd, WidenUtf8(combo.Text()).c_str());
}

void TWin32Backend::ApplyValue(TControl& control) {
  HWND wnd = WindowOf(control);
  TNative* native = NativeOf(control);
  switch (control.Kind()) {
    case TControlKind::SpinEdit: {
      auto& spin = static_cast<TSpinEdit&>(control);
      const std::wstring text = std::to_wstring(spin.Value());
      if (TextOfWindow(wnd) != text) SetWindowTextW(wnd, text.c_str());
      if (native && native->Extra) SendMessageW(native->Extra, UDM_SETPOS32, 0, spin.Value());
      break;
    }
    case TControlKind::DatePicker: {
      SYSTEMTIME st = ToSystemTime(static_cast<TDatePicker&>(control).DateTime());
      SendMessageW(wnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
      break;
    }
    case TControlKind::IpAddress: {
      auto& box = static_cast<TIpAddressBox&>(control);
      if (box.Blank()) {
        SendMessageW(wnd, IPM_CLEARADDRESS, 0, 0);
        break;
      }
      const auto& f = box.Fields();
      SendMessageW(wnd, IPM_SETADDRESS, 0,
                   static_cast<LPARAM>(MAKEIPADDRESS(std::max(0, f[0]), std::max(0, f[1]), std::max(0, f[2]),
                                                     std::max(0, f[3]))));
      // Fields the model keeps empty are emptied one by one, left to right.
      const std::vector<HWND> edits = FieldsOf(wnd);
      for (size_t i = 0; i < edits.size() && i < f.size(); ++i)
        if (f[i] < 0) SetWindowTextW(edits[i], L"");
      break;
    }
    default:
      break;
  }
}

void TWin32Backend::ApplyPages(TControl& control) {
  if (control.Kind() != TControlKind::PageControl) return;
  HWND wnd = WindowOf(control);
  if (!wnd) return;
  auto& pages = static_cast<TPageControl&>(control);
  SendMessageW(wnd, TCM_DELETEALLITEMS, 0, 0);
  const auto tabs = pages.VisibleTabs();
  for (size_t i = 0; i < tabs.size(); ++i) {
    std::wstring caption = WidenUtf8(tabs[i]->Caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(wnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  const auto at = std::find(tabs.begin(), tabs.end(), pages.ActivePage());
  SendMessageW(wnd, TCM_SETCURSEL, at == tabs.end() ? static_cast<WPARAM>(-1) : at - tabs.begin(), 0);
}

HIMAGELIST TWin32Backend::NativeImages(const TImageList& images, int dpi) {
  TNativeImages& native = imageLists_[&images];
  if (native.List && native.Revision == images.Revision() && native.Dpi == dpi) return native.List;
  if (native.List) ImageList_Destroy(native.List);
  // The pictures keep their pixel size; a picture list is not worth resampling.
  // A mask besides the alpha channel: the common controls without alpha blending (version 5)
  // then leave the transparent pixels out instead of painting them black.
  native.List = ImageList_Create(images.Width(), images.Height(), ILC_COLOR32 | ILC_MASK, images.Count(), 4);
  for (int i = 0; i < images.Count(); ++i) {
    const auto& pixels = images.Pixels(i);
    std::vector<std::uint32_t> empty;
    if (pixels.empty()) empty.assign(static_cast<size_t>(images.Width() * images.Height()), 0);
    const std::uint32_t* argb = pixels.empty() ? empty.data() : pixels.data();
    TGdiObject<HBITMAP> bitmap(MakeArgbBitmap(argb, images.Width(), images.Height(), false));
    TGdiObject<HBITMAP> mask(MakeAlphaMask(argb, images.Width(), images.Height()));
    ImageList_Add(native.List, bitmap.Get(), mask.Get());
  }
  native.Revision = images.Revision();
  native.Dpi = dpi;
  return native.List;
}

void TWin32Backend::ApplyImages(TControl& control) {
  HWND wnd = WindowOf(control);
  if (!wnd) return;
  if (control.Kind() == TControlKind::Button) {
    auto& button = static_cast<TButton&>(control);
    BUTTON_IMAGELIST list{};
    list.himl = button.Images() && button.ImageIndex() >= 0
                    ? NativeImages(*button.Images(), ScaleOf(control).Dpi)
                    : nullptr;
    list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    if (list.himl || SendMessageW(wnd, BCM_GETIMAGELIST, 0, 0))
      SendMessageW(wnd, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
  } else if (control.Kind() == TControlKind::ToolBar) {
    RebuildToolBar(static_cast<TToolBar&>(control));
  }
}

void TWin32Backend::RebuildToolBar(TToolBar& bar) {
  HWND wnd = WindowOf(bar);
  if (!wnd) return;
  TUpdating updating(*this);
  while (SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(wnd, TB_DELETEBUTTON, 0, 0);
  const TDpiScale scale = ScaleOf(bar);
  SendMessageW(wnd, TB_SETIMAGELIST, 0,
               reinterpret_cast<LPARAM>(bar.Images() ? NativeImages(*bar.Images(), scale.Dpi) : nullptr));
  SendMessageW(wnd, TB_SETBUTTONSIZE, 0,
               MAKELPARAM(scale.ToDevice(bar.ButtonWidth()), scale.ToDevice(bar.ButtonHeight())));
  int id = 0;
  for (TControl* child : bar.Controls()) {
    ++id;
    if (child->Kind() != TControlKind::ToolButton) continue;
    auto& button = static_cast<TToolButton&>(*child);
    TBBUTTON b{};
    b.idCommand = id;
    b.iBitmap = button.ImageIndex() >= 0 ? button.ImageIndex() : I_IMAGENONE;
    b.fsState =
        static_cast<BYTE>((button.Enabled() ? TBSTATE_ENABLED : 0) | (button.Down() ? TBSTATE_CHECKED : 0) |
                          (button.Visible() ? 0 : TBSTATE_HIDDEN));
    switch (button.Style()) {
      case TToolButtonStyle::Button:
        b.fsStyle = BTNS_BUTTON;
        break;
      case TToolButtonStyle::Check:
        b.fsStyle = static_cast<BYTE>(BTNS_CHECK | (button.Grouped() ? BTNS_GROUP : 0));
        break;
      case TToolButtonStyle::Separator:
      case TToolButtonStyle::Divider:
        b.fsStyle = BTNS_SEP;
        b.iBitmap = scale.ToDevice(std::max(2, button.Width()));
        break;
    }
    b.iString = -1;
    SendMessageW(wnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  }
}

void TWin32Backend::ApplyHint(TControl& control) {
  HWND wnd = WindowOf(control);
  TNativeForm* form = NativeFormOf(control.OwnerForm());
  if (!wnd || !form || control.Kind() == TControlKind::Form) return;
  const bool wanted = control.ShowHint() && !control.Hint().empty();
  if (!form->Tooltip) {
    if (!wanted) return;
    form->Tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                        0, 0, 0, form->Wnd, nullptr, instance_, nullptr);
  }
  std::wstring text = WidenUtf8(control.Hint());
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = GetParent(wnd);
  info.uId = reinterpret_cast<UINT_PTR>(wnd);
  info.lpszText = text.data();
  SendMessageW(form->Tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (wanted) SendMessageW(form->Tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void TWin32Backend::DpiChanged(TForm& form, int dpi, const RECT* suggested) {
  TNativeForm* native = NativeFormOf(form);
  if (!native || native->Scale.Dpi == dpi) return;
  native->Scale = {dpi};
  for (auto& [control, n] : natives_) {
    if (&control->OwnerForm() != &form) continue;
    n.Scale = native->Scale;
  }
  if (suggested)
    SetWindowPos(native->Wnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<TControl*> controls;
  for (auto& [control, n] : natives_)
    if (&control->OwnerForm() == &form) controls.push_back(n.Control);
  for (TControl* c : controls) {
    Apply(*c, TProp::Font);
    Apply(*c, TProp::Bounds);
  }
  ReportFormSize(form);
}

// --- focus, painting, showing --------------------------------------------------------------

void TWin32Backend::FocusChanged(TForm& form, TControl* control) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return;
  if (!IsWindowVisible(native->Wnd)) {
    // SetFocus on a hidden window would activate it; it waits for the showing.
    native->PendingFocus = control;
    native->FocusPending = true;
    return;
  }
  native->FocusPending = false;
  HWND target = control ? WindowOf(*control) : native->Wnd;
  if (target && GetFocus() != target && !IsChild(target, GetFocus())) SetFocus(target);
}

void TWin32Backend::ApplyPendingFocus(TForm& form) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return;
  TControl* control = native->FocusPending ? native->PendingFocus : form.ActiveControl();
  native->FocusPending = false;
  HWND target = control ? WindowOf(*control) : native->Wnd;
  if (target) SetFocus(target);
}

void TWin32Backend::Invalidate(TControl& control) {
  if (HWND wnd = WindowOf(control)) InvalidateRect(wnd, nullptr, FALSE);
}

namespace {

struct TDisabled {
  DWORD Thread;
  HWND Except;
  std::vector<HWND>* Windows;
};

BOOL CALLBACK DisableThreadWindow(HWND wnd, LPARAM lp) {
  auto* d = reinterpret_cast<TDisabled*>(lp);
  if (wnd != d->Except && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
    EnableWindow(wnd, FALSE);
    d->Windows->push_back(wnd);
  }
  return TRUE;
}

}  // namespace

TModalResult TWin32Backend::RunModal(TForm& form) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return mrCancel;
  HWND wnd = native->Wnd;
  // As a modal form does on this platform: every other window of the thread, the
  // owner among them, is disabled while the form runs.
  std::vector<HWND> disabled;
  TDisabled d{GetCurrentThreadId(), wnd, &disabled};
  EnumThreadWindows(d.Thread, DisableThreadWindow, reinterpret_cast<LPARAM>(&d));
  HWND owner = GetWindow(wnd, GW_OWNER);
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabled.push_back(owner);
  }
  ShowWindow(wnd, SW_SHOWNORMAL);
  SetForegroundWindow(wnd);
  ApplyPendingFocus(form);
  UpdateWindow(wnd);

  bool ended = false;
  Application().Guard("RunModal " + form.Name(), [&] { ended = form.CheckModalEnd(); });
  MSG msg;
  while (!ended) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The thread is being asked to quit: end the showing and pass the request on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      form.SetModalResult(mrCancel);
      Application().Guard("RunModal " + form.Name(), [&] { form.CheckModalEnd(); });
      break;
    }
    if (got < 0) break;
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    RunIdle();
    if (!IsWindow(wnd)) break;
    Application().Guard("RunModal " + form.Name(), [&] { ended = form.CheckModalEnd(); });
  }
  // The owner first, so that activation goes back to it when the form is hidden.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  if (IsWindow(wnd)) {
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return form.ModalResult();
}

void TWin32Backend::RunIdle() {
  Application().Guard("FreeReleasedForms", [] { Application().FreeReleasedForms(); });
}

bool TWin32Backend::PreTranslate(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  TControl* control = ControlOf(msg.hwnd);
  if (!control) return false;
  if (control->Kind() == TControlKind::WebBrowser) {
    const TNative* native = NativeOf(*control);
    if (native && msg.hwnd != native->Wnd)
      if (TWebHost* host = WebHostOf(native->Wnd)) return PreTranslateInPage(*control, *host, msg);
  }
  TForm& form = control->OwnerForm();
  TControl* target = control == &form ? nullptr : control;
  bool taken = false;
  Application().Guard("DialogKey " + control->Name(), [&] {
    taken = form.DialogKey(target, static_cast<TKeyCode>(msg.wParam), CurrentShiftState());
  });
  return taken;
}

// A key in the browser control's own windows, which the model's window procedures never
// see: the page keeps Tab, the arrows and Enter; the rest goes through the dialog keys,
// then the key down chain (the form's key preview), then the control's accelerators.
bool TWin32Backend::PreTranslateInPage(TControl& browser, TWebHost& host, MSG& msg) {
  TForm& form = browser.OwnerForm();
  TKeyCode key = static_cast<TKeyCode>(msg.wParam);
  const TShiftState shift = CurrentShiftState();
  const bool pageKey = key == vk::Tab || key == vk::Return || key == vk::Left || key == vk::Right ||
                       key == vk::Up || key == vk::Down;
  bool taken = false;
  Application().Guard("DialogKey " + browser.Name(), [&] {
    if (!pageKey) taken = form.DialogKey(&browser, key, shift);
    if (!taken) key = form.DispatchKeyDown(&browser, key, shift);
  });
  if (taken || key == 0 || !IsWindow(msg.hwnd)) return true;
  msg.wParam = key;
  // The window may have gone with the key (Escape closing the form).
  HWND wnd = WindowOf(browser);
  if (!wnd || WebHostOf(wnd) != &host) return true;
  return host.TranslateAccelerator(msg);
}

void TWin32Backend::BringToFront(TForm& form) {
  if (HWND wnd = WindowOf(form)) {
    SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(wnd);
  }
}

void TWin32Backend::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  RunIdle();
}

TPoint TWin32Backend::ClientToScreen(const TControl& control, TPoint p) {
  // Controls without a window of their own count from the nearest one that has one.
  const TControl* c = &control;
  while (c && !WindowOf(*c)) {
    p.X += c->Left();
    p.Y += c->Top();
    c = c->Parent();
  }
  if (!c) return p;
  const TDpiScale scale = ScaleOf(control);
  POINT pt = scale.ToDevice(p);
  ::ClientToScreen(WindowOf(*c), &pt);
  return scale.ToLogical(pt);
}

TSize TWin32Backend::TextExtent(const TFont& font, std::string_view text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, fonts_.Get(font, 96));
  const std::wstring wide = WidenUtf8(text);
  SIZE size{};
  GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
  if (wide.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(screen, &tm);
    size.cy = tm.tmHeight;
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void TWin32Backend::SetMouseCapture(TControl* control) {
  if (!control) {
    ReleaseCapture();
    return;
  }
  if (HWND wnd = WindowOf(*control)) SetCapture(wnd);
}

void TWin32Backend::BeginMoveDrag(TForm& form) {
  if (HWND wnd = WindowOf(form)) {
    ReleaseCapture();
    SendMessageW(wnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  }
}

namespace {

HMENU BuildMenu(const std::vector<TMenuItem*>& items, std::vector<TMenuItem*>& byId) {
  HMENU menu = CreatePopupMenu();
  for (TMenuItem* item : items) {
    if (!item->Visible()) continue;
    if (item->IsSeparator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item->Enabled() ? 0 : MF_GRAYED) | (item->Checked() ? MF_CHECKED : 0);
    const std::wstring caption = WidenUtf8(item->Caption());
    if (!item->Items().empty()) {
      AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(item->Items(), byId)),
                  caption.c_str());
    } else {
      byId.push_back(item);
      AppendMenuW(menu, flags, byId.size(), caption.c_str());
    }
  }
  return menu;
}

}  // namespace

void TWin32Backend::ShowPopupMenu(TPopupMenu& menu, TPoint screen) {
  std::vector<TMenuItem*> byId;
  HMENU native = BuildMenu(menu.Items(), byId);
  HWND owner = WindowOf(menu.OwnerForm());
  const TDpiScale scale = ScaleOf(menu.OwnerForm());
  const POINT pt = scale.ToDevice(screen);
  if (owner) SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(native, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, pt.x, pt.y, owner, nullptr));
  DestroyMenu(native);
  if (chosen >= 1 && chosen <= byId.size()) byId[chosen - 1]->NativeClick();
}

void TWin32Backend::ScanTimers(TForm& form) {
  for (TComponent* component : form.Components())
    if (auto* timer = dynamic_cast<TTimer*>(component)) StartTimer(*timer);
}

void TWin32Backend::StartTimer(TTimer& timer) {
  StopTimer(timer);
  if (!timer.Enabled() || timer.Interval() <= 0) return;
  const UINT_PTR id = nextTimerId_++;
  if (SetTimer(timerWindow_, id, static_cast<UINT>(timer.Interval()), nullptr)) {
    timerIds_[&timer] = id;
    timersById_[id] = &timer;
  }
}

void TWin32Backend::StopTimer(TTimer& timer) {
  auto it = timerIds_.find(&timer);
  if (it == timerIds_.end()) return;
  KillTimer(timerWindow_, it->second);
  timersById_.erase(it->second);
  timerIds_.erase(it);
}

void TWin32Backend::TimerChanged(TTimer& timer, bool alive) {
  if (alive)
    StartTimer(timer);
  else
    StopTimer(timer);
}

void TWin32Backend::Navigate(TWebBrowser& browser, const TNavigation& navigation) {
  // A web window that is never shown (a post to a named browser window) needs its
  // control all the same.
  TForm& form = browser.OwnerForm();
  if (!form.IsRealized()) Realize(form);
  TNative* native = NativeOf(browser);
  if (!native) return;
  native->Url = WidenUtf8(navigation.Url);
  if (TWebHost* host = WebHostOf(native->Wnd)) {
    // The control's errors show in its page, not to the caller.
    host->Navigate(navigation);
    return;
  }
  InvalidateRect(native->Wnd, nullptr, TRUE);
}

void TWin32Backend::InjectKey(TControl& control, const TKeyInjection& key, bool posted) {
  HWND wnd = WindowOf(control);
  if (!wnd) return;
  UINT msg = win32_names::WmInjectKeyDown;
  if (key.Kind == TKeyInjection::TKind::Char) msg = win32_names::WmInjectChar;
  if (key.Kind == TKeyInjection::TKind::KeyUp) msg = win32_names::WmInjectKeyUp;
  WPARAM code = key.Code;
  if (key.Kind != TKeyInjection::TKind::Char) code = MAKEWPARAM(LOWORD(key.Code), key.Shift);
  if (posted)
    PostMessageW(wnd, msg, code, static_cast<LPARAM>(key.KeyData));
  else
    SendMessageW(wnd, msg, code, static_cast<LPARAM>(key.KeyData));
}

void TWin32Backend::HandleException(std::string_view where) {
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "未知错误";
  }
  std::string line(where);
  line += " -> ";
  line += what;
  WriteLog(line);
}

}  // namespace vantrel
