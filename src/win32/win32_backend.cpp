/*
 * Turns the model's forms and controls into Win32 windows and keeps the two in step. Realize makes
 * a form's window and CreateTree its controls, parents first, each through a peer that describes
 * the window and later applies changes. The maps forms_, natives_ and byWindow_ tie model and
 * windows together; entries are removed before their windows are destroyed, so that late messages
 * find no control. Changes from the model go through Changed and Apply to the control's peer, or
 * to the parent's peer for controls drawn by their parent. RunModal, ProcessMessages and ModalWait
 * pump messages, and each offers them to PreTranslate first.
 */
#include "win32/win32_backend.h"

// (needs the types of windows.h)
#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

#include "common/local_log.h"
#include "common/utf8.h"
#include "common/wide_text.h"
#include "ui/image_list.h"
#include "ui/menus.h"
#include "ui/page_control.h"
#include "ui/timer.h"
#include "ui/web_browser.h"
#include "win32/gdi_canvas.h"
#include "win32/library_module.h"
#include "win32/peers/peer_table.h"
#include "win32/peers/web_browser_peer.h"

namespace vantrel {
namespace {

// Set by the constructor, so the backend made last wins; a destructor clears it only when it still
// points to that backend.
TWin32Backend* g_current = nullptr;

// Windows tells subclasses apart by procedure and id together. CreateNative and RegisterInner
// share this pair, so a second call on one window replaces the control it carries instead of
// stacking another subclass.
constexpr UINT_PTR SubclassId = 0x56414E;  // "VAN"

HWND Hwnd(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

BOOL CALLBACK CollectChild(HWND child, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
  return TRUE;
}

}  // namespace

// The four field edits of an IPv4 address control, left to right.
std::vector<HWND> FieldsOf(HWND address) {
  std::vector<HWND> edits;
  EnumChildWindows(address, CollectChild, reinterpret_cast<LPARAM>(&edits));
  // The enumeration promises no left-to-right order, so the fields are sorted by their place on
  // the screen.
  std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return edits;
}

// The reported length may be larger than the text, so the string is cut to the characters actually
// copied. The extra character is room for the terminating null.
std::wstring TextOfWindow(HWND wnd) {
  const int n = GetWindowTextLengthW(wnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(wnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

// Atom names ignore case, so "Ab" and "AB" would share one atom. The name is followed by a mark
// and one digit per character, 1 for upper case: "Ab" gives "Ab", the mark and "10", while "AB"
// ends in "11".
std::wstring WindowNameAtomText(const std::wstring& name) {
  std::wstring text = name + L'\x1F';
  for (const wchar_t c : name) text += IsCharUpperW(c) ? L'1' : L'0';
  return text;
}

std::wstring WindowNameFromAtomText(const std::wstring& text) {
  const std::size_t mark = text.rfind(L'\x1F');
  // Accepted only with as many digits after the mark as characters before it: for "Ab" the mark is
  // at 2 and the size is 5, and 5 - 2 - 1 is 2. Other text is returned unchanged.
  if (mark == std::wstring::npos || text.size() - mark - 1 != mark) return text;
  std::wstring name = text.substr(0, mark);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The case comes from the digit, not from the spelling read back. Characters without case pass
    // through either call unchanged.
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
  // An atom's name has at most 255 characters, so the buffer holds it with its null.
  wchar_t buf[256] = {};
  const UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return WindowNameFromAtomText(std::wstring(buf, n));
}

void NameWindow(HWND wnd, const std::string& name) {
  if (!wnd || name.empty()) return;
  // Each call adds a reference to a global atom, which outlives the process unless UnnameWindow
  // gives it back. The text takes twice the name's length plus one, so a name over 127 characters
  // gets no atom and the window stays unnamed.
  const ATOM atom = GlobalAddAtomW(WindowNameAtomText(WidenUtf8(name)).c_str());
  if (atom) SetPropW(wnd, VantrelNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

void UnnameWindow(HWND wnd) {
  // Takes the property off and releases the atom in one step, so a second call finds nothing and
  // releases nothing.
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(wnd, VantrelNameProperty)));
  if (atom) GlobalDeleteAtom(atom);
}

namespace {

// A part window of a composite control keeps its own name until it goes.
LRESULT CALLBACK UnnameOnDestroyProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR /*data*/) {
  // The last message a window gets. The subclass has to come off here at the latest, and the
  // message still goes down the chain below.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(wnd, UnnameOnDestroyProc, id);
    UnnameWindow(wnd);
  }
  return DefSubclassProc(wnd, msg, wp, lp);
}

}  // namespace

// For windows that are parts of a control: the subclass drops the name by itself when the window
// goes, so the caller has nothing to undo.
void NamePartWindow(HWND wnd, const std::string& name) {
  NameWindow(wnd, name);
  SetWindowSubclass(wnd, UnnameOnDestroyProc, 1, 0);
}

// The state as of the last message taken from the queue, which fits the key message being handled,
// not the keys at this very moment. A negative value means the key is down.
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
      {win32_names::ContainerClass, OwnWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
      {win32_names::LabelClass, OwnWindowProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
      {win32_names::PaintedClass, OwnWindowProc, CS_DBLCLKS},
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
    // Only classes registered here are remembered, so the destructor does not unregister one that
    // already existed.
    if (RegisterClassExW(&wc)) classes_.emplace_back(c.Name);
  }
  // A message-only window takes the ticks of all timers, so they do not depend on any form's
  // window.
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
  // The handles are copied first: DestroyWindow runs window procedures, and a change to forms_
  // from there would break a loop over it.
  for (auto& [form, native] : forms_) tops.push_back(native.Wnd);
  for (HWND wnd : tops) DestroyWindow(wnd);
  // Windows refuses to unregister a class that still has windows, so this follows their
  // destruction.
  for (const std::wstring& name : classes_) UnregisterClassW(name.c_str(), instance_);
  if (g_current == this) g_current = nullptr;
}

TWin32Backend* TWin32Backend::Current() { return g_current; }

TWin32Installation::TWin32Installation(TWin32Backend& backend)
    : previous_(Application().Install({&backend, &backend})) {}

TWin32Installation::~TWin32Installation() {
  // Done before the previous installation returns, so that the forms are freed while this backend
  // is still the one installed.
  Application().Guard("FreeAdoptedForms", [] { Application().FreeAdoptedForms(); });
  Application().Install(previous_);
}

// --- lookups --------------------------------------------------------------------------------

HWND TWin32Backend::WindowOf(const TControl& control) const {
  // Forms and controls live in separate maps; null means that no window has been made yet or that
  // it is gone.
  if (auto form = forms_.find(&control); form != forms_.end()) return form->second.Wnd;
  auto it = natives_.find(&control);
  return it == natives_.end() ? nullptr : it->second.Wnd;
}

// Climbs from the given window to the nearest registered one, so an inner window the system made
// for a control, such as the edit of a combo box, still leads to that control. The climb ends at
// the first window that is not a child.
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

TWin32Backend::TNativeForm* TWin32Backend::NativeFormOf(const TControl& form) {
  auto it = forms_.find(&form);
  return it == forms_.end() ? nullptr : &it->second;
}

TForm* TWin32Backend::FormOf(HWND wnd) const {
  for (const auto& [form, native] : forms_)
    if (native.Wnd == wnd) return native.Form;
  return nullptr;
}

TNativePeer* TWin32Backend::PeerOf(const TControl& control) {
  if (TNative* native = NativeOf(control)) return native->Peer.get();
  if (TNativeForm* form = NativeFormOf(control)) return form->Peer.get();
  return nullptr;
}

// The scale belongs to the form and holds for everything on it; before the form has a window the
// system's scale stands in.
TDpiScale TWin32Backend::ScaleOf(const TControl& control) const {
  auto it = forms_.find(&control.OwnerForm());
  return it == forms_.end() ? SystemScale() : it->second.Scale;
}

TTimer* TWin32Backend::TimerOfId(UINT_PTR id) const {
  auto it = timersById_.find(id);
  return it == timersById_.end() ? nullptr : it->second;
}

// One brush per colour, kept until the backend goes. The caller must not delete it.
HBRUSH TWin32Backend::BrushOf(COLORREF colour) {
  auto it = brushes_.find(colour);
  if (it != brushes_.end()) return it->second;
  HBRUSH brush = CreateSolidBrush(colour);
  brushes_.emplace(colour, brush);
  return brush;
}

COLORREF TWin32Backend::BackgroundOf(const TControl& control) const {
  // A transparent control shows what lies behind it, so the search goes up to the first ancestor
  // that is not transparent, or to the topmost one.
  const TControl* c = &control;
  while (c->Transparent() && c->Parent()) c = c->Parent();
  return ToColorRef(c->Color(), GetSysColor(COLOR_BTNFACE));
}

HWND TWin32Backend::NativeParentOf(const TControl& control) const {
  for (const TControl* p = control.Parent(); p; p = p->Parent()) {
    // Such containers do not take child windows, so the next ancestor does. DeviceBoundsOf makes
    // up for the shift in place for ptChildrenInParent.
    if (PeerTraitsOf(*p) & (ptHoldsButtons | ptChildrenInParent)) continue;
    if (HWND wnd = WindowOf(*p)) return wnd;
  }
  return WindowOf(control.OwnerForm());
}

RECT TWin32Backend::DeviceBoundsOf(const TControl& control) const {
  const TDpiScale scale = ScaleOf(control);
  RECT r = scale.ToDevice(control.BoundsRect());
  // Controls inside a container that has no window of their own sit in its parent's window.
  for (const TControl* p = control.Parent(); p && (PeerTraitsOf(*p) & ptChildrenInParent); p = p->Parent()) {
    // A control at 10 inside such a container at 20 sits at 30 in the real parent window. Nested
    // containers add up, and the loop ends at the first one that has its own window.
    r.left += scale.ToDevice(p->Left());
    r.right += scale.ToDevice(p->Left());
    r.top += scale.ToDevice(p->Top());
    r.bottom += scale.ToDevice(p->Top());
  }
  return r;
}

HWND TWin32Backend::OwnerWindowOf(const TForm& form) const {
  // An owner set on the form itself comes first.
  if (form.OwnerWindow()) return Hwnd(form.OwnerWindow());
  // The form shown modally below this one, else the host's window.
  const auto& stack = Application().ModalStack();
  // Searched from the most recent modal form down. The form itself is passed over, as a window
  // cannot own itself.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (*it == &form) continue;
    if (HWND wnd = WindowOf(**it)) return wnd;
  }
  return Hwnd(Application().OwnerWindow());
}

// Records the window in both directions and hands it to the peer. It has to precede Created and
// ApplyAll, which work with the peer's window.
TNativePeer& TWin32Backend::Register(TControl& control, HWND wnd, TDpiScale scale,
                                     std::unique_ptr<TNativePeer> peer) {
  TNative& native = natives_[&control];
  native.Control = &control;
  native.Wnd = wnd;
  native.Scale = scale;
  native.Peer = std::move(peer);
  native.Peer->SetWnd(wnd);
  byWindow_[wnd] = &control;
  NameWindow(wnd, control.Name());
  return *native.Peer;
}

// Takes the control out of the maps, its side and inner windows included, and hands the peer to
// the caller, who decides how long it lives. The windows themselves are untouched.
std::unique_ptr<TNativePeer> TWin32Backend::Unregister(TControl& control) {
  auto it = natives_.find(&control);
  if (it == natives_.end()) return nullptr;
  std::unique_ptr<TNativePeer> peer = std::move(it->second.Peer);
  natives_.erase(it);
  for (auto w = byWindow_.begin(); w != byWindow_.end();) {
    w = w->second == &control ? byWindow_.erase(w) : std::next(w);
  }
  return peer;
}

// Only makes ControlOf answer for the part; unlike RegisterInner it leaves the part's window
// procedure alone.
void TWin32Backend::RegisterSideWindow(TControl& control, HWND part) { byWindow_[part] = &control; }

void TWin32Backend::ForgetSideWindow(HWND part) { byWindow_.erase(part); }

void TWin32Backend::RegisterInner(TControl& control, HWND inner) {
  byWindow_[inner] = &control;
  SetWindowSubclass(inner, NativeControlSubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(&control));
}

// Called with a side window this drops just that entry; the control's record goes only with its
// main window. The old window of a recreated control is no longer in byWindow_, so its end cannot
// remove the new record.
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
  // A window's scale is known only once it exists, so the first guess is that of the monitor under
  // the form's centre.
  const POINT centre{form.Left() + form.Width() / 2, form.Top() + form.Height() / 2};
  TDpiScale scale = ScaleAtPoint(SystemScale().ToDevice(TPoint{centre.x, centre.y}));
  std::unique_ptr<TNativePeer> peer = MakePeer(*this, form);
  TWindowPlan plan;
  peer->Describe(plan);
  HWND owner = OwnerWindowOf(form);
  // Without an owner the form gets its own taskbar button.
  if (!owner) plan.ExStyle |= WS_EX_APPWINDOW;
  const RECT r = scale.ToDevice(form.BoundsRect());
  HWND wnd = CreateWindowExW(plan.ExStyle, plan.Class, WidenUtf8(form.Caption()).c_str(), plan.Style, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, owner, nullptr, instance_, nullptr);
  if (!wnd) throw std::runtime_error("窗口创建失败: " + form.Name());
  TNativeForm& native = forms_[&form];
  native.Form = &form;
  native.Peer = std::move(peer);
  native.Peer->SetWnd(wnd);
  native.Wnd = wnd;
  native.Scale = ScaleOfWindow(wnd);
  // The guess was wrong, so the size is computed again: a form 400 wide made with 400 pixels needs
  // 600 at 144 DPI. This comes before any child is made, so the children start with the right
  // scale.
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
  // The waker holds only the window handle and just posts a message, so the work runs later from
  // the form's own message loop. FormDestroying takes the waker away again.
  form.PostQueue()->SetWaker([wnd] { PostMessageW(wnd, win32_names::WmProcessPosted, 0, 0); });
  form.SetRealized(true);
}

// Feeds the window's real place and size back to the model in logical units. The client rectangle
// starts at 0,0, so its right and bottom are the width and height.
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

// A child window needs its parent's window, so the parent comes first. ChildrenMade follows the
// whole subtree, for peers such as the tool bar that build from their children.
void TWin32Backend::CreateTree(TControl& control) {
  CreateNative(control);
  for (TControl* child : control.Controls()) CreateTree(*child);
  if (TNativePeer* peer = PeerOf(control)) peer->ChildrenMade();
}

void TWin32Backend::CreateNative(TControl& control) {
  // The form's window comes from Realize. A control that has a window already is left as it is, so
  // CreateTree can run again over a partly made tree.
  if (&control == &control.OwnerForm() || natives_.count(&control)) return;
  std::unique_ptr<TNativePeer> peer = MakePeer(*this, control);
  if (!peer) return;  // drawn by its parent's window
  HWND parent = NativeParentOf(control);
  if (!parent) return;
  const TDpiScale scale = ScaleOf(control);
  TWindowPlan plan;
  plan.Bounds = scale.ToDevice(control.BoundsRect());
  plan.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (control.Visible()) plan.Style |= WS_VISIBLE;
  if (!control.Enabled()) plan.Style |= WS_DISABLED;
  // The peer may change anything planned above, the bounds included, which is why the rectangle is
  // read only afterwards.
  peer->Describe(plan);
  const std::wstring text = plan.WithText ? WidenUtf8(control.Text()) : std::wstring();
  const RECT& r = plan.Bounds;
  // Held until the first values are applied, so that what the new window reports meanwhile counts
  // as the backend's own updating.
  TUpdating updating(*this);
  HWND wnd = CreateWindowExW(plan.ExStyle, plan.Class, text.c_str(), plan.Style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent, nullptr, instance_, nullptr);
  if (!wnd) throw std::runtime_error("控件创建失败: " + control.Name());
  TNativePeer& made = Register(control, wnd, scale, std::move(peer));
  // Windows of the backend's own classes already have its procedure; system controls are
  // subclassed to hear their messages.
  if (!plan.OwnClass)
    SetWindowSubclass(wnd, NativeControlSubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(&control));
  if (control.IsWindowed()) control.SetNativeHandle(reinterpret_cast<std::uintptr_t>(wnd));
  // Created comes before ApplyAll because it makes the side windows that the first values may have
  // to reach.
  made.Created(parent, plan.Bounds);
  made.ApplyAll();
}

// Replaces a control's window, for changes the window cannot take while it lives. The record is
// removed first, or CreateNative would return at once; the old window stays until its children
// have moved.
void TWin32Backend::Recreate(TControl& control) {
  HWND old = WindowOf(control);
  if (!old) return;
  std::unique_ptr<TNativePeer> peer = Unregister(control);
  peer->DestroySideWindows();
  // The old peer may be the one applying the change that asked for this.
  retired_.push_back(std::move(peer));
  // Asked before the new window exists, and also true when the focus is in an inner window of the
  // old one.
  const bool hadFocus = GetFocus() == old || IsChild(old, GetFocus());
  CreateNative(control);
  if (HWND wnd = WindowOf(control)) {
    for (TControl* child : control.Controls())
      if (HWND c = WindowOf(*child)) SetParent(c, wnd);
    // Puts the new window right behind the old one, so it keeps its place among its siblings.
    SetWindowPos(wnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (hadFocus) SetFocus(wnd);
  }
  // Destroyed last: a child window still in it would be destroyed with it.
  DestroyWindow(old);
}

void TWin32Backend::ControlCreated(TControl& control) {
  Application().Guard("ControlCreated " + control.Name(), [&] {
    // A parent not made yet (a new subtree) is made first.
    for (TControl* p = control.Parent(); p && p != &p->OwnerForm(); p = p->Parent()) {
      if (!WindowOf(*p) && !(PeerTraitsOf(*p) & ptHoldsButtons)) {
        // The ancestor's tree contains this control, so nothing is left to do after it.
        CreateTree(*p);
        return;
      }
    }
    if (PeerTraitsOf(control) & ptDrawnByParent) {
      // No window is made; the parent's peer hears of the new child and takes it in, as the tool
      // bar does by rebuilding.
      if (TControl* parent = control.Parent())
        if (TNativePeer* host = PeerOf(*parent)) host->ChildChanged(control, TProp::Parent);
      return;
    }
    CreateTree(control);
  });
}

void TWin32Backend::DestroyNative(TControl& control) {
  HWND wnd = WindowOf(control);
  // Out of the maps before the window goes, so messages sent during the destruction no longer
  // reach the control.
  std::unique_ptr<TNativePeer> peer = Unregister(control);
  if (!peer) return;
  peer->DestroySideWindows();
  if (wnd) DestroyWindow(wnd);
}

void TWin32Backend::ControlDestroying(TControl& control) {
  if (PeerTraitsOf(control) & ptDrawnByParent) {
    if (TControl* parent = control.Parent())
      if (TNativePeer* host = PeerOf(*parent)) host->ChildGoing(control);
    return;
  }
  DestroyNative(control);
}

// Must run while the form's controls and timers still exist, as the loops ask each one for its
// form. The window goes last and takes its child and owned windows with it.
void TWin32Backend::FormDestroying(TForm& form) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return;
  // Copied because erasing the form's record below leaves the pointer dangling.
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
  // A control without a window passes the change to its parent's peer, which updates the matching
  // item.
  if (PeerTraitsOf(control) & ptDrawnByParent) {
    if (TControl* parent = control.Parent())
      if (TNativePeer* host = PeerOf(*parent)) host->ChildChanged(control, what);
    return;
  }
  TNativePeer* peer = PeerOf(control);
  if (!peer) return;
  TUpdating updating(*this);
  // Peers replaced on the way go once the outermost change is done.
  struct TApplying {
    TWin32Backend& Backend;
    ~TApplying() {
      if (--Backend.applying_ == 0) Backend.retired_.clear();
    }
  };
  // Changes can nest, and Recreate may retire the peer whose Apply is still running. Retired peers
  // are freed only when the count is back at 0, also when an exception leaves this method.
  ++applying_;
  TApplying applying{*this};
  peer->Apply(what);
}

// One native list per picture list, rebuilt when its revision or the DPI differs from the last
// request. The handle stays the backend's; callers must not destroy it.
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
    // A picture without pixels still takes a place, fully transparent; left out, it would shift
    // the index of every picture after it.
    if (pixels.empty()) empty.assign(static_cast<size_t>(images.Width() * images.Height()), 0);
    const std::uint32_t* argb = pixels.empty() ? empty.data() : pixels.data();
    TGdiObject<HBITMAP> bitmap(MakeArgbBitmap(argb, images.Width(), images.Height(), false));
    TGdiObject<HBITMAP> mask(MakeAlphaMask(argb, images.Width(), images.Height()));
    // The list copies both bitmaps, so they can be freed at the end of each round.
    ImageList_Add(native.List, bitmap.Get(), mask.Get());
  }
  native.Revision = images.Revision();
  native.Dpi = dpi;
  return native.List;
}

void TWin32Backend::ApplyHint(TControl& control) {
  HWND wnd = WindowOf(control);
  TNativeForm* form = NativeFormOf(control.OwnerForm());
  if (!wnd || !form || &control == &control.OwnerForm()) return;
  const bool wanted = control.ShowHint() && !control.Hint().empty();
  // The form's tooltip window is made with the first hint that needs it and then shared by the
  // form's controls.
  if (!form->Tooltip) {
    if (!wanted) return;
    form->Tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                        0, 0, 0, form->Wnd, nullptr, instance_, nullptr);
  }
  std::wstring text = WidenUtf8(control.Hint());
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // The tool is identified by the control's window handle, and the tooltip subclasses that window
  // to see the mouse by itself.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = GetParent(wnd);
  info.uId = reinterpret_cast<UINT_PTR>(wnd);
  info.lpszText = text.data();
  // Removed first in any case: that refreshes a changed text without a duplicate and drops a hint
  // no longer wanted. Removing a tool that is not there does nothing.
  SendMessageW(form->Tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (wanted) SendMessageW(form->Tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void TWin32Backend::DpiChanged(TForm& form, int dpi, const RECT* suggested) {
  TNativeForm* native = NativeFormOf(form);
  if (!native || native->Scale.Dpi == dpi) return;
  // Set before the window moves, so that size messages during the move are converted with the new
  // scale.
  native->Scale = {dpi};
  for (auto& [control, n] : natives_) {
    if (&control->OwnerForm() != &form) continue;
    n.Scale = native->Scale;
  }
  if (suggested)
    SetWindowPos(native->Wnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Collected first because Apply may recreate a control and so change natives_ under the loop.
  std::vector<TControl*> controls;
  for (auto& [control, n] : natives_)
    if (&control->OwnerForm() == &form) controls.push_back(n.Control);
  for (TControl* c : controls) {
    // Font before bounds: some system controls resize themselves to their font, and the model's
    // bounds should have the last word.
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
    // A flag of its own, since a null control is a valid wish too: it means the form's window
    // itself.
    native->FocusPending = true;
    return;
  }
  native->FocusPending = false;
  HWND target = control ? WindowOf(*control) : native->Wnd;
  // Focus already in an inner window of the target stays there instead of being pulled back to the
  // outer one.
  if (target && GetFocus() != target && !IsChild(target, GetFocus())) SetFocus(target);
}

void TWin32Backend::ApplyPendingFocus(TForm& form) {
  TNativeForm* native = NativeFormOf(form);
  if (!native) return;
  // A wish recorded while the form was hidden comes first, even a null one; otherwise the form's
  // active control gets the focus.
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
  // Only windows disabled here are noted. With a second modal form on top of a first, the windows
  // the first one disabled are not in the second's list and stay disabled when the second ends.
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
  // The owner may be a window of another thread, which the enumeration above does not reach.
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
  // Asked once before the first wait, since showing the form may already have ended it;
  // GetMessageW could otherwise block with nothing to come.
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
    // An error from GetMessageW, with no message to handle.
    if (got < 0) break;
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Released forms are freed between messages, once the dispatched handler has returned.
    RunIdle();
    // A handler may have destroyed the window, and then there is no showing left to wait for.
    if (!IsWindow(wnd)) break;
    Application().Guard("RunModal " + form.Name(), [&] { ended = form.CheckModalEnd(); });
  }
  // The owner first, so that activation goes back to it when the form is hidden.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  if (IsWindow(wnd)) {
    // Hidden, not destroyed, so the form can be shown again.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return form.ModalResult();
}

void TWin32Backend::RunIdle() {
  Application().Guard("FreeReleasedForms", [] { Application().FreeReleasedForms(); });
}

// True means that the key is used up and must not be dispatched. Only key presses are looked at;
// everything else goes on unchanged.
bool TWin32Backend::PreTranslate(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  TControl* control = ControlOf(msg.hwnd);
  if (!control) return false;
  if (TNativePeer* peer = PeerOf(*control)) {
    bool taken = false;
    // A peer that returns true has decided, and its answer in taken stands whichever way it went;
    // only otherwise do the form's dialog keys get their turn.
    if (peer->PreTranslateKey(msg, taken)) return taken;
  }
  TForm& form = control->OwnerForm();
  TControl* target = control == &form ? nullptr : control;
  bool taken = false;
  Application().Guard("DialogKey " + control->Name(), [&] {
    taken = form.DialogKey(target, static_cast<TKeyCode>(msg.wParam), CurrentShiftState());
  });
  return taken;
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
      // Put back for the loop further out, which has to see the request as well.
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

void TWin32Backend::ModalWait(TForm& form, TWaitSignal& done, const std::function<void()>& cancel) {
  // The worker's end sets the event, so the loop wakes at once; the waker keeps the
  // handle alive for as long as a copy of it may still be called.
  const std::shared_ptr<void> event(CreateEventW(nullptr, TRUE, FALSE, nullptr), [](HANDLE h) {
    if (h != nullptr) CloseHandle(h);
  });
  if (event.get() == nullptr) {
    // Without an event the thread waits for the end without handling messages.
    done.Wait();
    return;
  }
  done.SetWaker([event] { SetEvent(event.get()); });
  const HWND wnd = WindowOf(form);
  bool cancelled = false;
  // Several signs of cancelling may come during one wait, but the callback runs once.
  const auto cancelOnce = [&] {
    if (cancelled) return;
    cancelled = true;
    if (cancel) Application().Guard("ModalWait " + form.Name(), cancel);
  };
  bool quit = false;
  WPARAM quitCode = 0;
  HANDLE handles[] = {event.get()};
  while (!done.IsSet()) {
    // MWMO_INPUTAVAILABLE also wakes for messages already seen but still queued; without it the
    // wait could sleep on them.
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The event only wakes the loop; whether the work is over is asked of the signal itself.
    if (woke == WAIT_OBJECT_0) continue;
    if (woke == WAIT_FAILED) {
      done.Wait();
      break;
    }
    // Paints, timers, sent messages (a host asking whether the window is alive) and the
    // strip's 取消; the rest of the form is disabled, and its operations guarded.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Remembered, not posted again at once, as this very loop would fetch it over and over. It
        // is passed on after the wait, which still runs until the work is done.
        quit = true;
        quitCode = msg.wParam;
        cancelOnce();
        continue;
      }
      if (!PreTranslate(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    // The form's showing asked to end (its close button, the host closing it or
    // destroying its windows): the request is cancelled and the wait goes on to its end.
    if (form.ModalResult() != mrNone || (wnd != nullptr && !IsWindow(wnd))) cancelOnce();
  }
  done.SetWaker(nullptr);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

TPoint TWin32Backend::ClientToScreen(const TControl& control, TPoint p) {
  // Controls without a window of their own count from the nearest one that has one.
  const TControl* c = &control;
  while (c && !WindowOf(*c)) {
    // Adds up offsets until a control with a window is reached: a point at 5 in a windowless
    // control at 30 is 35 in its parent.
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
  // Measured at 96 DPI, where a pixel is one logical unit, so the result needs no conversion.
  HGDIOBJ old = SelectObject(screen, fonts_.Get(font, 96));
  const std::wstring wide = WidenUtf8(text);
  SIZE size{};
  GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
  // An empty text measures no height, so the font's line height is given, with a width of 0.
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
    // The pressed button may have left the capture with a control, which would keep the move from
    // following the mouse. The call below returns when the drag is over.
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
      // An entry's number is its place in byId counted from 1, because 0 is what the menu returns
      // when nothing is chosen. Submenus share the list: Open, Recent with A and B, then Exit are
      // numbered 1, 2, 3 and 4, and Recent itself gets none.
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
  // Without the foreground, a click elsewhere would not close the menu.
  if (owner) SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(native, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, pt.x, pt.y, owner, nullptr));
  DestroyMenu(native);
  // The menu is gone before the handler runs, so whatever the handler does cannot touch it.
  if (chosen >= 1 && chosen <= byId.size()) byId[chosen - 1]->NativeClick();
}

void TWin32Backend::ScanTimers(TForm& form) {
  for (TComponent* component : form.Components())
    if (auto* timer = dynamic_cast<TTimer*>(component)) StartTimer(*timer);
}

void TWin32Backend::StartTimer(TTimer& timer) {
  // Starting also means restarting: a new interval or a disabled timer first ends the old one.
  StopTimer(timer);
  if (!timer.Enabled() || timer.Interval() <= 0) return;
  // Each start takes a fresh number, so a tick still queued from before finds no timer in
  // TimerOfId.
  const UINT_PTR id = nextTimerId_++;
  if (SetTimer(timerWindow_, id, static_cast<UINT>(timer.Interval()), nullptr)) {
    timerIds_[&timer] = id;
    timersById_[id] = &timer;
  }
}

// Both maps change together; a timer that is not running is passed over.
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
  // Making the form's window also makes the browser's, which the call below needs.
  if (!form.IsRealized()) Realize(form);
  if (auto* peer = dynamic_cast<TWebBrowserPeer*>(PeerOf(browser))) peer->Navigate(navigation);
}

void TWin32Backend::InjectKey(TControl& control, const TKeyInjection& key, bool posted) {
  HWND wnd = WindowOf(control);
  if (!wnd) return;
  UINT msg = win32_names::WmInjectKeyDown;
  if (key.Kind == TKeyInjection::TKind::Char) msg = win32_names::WmInjectChar;
  if (key.Kind == TKeyInjection::TKind::KeyUp) msg = win32_names::WmInjectKeyUp;
  WPARAM code = key.Code;
  // Presses and releases carry the shift state in the high word: code 0x41 with state 1 becomes
  // 0x00010041. A character uses the whole value and carries no state.
  if (key.Kind != TKeyInjection::TKind::Char) code = MAKEWPARAM(LOWORD(key.Code), key.Shift);
  if (posted)
    PostMessageW(wnd, msg, code, static_cast<LPARAM>(key.KeyData));
  else
    SendMessageW(wnd, msg, code, static_cast<LPARAM>(key.KeyData));
}

// To be called only from inside a catch block: the bare throw raises the current exception again
// to read its text, and without one it would end the program. The log line is the place, an arrow
// and the text.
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
