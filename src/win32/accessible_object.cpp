#include "win32/accessible_object.h"

#include <oleacc.h>

#include <array>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/wide_text.h"
#include "win32/com_ref.h"
#include "win32/dpi_scale.h"
#include "win32/system_library.h"

namespace vantrel {
namespace {

// oleacc is looked up when the first tool asks, so that the library imports only what
// every Windows has loaded anyway.
struct TOleacc {
  decltype(&LresultFromObject) FromObject = nullptr;
  decltype(&AccessibleObjectFromWindow) FromWindow = nullptr;
};

const TOleacc& Oleacc() {
  static const TOleacc oleacc = [] {
    TOleacc o;
    if (HMODULE m = LoadSystemLibrary(L"oleacc.dll")) {
      o.FromObject = reinterpret_cast<decltype(&LresultFromObject)>(
          reinterpret_cast<void*>(GetProcAddress(m, "LresultFromObject")));
      o.FromWindow = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
          reinterpret_cast<void*>(GetProcAddress(m, "AccessibleObjectFromWindow")));
    }
    return o;
  }();
  return oleacc;
}

// clang-format off
constexpr std::array<std::pair<TAccRole, LONG>, 9> kRoles{{
    {TAccRole::Table, ROLE_SYSTEM_TABLE},
    {TAccRole::Row, ROLE_SYSTEM_ROW},
    {TAccRole::ColumnHeader, ROLE_SYSTEM_COLUMNHEADER},
    {TAccRole::Cell, ROLE_SYSTEM_CELL},
    {TAccRole::PageTabList, ROLE_SYSTEM_PAGETABLIST},
    {TAccRole::PageTab, ROLE_SYSTEM_PAGETAB},
    {TAccRole::StaticText, ROLE_SYSTEM_STATICTEXT},
    {TAccRole::Grouping, ROLE_SYSTEM_GROUPING},
    {TAccRole::PushButton, ROLE_SYSTEM_PUSHBUTTON},
}};
constexpr std::array<std::pair<TAccStates, LONG>, 8> kStates{{
    {asSelected, STATE_SYSTEM_SELECTED},
    {asFocused, STATE_SYSTEM_FOCUSED},
    {asSelectable, STATE_SYSTEM_SELECTABLE},
    {asFocusable, STATE_SYSTEM_FOCUSABLE},
    {asOffscreen, STATE_SYSTEM_OFFSCREEN},
    {asUnavailable, STATE_SYSTEM_UNAVAILABLE},
    {asPressed, STATE_SYSTEM_PRESSED},
    {asInvisible, STATE_SYSTEM_INVISIBLE},
}};
// clang-format on

LONG RoleOf(TAccRole role) {
  for (const auto& [r, native] : kRoles)
    if (r == role) return native;
  return ROLE_SYSTEM_CLIENT;
}

LONG StatesOf(TAccStates states) {
  LONG out = 0;
  for (const auto& [s, native] : kStates)
    if (states & s) out |= native;
  return out;
}

// A text for the caller, who frees it; null for an empty one, as tools expect.
HRESULT GiveText(const std::string& text, BSTR* out) {
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  const std::wstring wide = WidenUtf8(text);
  *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// One item of a control's tree and its simple children: an item with children of its own
// is an object too (a grid row), the others are child ids of their parent (1 ... count).
class TAccessibleObject final : public IAccessible {
 public:
  TAccessibleObject(std::shared_ptr<TAccessibleLink> link, TAccPath path)
      : link_(std::move(link)), path_(std::move(path)) {
    link_->Objects.push_back(this);
  }

  // --- IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // --- IDispatch: tools call the vtable; there is no type library to describe it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // --- IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    return Call(out, [&](IAccessibleTree&) -> HRESULT {
      if (!path_.empty()) {
        TAccPath up(path_.begin(), path_.end() - 1);
        *out = new TAccessibleObject(link_, std::move(up));
        return S_OK;
      }
      // The control's window, as the system describes it.
      if (!Oleacc().FromWindow) return S_FALSE;
      return Oleacc().FromWindow(link_->Wnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                 reinterpret_cast<void**>(out));
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* out) override {
    return Call(out, [&](IAccessibleTree& tree) {
      *out = tree.Item(path_).ChildCount;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return Call(out, [&](IAccessibleTree& tree) -> HRESULT {
      const TAccPath path = PathOf(tree, child);
      if (path == path_) return E_INVALIDARG;
      if (tree.Item(path).ChildCount == 0) return S_FALSE;
      *out = new TAccessibleObject(link_, path);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    return Call(out,
                [&](IAccessibleTree& tree) { return GiveText(tree.Item(PathOf(tree, child)).Name, out); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return Call(out,
                [&](IAccessibleTree& tree) { return GiveText(tree.Item(PathOf(tree, child)).Value, out); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override { return NoText(out); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return NoText(out); }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override { return NoText(out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return link_->Tree ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Call(out, [&](IAccessibleTree& tree) {
      return GiveText(tree.Item(PathOf(tree, child)).DefaultAction, out);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    return CallVariant(out, [&](IAccessibleTree& tree) {
      out->vt = VT_I4;
      out->lVal = RoleOf(tree.Item(PathOf(tree, child)).Role);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return CallVariant(out, [&](IAccessibleTree& tree) {
      out->vt = VT_I4;
      out->lVal = StatesOf(tree.Item(PathOf(tree, child)).States);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return CallVariant(out, [&](IAccessibleTree& tree) {
      if (!path_.empty()) return S_FALSE;
      if (const std::optional<int> child = tree.FocusedChild()) return GiveChild(tree, *child, out);
      if (GetFocus() != link_->Wnd) return S_FALSE;
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return CallVariant(out, [&](IAccessibleTree& tree) {
      if (!path_.empty()) return S_FALSE;
      if (const std::optional<int> child = tree.SelectedChild()) return GiveChild(tree, *child, out);
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override {
    return link_->Tree ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    return Call(left, [&](IAccessibleTree& tree) -> HRESULT {
      const std::optional<TRect> bounds = tree.Item(PathOf(tree, child)).Bounds;
      if (!bounds) return S_FALSE;
      const RECT r = ScaleOfWindow(link_->Wnd).ToDevice(*bounds);
      POINT origin{r.left, r.top};
      ClientToScreen(link_->Wnd, &origin);
      *left = origin.x;
      *top = origin.y;
      *width = r.right - r.left;
      *height = r.bottom - r.top;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override {
    return CallVariant(out, [&](IAccessibleTree& tree) -> HRESULT {
      const TAccPath from = PathOf(tree, start);
      const int count = tree.Item(path_).ChildCount;
      int to = -1;
      if (from == path_) {
        if (direction == NAVDIR_FIRSTCHILD) to = 0;
        if (direction == NAVDIR_LASTCHILD) to = count - 1;
      } else {
        const int at = from.back();
        if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) to = at + 1;
        if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) to = at - 1;
      }
      if (to < 0 || to >= count) return S_FALSE;
      return GiveChild(tree, to, out);
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
    return CallVariant(out, [&](IAccessibleTree& tree) -> HRESULT {
      POINT p{x, y};
      ScreenToClient(link_->Wnd, &p);
      const TPoint logical = ScaleOfWindow(link_->Wnd).ToLogical(p);
      const std::optional<TRect> mine = tree.Item(path_).Bounds;
      if (!mine || !mine->Contains(logical)) return S_FALSE;
      const TAccPath hit = tree.HitTest(logical);
      // The hit below this item: its child on the way there.
      const bool below = hit.size() > path_.size() && std::equal(path_.begin(), path_.end(), hit.begin());
      if (!below) {
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
      }
      return GiveChild(tree, hit[path_.size()], out);
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    std::shared_ptr<IAccessibleTree> tree = link_->Tree;  // kept while the action runs
    if (!tree) return CO_E_OBJNOTCONNECTED;
    try {
      return tree->DoDefaultAction(PathOf(*tree, child)) ? S_OK : DISP_E_MEMBERNOTFOUND;
    } catch (const std::out_of_range&) {
      return E_INVALIDARG;
    } catch (...) {
      return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~TAccessibleObject() { std::erase(link_->Objects, static_cast<IUnknown*>(this)); }

  // Runs `f` over the tree while the control lives; nothing escapes to the tool.
  template <typename T, typename F>
  HRESULT Call(T* out, F&& f) {
    if (!out) return E_POINTER;
    std::shared_ptr<IAccessibleTree> tree = link_->Tree;
    if (!tree) return CO_E_OBJNOTCONNECTED;
    try {
      return f(*tree);
    } catch (const std::out_of_range&) {
      return E_INVALIDARG;
    } catch (...) {
      return E_FAIL;
    }
  }
  template <typename F>
  HRESULT CallVariant(VARIANT* out, F&& f) {
    if (out) VariantInit(out);
    return Call(out, std::forward<F>(f));
  }
  HRESULT NoText(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return link_->Tree ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }

  // The item a child id names: this one for CHILDID_SELF, else its child id - 1.
  TAccPath PathOf(const IAccessibleTree& tree, const VARIANT& child) const {
    LONG id = 0;
    if (child.vt == VT_I4) {
      id = child.lVal;
    } else if (child.vt == VT_I2) {
      id = child.iVal;
    } else if (child.vt != VT_EMPTY) {
      throw std::out_of_range("not a child id");
    }
    if (id == CHILDID_SELF) return path_;
    if (id < 1 || id > tree.Item(path_).ChildCount) throw std::out_of_range("no such child");
    TAccPath path = path_;
    path.push_back(static_cast<int>(id - 1));
    return path;
  }
  // A child of this item as a tool expects it: an object when it has children, else its id.
  HRESULT GiveChild(IAccessibleTree& tree, int index, VARIANT* out) {
    TAccPath path = path_;
    path.push_back(index);
    if (tree.Item(path).ChildCount > 0) {
      out->vt = VT_DISPATCH;
      out->pdispVal = new TAccessibleObject(link_, std::move(path));
    } else {
      out->vt = VT_I4;
      out->lVal = index + 1;
    }
    return S_OK;
  }

  std::atomic<ULONG> refs_{1};
  std::shared_ptr<TAccessibleLink> link_;
  TAccPath path_;
};

}  // namespace

bool TAccessibleHost::Answer(TControl& control, HWND wnd, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (static_cast<LONG>(lp) != OBJID_CLIENT || !Oleacc().FromObject) return false;
  if (!link_) {
    std::shared_ptr<IAccessibleTree> tree = control.MakeAccessibleTree();
    if (!tree) return false;
    link_ = std::make_shared<TAccessibleLink>(TAccessibleLink{std::move(tree), wnd, {}});
  }
  link_->Wnd = wnd;
  TComRef<IAccessible> object(new TAccessibleObject(link_, {}));
  result = Oleacc().FromObject(IID_IAccessible, wp, object.Get());
  return true;
}

void TAccessibleHost::Changed(TControl& control, HWND wnd, TProp what) {
  if (!wnd) return;
  switch (what) {
    case TProp::ItemIndex: {
      std::shared_ptr<IAccessibleTree> tree = link_ ? link_->Tree : nullptr;
      if (!tree) tree = control.MakeAccessibleTree();
      if (!tree) return;
      if (const std::optional<int> selected = tree->SelectedChild())
        NotifyWinEvent(EVENT_OBJECT_SELECTION, wnd, OBJID_CLIENT, *selected + 1);
      if (const std::optional<int> focused = tree->FocusedChild())
        NotifyWinEvent(EVENT_OBJECT_FOCUS, wnd, OBJID_CLIENT, *focused + 1);
      break;
    }
    case TProp::Value:
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, wnd, OBJID_CLIENT, CHILDID_SELF);
      break;
    case TProp::Items:
      NotifyWinEvent(EVENT_OBJECT_REORDER, wnd, OBJID_CLIENT, CHILDID_SELF);
      break;
    default:
      break;
  }
}

void TAccessibleHost::Focused(TControl& control, HWND wnd) {
  std::shared_ptr<IAccessibleTree> tree = link_ ? link_->Tree : control.MakeAccessibleTree();
  if (!tree || !wnd) return;
  if (const std::optional<int> focused = tree->FocusedChild())
    NotifyWinEvent(EVENT_OBJECT_FOCUS, wnd, OBJID_CLIENT, *focused + 1);
}

void TAccessibleHost::Disconnect() {
  if (!link_) return;
  link_->Tree.reset();
  // Held while their stubs let go of them, which may release them for the last time.
  const std::vector<IUnknown*> objects = link_->Objects;
  for (IUnknown* object : objects) object->AddRef();
  for (IUnknown* object : objects) CoDisconnectObject(object, 0);
  for (IUnknown* object : objects) object->Release();
  link_.reset();
}

}  // namespace vantrel
