#pragma once

// The folders the library uses: its own directory and the logs below it, and the
// directory of the host program's executable (the grid formatter logs beside it).

#include <string>

namespace vantrel {

#ifdef _WIN32
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// Directory (with trailing delimiter) of the module that holds this code: the DLL
// on Windows, found from its own module handle; natively the executable's directory.
std::string GetModulePath();

// AppPath := GetModulePath unless overridden; LogPath := AppPath + "logs" + delimiter.
const std::string& AppPath();
const std::string& LogPath();

// Makes `dir` play the library's directory (command-line --home, tests) and creates its logs folder.
void SetAppPath(std::string dir);

// Start-up of the library: computes both paths and creates the logs folder (one level).
void InitPaths();

// AppPath + "Bank.ini".
std::string BankIniPath();

// Directory (with trailing delimiter) of the process's executable: the host program
// when we are a DLL, not the DLL itself. Computed on first use unless overridden.
const std::string& HostExePath();

// Makes `dir` play the host executable's directory (tests). Creates nothing.
void SetHostExePath(std::string dir);

}  // namespace vantrel
