/*
 * Keeps the library's folders in one function-local static that the getters read and the setters
 * replace. AppPath and LogPath fill it on first use, and HostExePath does the same for its own
 * entry under a separate flag.
 */
#include "common/paths.h"

#include <mutex>

#include "common/file_system.h"

namespace vantrel {
namespace {

struct Paths {
  std::string app;
  std::string log;
  std::string hostExe;
  bool hostExeSet = false;
};

Paths& State() {
  static Paths paths;
  return paths;
}

void EnsureInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A folder set before the first read is kept. InitPaths reaches State directly and not through
    // AppPath, which would enter this call_once again from inside itself.
    if (State().app.empty()) InitPaths();
  });
}

}  // namespace

const std::string& AppPath() {
  EnsureInitialised();
  return State().app;
}

const std::string& LogPath() {
  EnsureInitialised();
  return State().log;
}

void SetAppPath(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += PathDelimiter;
  State().app = std::move(dir);
  State().log = State().app + "logs" + PathDelimiter;
  // A folder that cannot be created only means no local log; nothing else depends on it.
  CreateDirectoryLevel(State().log);
}

void InitPaths() { SetAppPath(GetModulePath()); }

std::string BankIniPath() { return AppPath() + "Bank.ini"; }

const std::string& HostExePath() {
  Paths& paths = State();
  if (!paths.hostExeSet) {
    paths.hostExe = DirectoryOf(ExecutablePath());
    paths.hostExeSet = true;
  }
  return paths.hostExe;
}

void SetHostExePath(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += PathDelimiter;
  State().hostExe = std::move(dir);
  State().hostExeSet = true;
}

}  // namespace vantrel
