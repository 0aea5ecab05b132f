#include <windows.h>

#include "common/errors.h"
#include "common/text.h"

// Code page 936 from the Windows code page API itself, always 936 by number: the system's
// ANSI page may be anything.
namespace vantrel::text_platform {
namespace {

constexpr UINT kGbk = 936;

bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

Cp936Mapping ReadCp936Mapping() {
  CPINFOEXW info{};
  if (!GetCPInfoExW(kGbk, 0, &info)) throw TextError("系统未安装代码页 936(GBK)");
  const wchar_t defaultChar = info.UnicodeDefaultChar;

  Cp936Mapping mapping;
  mapping.decode.reserve(24100);
  // A code without a character reads as the default character ("?"); "?" itself is ASCII.
  const auto read = [&](const char* bytes, int size) {
    wchar_t out[2];
    if (MultiByteToWideChar(kGbk, 0, bytes, size, out, 2) != 1) return;
    if (out[0] == defaultChar && static_cast<unsigned char>(bytes[0]) >= 0x80) return;
    const uint16_t code = size == 1 ? static_cast<unsigned char>(bytes[0])
                                    : static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                            static_cast<unsigned char>(bytes[1]));
    mapping.decode.push_back({code, static_cast<char16_t>(out[0])});
  };
  for (unsigned b = 0; b < 0x100; ++b) {
    if (IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(b))) continue;
    const char byte = static_cast<char>(b);
    read(&byte, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (IsTrail(trail)) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        read(pair, 2);
      }

  // No best fit: a character Windows would write as a look-alike ("¥" as "￥") is refused.
  // The round trip is checked again where the tables are built.
  mapping.encode.reserve(mapping.decode.size());
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const wchar_t unit = static_cast<wchar_t>(u);
    unsigned char out[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &unit, 1, reinterpret_cast<char*>(out),
                                      sizeof out, nullptr, &usedDefault);
    if (n <= 0 || n > 2 || usedDefault) continue;
    const uint16_t code = n == 1 ? out[0] : static_cast<uint16_t>(out[0] << 8 | out[1]);
    mapping.encode.push_back({code, static_cast<char16_t>(u)});
  }
  return mapping;
}

}  // namespace vantrel::text_platform
