#pragma once

// GDI objects for the model's fonts and colours: fonts looked up by name with a
// fallback to a face that has Chinese characters, kept per font and DPI for the life of
// the backend; colours with the system colours resolved.

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "ui/font.h"
#include "ui/ui_types.h"

namespace vantrel {

// 0x00BBGGRR; a system colour resolved with GetSysColor; clNone and clDefault give `fallback`.
COLORREF ToColorRef(TColor color, COLORREF fallback = 0);

// The face GDI should be asked for: the model's name when the system has it, else the
// first installed face of a list of Chinese-capable ones, else the model's name.
std::wstring ResolveFaceName(const std::string& name);

LOGFONTW MakeLogFont(const TFont& font, int dpi);

class TFontCache {
 public:
  TFontCache() = default;
  ~TFontCache();
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;

  // Owned by the cache.
  HFONT Get(const TFont& font, int dpi);

 private:
  using TKey = std::tuple<std::string, int, int, unsigned, int>;
  std::map<TKey, HFONT> fonts_;
};

// A GDI object deleted at scope end.
template <typename H>
class TGdiObject {
 public:
  TGdiObject() = default;
  explicit TGdiObject(H handle) : handle_(handle) {}
  ~TGdiObject() { Reset(); }
  TGdiObject(TGdiObject&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  TGdiObject& operator=(TGdiObject&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

  H Get() const { return handle_; }
  void Reset(H handle = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = nullptr;
};

}  // namespace vantrel
