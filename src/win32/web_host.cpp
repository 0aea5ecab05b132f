/*
 * Hosts the system's web browser control inside plain windows. AttachWebHost has the control
 * probed once, then creates a TWebHost, which gives the control a TBrowserSite to call back into
 * and activates it in place. The hosts sit in one map keyed by window, where WebHostOf finds them
 * for resizing, navigating or passing keys. Detaching takes the host out of the map and destroys
 * it, which closes the control and lets go of the site. Navigation strings and post bytes are
 * converted to VARIANT values for the call.
 */
#include "win32/web_host.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "common/wide_text.h"
#include "ui/web_browser.h"
#include "win32/com_scope.h"

namespace vantrel {
namespace {

// The HTML document of the system's engine (the object the control shows pages in).
constexpr CLSID HtmlDocumentClass = {
    0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};

// Raised by the site's constructor and lowered by its destructor; a count that stays up after a
// detach means something still holds a reference.
int g_liveSites = 0;

}  // namespace

// The container's side of the control: its client site, its in-place site, and the frame
// it asks the in-place site for. The frame has no menus, tool space or accelerators.
class TBrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  explicit TBrowserSite(HWND wnd) : wnd_(wnd) { ++g_liveSites; }
  TBrowserSite(const TBrowserSite&) = delete;
  TBrowserSite& operator=(const TBrowserSite&) = delete;

  // --- IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Each base carries its own IUnknown, so the casts pick one; IUnknown itself must give the
    // same pointer at each query, here the client site's.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
      *out = static_cast<IOleInPlaceFrame*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // --- IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // --- IOleWindow (of the in-place site and of the frame alike: the web window)
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = wnd_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // --- IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    // The frame is handed out as a counted reference, which the control releases.
    AddRef();
    *frame = this;
    *doc = nullptr;  // no document window apart from the frame
    GetClientRect(wnd_, pos);
    *clip = *pos;
    info->fMDIApp = FALSE;
    // The frame window is the top-level one above the web window, not the web window that
    // GetWindow reports.
    info->hwndFrame = GetAncestor(wnd_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  // The control always fills the window; the window's size decides (Resize).
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // --- IOleInPlaceUIWindow, IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  // Private, so that the site goes only through its last Release and cannot live on the stack.
  ~TBrowserSite() { --g_liveSites; }

  HWND wnd_;
  ULONG refs_ = 1;
};

// --- values for the control -----------------------------------------------------------------

TVariantValue TVariantValue::Text(std::wstring_view text) {
  TVariantValue v;
  BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // A failed allocation leaves the type as constructed, which Navigate checks for the address.
  if (s) {
    V_VT(&v.v_) = VT_BSTR;
    V_BSTR(&v.v_) = s;
  }
  return v;
}

TVariantValue TVariantValue::Int(LONG value) {
  TVariantValue v;
  V_VT(&v.v_) = VT_I4;
  V_I4(&v.v_) = value;
  return v;
}

TVariantValue PostDataVariant(std::string_view bytes) {
  TVariantValue v;
  // No bytes means no array, so the request is sent without post data.
  if (bytes.empty()) return v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return v;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return v;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  // The access lock must be undone before the array is handed on, as a locked array cannot be
  // destroyed.
  SafeArrayUnaccessData(array);
  V_VT(v.Ptr()) = VT_ARRAY | VT_UI1;
  V_ARRAY(v.Ptr()) = array;
  return v;
}

// --- the probe -----------------------------------------------------------------------------

namespace {

bool CanCreate(REFCLSID cls) {
  TComRef<IUnknown> object;
  return SUCCEEDED(CoCreateInstance(cls, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.Put())) &&
         object;
}

bool RunningOnWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function; the one of Windows does not.
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool HasEntry(const std::wstring& pattern) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

// Wine's engine asks the user to download itself when a document is made and it finds
// no install. So on Wine the document is only made when an install is there: one
// registered under HKLM\Software\Wine\MSHTML\<version>, or a shared one in a data folder.
bool WineEngineInstalled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Wine\\MSHTML", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    bool registered = false;
    wchar_t name[256];
    // Stops at the first version key that has a path, or when the enumeration ends.
    for (DWORD i = 0; !registered; ++i) {
      // RegEnumKeyExW overwrites the length with the name's, so it is set to the full buffer again
      // on each pass.
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // Null buffers ask only whether the value exists as a string; its content is not read.
      registered =
          RegGetValueW(key, name, L"GeckoPath", RRF_RT_REG_SZ, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (registered) return true;
  }
  using TDosName = wchar_t*(CDECL*)(const char*);
  const auto dosName = reinterpret_cast<TDosName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!dosName) return false;
  std::string dirs[] = {"/usr/share/wine/gecko", "/opt/wine/gecko", ""};
  if (const char* data = std::getenv("WINEDATADIR")) dirs[2] = std::string(data) + "/gecko";
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    wchar_t* dos = dosName(dir.c_str());
    if (!dos) continue;
    const std::wstring pattern = std::wstring(dos) + L"\\wine-gecko-*";
    // The path has been copied into the pattern; the string itself belongs to this caller and
    // comes from the process heap.
    HeapFree(GetProcessHeap(), 0, dos);
    if (HasEntry(pattern)) return true;
  }
  return false;
}

bool ProbeWebBrowser() {
  // Balanced here; a thread already in an apartment keeps it.
  TComScope com;
  if (!CanCreate(CLSID_WebBrowser)) return false;
  // Has to come before the last step, since creating the document is what sets off Wine's download
  // question.
  if (RunningOnWine() && !WineEngineInstalled()) return false;
  return CanCreate(HtmlDocumentClass);
}

}  // namespace

bool WebBrowserControlAvailable() {
  // The first call decides for the life of the process; an engine installed later is not seen.
  static const bool available = ProbeWebBrowser();
  return available;
}

// --- the host ------------------------------------------------------------------------------

std::unique_ptr<TWebHost> TWebHost::Create(HWND wnd) {
  // The control lives in a single-threaded apartment only; a host thread in the
  // multi-threaded one (or in none) gets the placeholder.
  APTTYPE apartment{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&apartment, &qualifier)) ||
      (apartment != APTTYPE_STA && apartment != APTTYPE_MAINSTA))
    return nullptr;
  std::unique_ptr<TWebHost> host(new TWebHost(wnd));
  if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              host->object_.Put())) ||
      !host->object_)
    return nullptr;
  host->site_ = TComRef<IOleClientSite>(new TBrowserSite(wnd));
  IOleClientSite* site = host->site_.Get();
  // The site comes first: activation calls back into it for the window, the frame and the
  // rectangles.
  if (FAILED(host->object_->SetClientSite(site))) return nullptr;
  RECT r{};
  GetClientRect(wnd, &r);
  if (FAILED(host->object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, wnd, &r))) return nullptr;
  host->inPlace_ = host->object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
  host->active_ = host->object_.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
  host->browser_ = host->object_.As<IWebBrowser2>(IID_IWebBrowser2);
  // Only the browser interface is required; Resize and TranslateAccelerator check for the other
  // two themselves.
  if (!host->browser_) return nullptr;
  return host;
}

TWebHost::~TWebHost() {
  // Reverse of Create; a host given up half way tears down what it got.
  if (inPlace_) inPlace_->InPlaceDeactivate();
  inPlace_.Reset();
  active_.Reset();
  browser_.Reset();
  if (object_) {
    // Closed while the site is still connected, since closing may call back into it; the host's
    // own reference to the site goes last.
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  object_.Reset();
  site_.Reset();
}

void TWebHost::Resize() {
  if (!inPlace_) return;
  RECT r{};
  GetClientRect(wnd_, &r);
  // Position and clip are the same, so the control fills the client area.
  inPlace_->SetObjectRects(&r, &r);
}

// True means the control used the key, and the caller's message loop should not process it
// further.
bool TWebHost::TranslateAccelerator(MSG& msg) {
  return active_ && active_->TranslateAccelerator(&msg) == S_OK;
}

// The VARIANT values are locals that live until the call returns, and optional parts that are
// empty go in as default values. Success means the navigation was started; the page loads after
// the return.
HRESULT TWebHost::Navigate(const TNavigation& navigation) {
  if (!browser_) return E_POINTER;
  TVariantValue url = TVariantValue::Text(WidenUtf8(navigation.Url));
  TVariantValue flags = TVariantValue::Int(0);
  TVariantValue target;
  if (!navigation.TargetFrame.empty()) target = TVariantValue::Text(WidenUtf8(navigation.TargetFrame));
  TVariantValue post = PostDataVariant(navigation.PostData);
  TVariantValue headers;
  if (!navigation.Headers.empty()) headers = TVariantValue::Text(WidenUtf8(navigation.Headers));
  // Text leaves no BSTR when memory runs out, and V_BSTR would then read a member that was not
  // set.
  if (V_VT(url.Ptr()) != VT_BSTR) return E_OUTOFMEMORY;
  return browser_->Navigate(V_BSTR(url.Ptr()), flags.Ptr(), target.Ptr(), post.Ptr(), headers.Ptr());
}

// --- the hosts of the web windows ----------------------------------------------------------

namespace {

std::unordered_map<HWND, std::unique_ptr<TWebHost>>& Hosts() {
  static std::unordered_map<HWND, std::unique_ptr<TWebHost>> hosts;
  return hosts;
}

}  // namespace

void AttachWebHost(HWND wnd) {
  // A window that has a host keeps it. Where the control is unavailable or Create fails, nothing
  // is stored and WebHostOf gives null.
  if (!WebBrowserControlAvailable() || Hosts().count(wnd)) return;
  if (auto host = TWebHost::Create(wnd)) Hosts().emplace(wnd, std::move(host));
}

void AdoptWebHost(HWND wnd, std::unique_ptr<TWebHost> host) {
  // emplace does not replace an existing entry, so the old host has to go first; a null host just
  // detaches.
  DetachWebHost(wnd);
  if (host) Hosts().emplace(wnd, std::move(host));
}

// The pointer is borrowed: the map owns the host, and a detach or adopt for the same window ends
// it.
TWebHost* WebHostOf(HWND wnd) {
  const auto it = Hosts().find(wnd);
  return it == Hosts().end() ? nullptr : it->second.get();
}

void DetachWebHost(HWND wnd) {
  const auto it = Hosts().find(wnd);
  if (it == Hosts().end()) return;
  // Out of the map first: the teardown may send messages to the window.
  std::unique_ptr<TWebHost> host = std::move(it->second);
  // Only an emptied pointer is erased here; the host itself is destroyed at scope end, and
  // WebHostOf gives null to code run by that teardown.
  Hosts().erase(it);
}

int LiveBrowserSites() { return g_liveSites; }

}  // namespace vantrel
