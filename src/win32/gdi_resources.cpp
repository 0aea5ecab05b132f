/*
 * Turns the model's colours and fonts into GDI ones. A font request goes through TFontCache, which
 * on a miss builds a LOGFONTW, its face name resolved against the installed faces, and keeps the
 * resulting handle. Face lookups are remembered for the life of the process, so faces installed
 * later go unnoticed for names already asked.
 */
#include "win32/gdi_resources.h"

#include <cwchar>
#include <vector>

#include "common/wide_text.h"

namespace vantrel {
namespace {

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero ends the enumeration; one match is enough.
  return 0;
}

bool FaceInstalled(const std::wstring& face) {
  // A name must fit lfFaceName with its terminator, or the copy below would overrun it.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  wcscpy(lf.lfFaceName, face.c_str());
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &lf, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// Faces with the Chinese characters the forms show, most like 宋体 first.
const wchar_t* const FallbackFaces[] = {
    L"宋体",
    L"SimSun",
    L"新宋体",
    L"NSimSun",
    L"微软雅黑",
    L"Microsoft YaHei",
    L"文泉驿微米黑",
    L"WenQuanYi Micro Hei",
    L"文泉驿正黑",
    L"WenQuanYi Zen Hei",
    L"Noto Sans CJK SC",
    L"Tahoma",
};

}  // namespace

COLORREF ToColorRef(TColor color, COLORREF fallback) {
  if (color == clNone || color == clDefault) return fallback;
  if (IsSystemColor(color)) return GetSysColor(SystemColorIndex(color));
  return static_cast<COLORREF>(color & 0x00FFFFFF);
}

std::wstring ResolveFaceName(const std::string& name) {
  static std::map<std::string, std::wstring> resolved;
  auto it = resolved.find(name);
  if (it != resolved.end()) return it->second;
  std::wstring face = WidenUtf8(name);
  if (!FaceInstalled(face)) {
    for (const wchar_t* candidate : FallbackFaces) {
      if (FaceInstalled(candidate)) {
        face = candidate;
        break;
      }
    }
  }
  resolved.emplace(name, face);
  return face;
}

LOGFONTW MakeLogFont(const TFont& font, int dpi) {
  LOGFONTW lf{};
  // MulDiv keeps the sign, which tells GDI character height from cell height: -12 at 144 DPI gives
  // -18.
  lf.lfHeight = MulDiv(font.Height, dpi, 96);
  lf.lfWeight = font.Bold() ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.Style & fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = (font.Style & fsUnderline) ? TRUE : FALSE;
  lf.lfStrikeOut = (font.Style & fsStrikeOut) ? TRUE : FALSE;
  lf.lfCharSet = static_cast<BYTE>(font.Charset);
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = ResolveFaceName(font.Name);
  // The zeroed structure supplies the terminator when the name is cut.
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return lf;
}

// No DC may still have one of these fonts selected.
TFontCache::~TFontCache() {
  for (auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT TFontCache::Get(const TFont& font, int dpi) {
  // Colour is left out: the canvas sets it on the DC, so fonts differing only in colour share a
  // handle.
  const TKey key{font.Name, font.Height, font.Charset, font.Style, dpi};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  const LOGFONTW lf = MakeLogFont(font, dpi);
  HFONT handle = CreateFontIndirectW(&lf);
  if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, handle);
  return handle;
}

}  // namespace vantrel
