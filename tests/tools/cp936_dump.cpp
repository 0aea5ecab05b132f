// Writes tests/data/cp936_windows.txt: code page 936 exactly as the Windows code page API maps it.
// Not part of the CMake build. Build and run (Wine environment as for the Windows tests):
//   i686-w64-mingw32-g++-posix -std=c++20 -O2 -static tests/tools/cp936_dump.cpp -o cp936_dump.exe
//   wine cp936_dump.exe tests/data/cp936_windows.txt

#include <windows.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr UINT kGbk = 936;

bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// What MultiByteToWideChar (no flags, as programs call it) reads one code as; nothing when it
// gives the code page's default character for it instead.
std::optional<wchar_t> Decode(const std::string& bytes, wchar_t defaultChar) {
  wchar_t out[4] = {};
  const int n = MultiByteToWideChar(kGbk, 0, bytes.data(), static_cast<int>(bytes.size()), out, 4);
  if (n != 1) return std::nullopt;
  if (out[0] == defaultChar && bytes != std::string(1, static_cast<char>(defaultChar))) return std::nullopt;
  return out[0];
}

bool StrictlyValid(const std::string& bytes) {
  return MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                             nullptr, 0) > 0;
}

// What WideCharToMultiByte without best fit writes for one code point, if it writes the character itself.
std::optional<std::string> Encode(wchar_t unit) {
  char out[8];
  BOOL usedDefault = FALSE;
  const int n =
      WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &unit, 1, out, sizeof out, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return std::nullopt;
  return std::string(out, static_cast<size_t>(n));
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp936_dump OUTPUT\n");
    return 2;
  }
  CPINFOEXW info{};
  if (!GetCPInfoExW(kGbk, 0, &info)) {
    std::fprintf(stderr, "code page 936 is not installed\n");
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;

  std::fprintf(
      f,
      "# Code page 936 as the Windows code page API maps it (written by tests/tools/cp936_dump.cpp).\n"
      "# Decoding: every single byte that is not a lead byte, then every two-byte code (lead 81-FE,\n"
      "# trail 40-FE except 7F), each with the UTF-16 unit MultiByteToWideChar(936, 0) reads it as;\n"
      "# \"-\" where it reads the default character instead.\n"
      "# Encoding: WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS) with the round trip checked is the\n"
      "# inverse of the decoding, except for the \"U+XXXX <code or ->\" lines at the end.\n");

  std::array<std::optional<std::string>, 0x10000> inverse{};
  std::string body;
  std::string notes;
  char line[64];
  const auto record = [&](const std::string& bytes) {
    const auto unit = Decode(bytes, info.UnicodeDefaultChar);
    if (unit) {
      std::snprintf(line, sizeof line, "%s %04X\n", Hex(bytes).c_str(), static_cast<unsigned>(*unit));
      if (!inverse[*unit]) inverse[*unit] = bytes;
      if (!StrictlyValid(bytes))
        notes += "# MB_ERR_INVALID_CHARS refuses " + Hex(bytes) + ", which reads as above without it\n";
    } else {
      std::snprintf(line, sizeof line, "%s -\n", Hex(bytes).c_str());
    }
    body += line;
  };
  for (unsigned b = 0; b < 0x100; ++b)
    if (!IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(b))) record(std::string(1, static_cast<char>(b)));
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (IsTrail(trail)) record(std::string{static_cast<char>(lead), static_cast<char>(trail)});

  std::string exceptions;
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    auto written = Encode(static_cast<wchar_t>(u));
    if (written && Decode(*written, info.UnicodeDefaultChar) != static_cast<wchar_t>(u)) written.reset();
    if (written == inverse[u]) continue;
    std::snprintf(line, sizeof line, "U+%04X %s\n", u, written ? Hex(*written).c_str() : "-");
    exceptions += line;
  }

  std::fputs(notes.c_str(), f);
  std::fputs(body.c_str(), f);
  std::fputs(exceptions.c_str(), f);
  std::fclose(f);
  return 0;
}
