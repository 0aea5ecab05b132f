#pragma once

// The two folders the whole library uses: its own directory and the logs below it.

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

}  // namespace vantrel
