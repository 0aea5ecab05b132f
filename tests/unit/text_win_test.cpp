// The checked-in code page 936 table against the code page API of the Windows the tests run on,
// so that a stale or hand-edited table cannot pass for Windows' own mapping.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Takes two hex digits per byte, so "8140" gives the bytes 0x81 and 0x40. An odd last digit is
// dropped, and a pair that does not start with a number makes std::stoul throw.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Decodes each row through the API while building the reverse map, then encodes every single
// UTF-16 unit and compares it with that map.
TEST(Cp936ReferenceTable, MatchesTheCodePageApi) {
  std::ifstream in(VANTREL_TEST_DATA_DIR "/cp936_windows.txt", std::ios::binary);
  ASSERT_TRUE(in);
  CPINFOEXW info{};
  ASSERT_TRUE(GetCPInfoExW(936, 0, &info));

  std::map<unsigned, std::optional<std::string>> written;  // code point -> GBK, as the table says
  std::map<unsigned, std::optional<std::string>> exceptions;
  size_t decodeDifferences = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    if (first.starts_with("U+")) {
      exceptions[std::stoul(first.substr(2), nullptr, 16)] =
          second == "-" ? std::nullopt : std::optional(FromHex(second));
      continue;
    }
    const std::string bytes = FromHex(first);
    wchar_t unit[4] = {};
    const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), unit, 4);
    // The default character marks bytes that cannot be decoded. A real "?" may decode to it, so
    // that byte is exempt.
    const bool none = n != 1 || (unit[0] == info.UnicodeDefaultChar && bytes != "?");
    const std::string api = none ? "-" : [&] {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(unit[0]));
      return std::string(buf);
    }();
    // Counting goes on past ten, so the final expectation still sees the total.
    if (api != second && ++decodeDifferences <= 10)
      ADD_FAILURE() << first << ": table " << second << ", API " << api;
    if (second != "-") {
      const unsigned u = std::stoul(second, nullptr, 16);
      // When several byte sequences decode to one character, the first row wins.
      if (!written.contains(u)) written[u] = bytes;
    }
  }
  EXPECT_EQ(decodeDifferences, 0u);
  // Applied after the loop, so a "U+" row wins wherever it stands in the file; "-" means no
  // encoding.
  for (const auto& [u, bytes] : exceptions) written[u] = bytes;

  size_t encodeDifferences = 0;
  for (unsigned u = 0; u < 0x10000; ++u) {
    // Lone surrogate halves are not characters.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const wchar_t unit = static_cast<wchar_t>(u);
    char out[8];
    BOOL usedDefault = FALSE;
    const int n =
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &unit, 1, out, sizeof out, nullptr, &usedDefault);
    std::optional<std::string> api;
    if (n > 0 && !usedDefault) {
      wchar_t back[4] = {};
      // An encoding counts only if it decodes back to the same unit.
      if (MultiByteToWideChar(936, 0, out, n, back, 4) == 1 && back[0] == unit) api = std::string(out, n);
    }
    const auto it = written.find(u);
    const std::optional<std::string> table = it == written.end() ? std::nullopt : it->second;
    if (api != table && ++encodeDifferences <= 10) ADD_FAILURE() << "U+" << std::hex << u << " differs";
  }
  EXPECT_EQ(encodeDifferences, 0u);
}

}  // namespace
