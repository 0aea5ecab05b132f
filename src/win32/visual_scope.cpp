#include "win32/visual_scope.h"

#include <commctrl.h>

#include "win32/library_module.h"
#include "win32/system_library.h"

namespace vantrel {
namespace {

// The manifest resource a DLL carries for its own activation context.
constexpr WORD ManifestResourceId = 2;

using SetThreadDpiAwarenessContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);

// Windows 10 1703 and later; older systems keep the host's awareness.
SetThreadDpiAwarenessContextFn ThreadDpiSetter() {
  static const SetThreadDpiAwarenessContextFn fn = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<SetThreadDpiAwarenessContextFn>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")))
                  : nullptr;
  }();
  return fn;
}

}  // namespace

void EnsureControlClasses() {
  // Registered under the activation context in force, so again in every call.
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_UPDOWN_CLASS |
              ICC_INTERNET_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES;
  InitCommonControlsEx(&icc);
  // RICHEDIT50W lives in msftedit; it stays loaded for the life of the process.
  static const HMODULE richEdit = LoadSystemLibrary(L"msftedit.dll");
  (void)richEdit;
}

TVisualScope::TVisualScope() {
  HMODULE module = LibraryModule();
  if (FindResourceW(module, MAKEINTRESOURCEW(ManifestResourceId), MAKEINTRESOURCEW(24))) {
    ACTCTXW ctx{};
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = module;
    ctx.lpResourceName = MAKEINTRESOURCEW(ManifestResourceId);
    actCtx_ = CreateActCtxW(&ctx);
    if (actCtx_ != INVALID_HANDLE_VALUE) activated_ = ActivateActCtx(actCtx_, &cookie_) != FALSE;
  }
  if (auto setter = ThreadDpiSetter()) {
    previousDpi_ = setter(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (!previousDpi_) previousDpi_ = setter(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  }
  EnsureControlClasses();
}

TVisualScope::~TVisualScope() {
  if (previousDpi_) ThreadDpiSetter()(static_cast<DPI_AWARENESS_CONTEXT>(previousDpi_));
  if (activated_) DeactivateActCtx(0, cookie_);
  if (actCtx_ != INVALID_HANDLE_VALUE) ReleaseActCtx(actCtx_);
}

}  // namespace vantrel
