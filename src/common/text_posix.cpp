#include <iconv.h>

#include <array>
#include <cstdint>

#include "common/errors.h"
#include "common/text.h"

// Code page 936 from glibc's "GBK" converter, put right where it differs from Windows.
// glibc and Windows agree on every code glibc maps (0x80 = U+20AC included); glibc just
// leaves codes without a character that Windows maps into the private use area: the three
// user-defined areas, the codes GBK leaves unassigned, and the single byte 0xFF.
namespace vantrel::text_platform {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw TextError(std::string("系统缺少字符集转换 ") + from + " -> " + to);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  ~Iconv() { iconv_close(cd_); }

  // The one UTF-16 unit the bytes read as, or 0 if they are not exactly one BMP character.
  char16_t ReadOne(const char* bytes, size_t size) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    unsigned char buf[8];
    char* out = reinterpret_cast<char*>(buf);
    size_t outLeft = sizeof buf;
    if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof buf - 4)
      return 0;
    const uint32_t u = buf[0] | buf[1] << 8 | buf[2] << 16 | static_cast<uint32_t>(buf[3]) << 24;
    return u < 0x10000 ? static_cast<char16_t>(u) : 0;
  }

 private:
  iconv_t cd_;
};

// A block of two-byte codes that Windows maps to consecutive private-use code points, row by
// row, trail 0x7F skipped.
struct PrivateUseBlock {
  uint8_t leadFirst, leadLast, trailFirst, trailLast;
  char16_t first;
};

constexpr PrivateUseBlock kPrivateUseBlocks[] = {
    {0xAA, 0xAF, 0xA1, 0xFE, 0xE000},  // user-defined area AAA1-AFFE
    {0xF8, 0xFE, 0xA1, 0xFE, 0xE234},  // user-defined area F8A1-FEFE
    {0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},  // user-defined area A140-A7A0
    // Codes GBK leaves unassigned, numbered on from U+E766 in code order.
    {0xA2, 0xA2, 0xAB, 0xB0, 0xE766},
    {0xA2, 0xA2, 0xE3, 0xE4, 0xE76C},
    {0xA2, 0xA2, 0xEF, 0xF0, 0xE76E},
    {0xA2, 0xA2, 0xFD, 0xFE, 0xE770},
    {0xA4, 0xA4, 0xF4, 0xFE, 0xE772},
    {0xA5, 0xA5, 0xF7, 0xFE, 0xE77D},
    {0xA6, 0xA6, 0xB9, 0xC0, 0xE785},
    {0xA6, 0xA6, 0xD9, 0xDF, 0xE78D},
    {0xA6, 0xA6, 0xEC, 0xED, 0xE794},
    {0xA6, 0xA6, 0xF3, 0xF3, 0xE796},
    {0xA6, 0xA6, 0xF6, 0xFE, 0xE797},
    {0xA7, 0xA7, 0xC2, 0xD0, 0xE7A0},
    {0xA7, 0xA7, 0xF2, 0xFE, 0xE7AF},
    {0xA8, 0xA8, 0x96, 0xA0, 0xE7BC},
    {0xA8, 0xA8, 0xBC, 0xBC, 0xE7C7},
    {0xA8, 0xA8, 0xBF, 0xBF, 0xE7C8},
    {0xA8, 0xA8, 0xC1, 0xC4, 0xE7C9},
    {0xA8, 0xA8, 0xEA, 0xFE, 0xE7CD},
    {0xA9, 0xA9, 0x58, 0x58, 0xE7E2},
    {0xA9, 0xA9, 0x5B, 0x5B, 0xE7E3},
    {0xA9, 0xA9, 0x5D, 0x5F, 0xE7E4},
    {0xA9, 0xA9, 0x89, 0x95, 0xE7E7},
    {0xA9, 0xA9, 0x97, 0xA3, 0xE7F4},
    {0xA9, 0xA9, 0xF0, 0xFE, 0xE801},
    {0xD7, 0xD7, 0xFA, 0xFE, 0xE810},
    {0xFE, 0xFE, 0x50, 0xA0, 0xE815},
};

struct SingleByte {
  uint8_t byte;
  char16_t unit;
};

constexpr SingleByte kSingleBytes[] = {{0x80, 0x20AC}, {0xFF, 0xF8F5}};

bool IsLead(unsigned b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace

Cp936Mapping ReadCp936Mapping() {
  Iconv gbk("UTF-32LE", "GBK");
  std::array<char16_t, 0x10000> units{};  // by code; the fix-ups overwrite what glibc says
  for (unsigned b = 0; b < 0x100; ++b) {
    if (IsLead(b)) continue;
    const char byte = static_cast<char>(b);
    units[b] = b < 0x80 ? static_cast<char16_t>(b) : gbk.ReadOne(&byte, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (IsTrail(trail)) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        units[lead << 8 | trail] = gbk.ReadOne(pair, 2);
      }
  for (const auto& [byte, unit] : kSingleBytes) units[byte] = unit;
  for (const auto& block : kPrivateUseBlocks) {
    char16_t next = block.first;
    for (unsigned lead = block.leadFirst; lead <= block.leadLast; ++lead)
      for (unsigned trail = block.trailFirst; trail <= block.trailLast; ++trail)
        if (trail != 0x7F) units[lead << 8 | trail] = next++;
  }

  Cp936Mapping mapping;
  mapping.decode.reserve(24100);
  for (unsigned code = 0; code < units.size(); ++code)
    if (units[code] != 0) mapping.decode.push_back({static_cast<uint16_t>(code), units[code]});
  // Every code reads as a character of its own, so writing is the exact inverse.
  mapping.encode.reserve(mapping.decode.size());
  for (const auto& entry : mapping.decode) mapping.encode.push_back(entry);
  return mapping;
}

}  // namespace vantrel::text_platform
