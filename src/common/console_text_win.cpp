#include <windows.h>

#include <algorithm>

#include "common/console_text.h"
#include "common/text.h"
#include "common/wide_text.h"

// A console takes UTF-16 through WriteConsoleW, whatever its code page; anything else (a
// file, a pipe) gets GBK with CR LF line ends, what a Chinese system's programs and
// editors read.
namespace vantrel::console_platform {
namespace {

// Old consoles refuse very long writes; a piece never ends inside a surrogate pair.
constexpr size_t kConsolePiece = 8192;

bool WriteConsoleText(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    size_t piece = std::min(text.size(), kConsolePiece);
    if (piece < text.size() && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(piece), &written, nullptr) || written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool Write(TStdStream stream, std::string_view utf8) {
  const HANDLE handle = GetStdHandle(stream == TStdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return WriteConsoleText(handle, WidenUtf8(utf8));
  // A character GBK lacks is written as \u{XXXX}: the rest of the line still reaches the
  // reader. Lines end in CR LF, as files on Windows do (a console takes either).
  return WriteBytes(handle, Utf8ToGbkEscaped(CrLfLineEnds(utf8)));
}

}  // namespace vantrel::console_platform
