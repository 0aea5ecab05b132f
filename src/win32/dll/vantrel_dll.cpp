// Vantrel.dll: the entry point and the three exports. Nothing is raised into the host:
// every export catches what its call throws and writes it to the local log.

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "common/local_log.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/library_state.h"
#include "forms/web_post.h"
#include "win32/app_owner.h"
#include "win32/host_verify_win.h"
#include "win32/library_module.h"
#include "win32/opening_call.h"

namespace {

using namespace vantrel;

// GBK text from the host; a null pointer is an empty string.
std::string FromHost(const char* text) { return text ? GbkToUtf8(std::string_view(text)) : std::string(); }

void LogFailure(std::string_view where, std::string_view what) {
  std::string line = "Vantrel -> ";
  line += where;
  line += " -> ";
  line += what;
  WriteLog(line);
}

// The library's state while it is loaded: made by the first export that needs it (not
// under the loader lock), released when the library is freed.
std::unique_ptr<TLibraryState> libraryState;

TLibraryState& State() {
  if (!libraryState) libraryState = std::make_unique<TLibraryState>();
  return *libraryState;
}

template <typename Body>
void Guarded(std::string_view where, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    LogFailure(where, e.what());
  } catch (...) {
    LogFailure(where, "未知错误");
  }
}

}  // namespace

extern "C" {

void __stdcall SetVantrelVerify(HWND hostWnd, const char* refusalText) {
  Guarded("SetVantrelVerify", [&] {
    THostVerify& verify = State().Forms.HostVerify;
    InstallHostVerifyChannel(verify);
    verify.SetHostVerify(reinterpret_cast<THostWnd>(hostWnd), FromHost(refusalText));
  });
}

void __stdcall OpenVantrelEx(HWND appHandle, const char* traderId) {
  Guarded("OpenVantrelEx", [&] {
    TOpeningCall call;
    call.AppHandle = appHandle;
    call.TraderId = FromHost(traderId);
    call.ServerList = true;
    RunOpeningCall(call, State());
  });
}

// The port is the number itself, passed by value.
void __stdcall OpenVantrel(HWND appHandle, const char* serverHost, int serverPort, const char* traderId) {
  Guarded("OpenVantrel", [&] {
    TOpeningCall call;
    call.AppHandle = appHandle;
    call.TraderId = FromHost(traderId);
    call.ServerList = false;
    call.ServerHost = FromHost(serverHost);
    call.ServerPort = serverPort;
    RunOpeningCall(call, State());
  });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  try {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        SetLibraryModule(instance);
        // Paths and the logs folder only; OLE, COM and sockets start in the opening calls,
        // outside the loader lock.
        InitPaths();
        RememberApplicationOwner();
        break;
      case DLL_PROCESS_DETACH:
        // At process exit (reserved != null) other threads are gone and the process
        // releases everything; only an unload by FreeLibrary tidies up. Nothing here may
        // block under the loader lock: the kept socket is closed, but Winsock is never
        // cleaned up (socket_connection.h).
        if (reserved == nullptr) {
          RestoreApplicationOwner();
          libraryState.reset();
        }
        // Posted pages may hold bank parameters: removed at every unload, process exit
        // included, since nothing else ever deletes them.
        RemovePostedPages();
        break;
      default:
        break;
    }
  } catch (...) {
    // Loading goes on without paths or a session; the calls report what is missing.
  }
  return TRUE;
}

}  // extern "C"
