#include "common/text.h"

#include "common/errors.h"

namespace vantrel {

std::optional<std::string> TryUtf8ToGbk(std::string_view utf8) {
  try {
    return Utf8ToGbk(utf8);
  } catch (const TextError&) {
    return std::nullopt;
  }
}

std::string Utf8ToGbkEscaped(std::string_view utf8) {
  if (auto whole = TryUtf8ToGbk(utf8)) return *whole;
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= utf8.size();
    for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      out += "\\x";
      out += hex[lead >> 4];
      out += hex[lead & 0xF];
      ++i;
      continue;
    }
    const std::string_view one = utf8.substr(i, len);
    if (auto gbk = TryUtf8ToGbk(one)) {
      out += *gbk;
    } else {
      char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      char buf[16];
      int n = 0;
      char digits[8];
      do {
        digits[n++] = hex[cp & 0xF];
        cp >>= 4;
      } while (cp != 0);
      int m = 0;
      buf[m++] = '\\';
      buf[m++] = 'u';
      buf[m++] = '{';
      while (n > 0) buf[m++] = digits[--n];
      buf[m++] = '}';
      out.append(buf, static_cast<size_t>(m));
    }
    i += len;
  }
  return out;
}

size_t GbkLength(std::string_view utf8) { return Utf8ToGbk(utf8).size(); }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vantrel
