#include <windows.h>

#include "common/errors.h"
#include "common/text.h"
#include "common/wide_text.h"

// First cut over the code page API.
namespace vantrel {

std::string GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return {};
  const int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), n);
  return NarrowToUtf8(wide);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int wn = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                     nullptr, 0);
  if (wn == 0) throw TextError("invalid UTF-8 text");
  std::wstring wide(static_cast<size_t>(wn), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wn);
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wn, nullptr, 0, nullptr, &usedDefault);
  if (usedDefault) throw TextError("text has no GBK form");
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), wn, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace vantrel
