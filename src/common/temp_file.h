#pragma once

// Files in the user's temporary folder that other users cannot predict or replace,
// and the file address of a local path. Paths are UTF-8.

#include <string>
#include <string_view>

namespace vantrel {

// Creates a new file in the user's temporary folder, named `prefix`, characters
// chosen by the system's random source and `suffix`, and writes `data` into it. The
// file is created exclusively (never an existing file or a link planted under that
// name), for the current user. Returns its full path. Throws FileError.
std::string CreateTempFileWith(std::string_view prefix, std::string_view suffix, std::string_view data);

// The "file:" address of an absolute local path ("/tmp/a b.html" ->
// "file:///tmp/a%20b.html", "C:\Temp\x.html" -> "file:///C:/Temp/x.html"). ASCII
// characters that would end or change the address are percent-encoded; other
// characters stay as they are, since the shell and browsers take them from the
// wide string as they are.
std::string FileUrlFromPath(std::string_view path);

}  // namespace vantrel
