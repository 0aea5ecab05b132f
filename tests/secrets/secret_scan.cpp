#include "secret_scan.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/text.h"
#include "common/utf8.h"

namespace vantrel::secrets {
namespace {

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// One decoded view of a file and the form it stands for.
struct TView {
  std::string Form;
  std::string Bytes;
};

// Whether [begin, end) of `view` stands alone (see the header). A letter or digit right
// before the match counts unless it is the trail byte of a GBK pair (lead 0x81 or above).
bool IsWholeToken(std::string_view view, std::size_t begin, std::size_t end) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(view[i]); };
  const unsigned char first = at(begin), last = at(end - 1);
  if (IsAsciiAlnum(first) && begin > 0) {
    const unsigned char before = at(begin - 1);
    if (IsAsciiAlnum(before) && !(begin >= 2 && at(begin - 2) >= 0x81)) return false;
    if (IsDigit(first) && before == '.' && begin >= 2 && IsDigit(at(begin - 2))) return false;
  }
  if (IsAsciiAlnum(last) && end < view.size()) {
    const unsigned char after = at(end);
    if (IsAsciiAlnum(after)) return false;
    if (IsDigit(last) && after == '.' && end + 1 < view.size() && IsDigit(at(end + 1))) return false;
  }
  return true;
}

std::string Escaped(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

std::string ContextOf(std::string_view view, std::size_t begin, std::size_t end) {
  constexpr std::size_t around = 40;
  const std::size_t from = begin > around ? begin - around : 0;
  const std::size_t to = std::min(view.size(), end + around);
  return Escaped(view.substr(from, to - from));
}

void AppendUtf8(std::string& out, char32_t value) {
  char buf[4];
  out.append(buf, utf8::EncodeInto(value, buf));
}

// The UTF-16LE units from byte `start` on, as UTF-8 (a lone surrogate as U+FFFD).
std::string DecodeUtf16Le(std::string_view bytes, std::size_t start) {
  std::string out;
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    char32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low =
          static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = utf8::kReplacement;
    // A NUL reads as a separator, which it is in binary files.
    AppendUtf8(out, unit == 0 ? U'\n' : unit);
  }
  return out;
}

// Rich text with \uN (its fallback characters skipped, \ucN counted) as UTF-8 and \'hh as
// the byte hh (the document's code page: GBK); everything else as it stands.
std::string DecodeRtf(std::string_view rtf) {
  std::string out;
  int fallback = 1;
  char32_t highSurrogate = 0;  // the first half of a pair; 0 when none
  std::size_t i = 0;
  const auto skipFallback = [&] {
    for (int k = 0; k < fallback && i < rtf.size(); ++k) {
      if (rtf[i] == '\\' && i + 3 < rtf.size() && rtf[i + 1] == '\'')
        i += 4;
      else if (rtf[i] == '{' || rtf[i] == '}' || rtf[i] == '\\')
        break;
      else
        ++i;
    }
  };
  while (i < rtf.size()) {
    if (rtf[i] != '\\' || i + 1 >= rtf.size()) {
      out += rtf[i++];
      continue;
    }
    if (rtf[i + 1] == '\'' && i + 3 < rtf.size() && HexDigitValue(rtf[i + 2]) >= 0 &&
        HexDigitValue(rtf[i + 3]) >= 0) {
      out += static_cast<char>(HexDigitValue(rtf[i + 2]) * 16 + HexDigitValue(rtf[i + 3]));
      i += 4;
      continue;
    }
    const bool uc = rtf.compare(i + 1, 2, "uc") == 0;
    const bool u = !uc && rtf[i + 1] == 'u';
    std::size_t j = i + (uc ? 3 : 2);
    const bool negative = j < rtf.size() && rtf[j] == '-';
    if (negative) ++j;
    const std::size_t digits = j;
    long value = 0;
    while (j < rtf.size() && IsDigit(static_cast<unsigned char>(rtf[j])) && value < 100000)
      value = value * 10 + (rtf[j++] - '0');
    if ((!u && !uc) || j == digits) {
      out += rtf[i++];
      continue;
    }
    if (negative) value = -value;
    if (j < rtf.size() && rtf[j] == ' ') ++j;  // the control word's delimiter
    i = j;
    if (uc) {
      fallback = static_cast<int>(std::max(0L, value));
      continue;
    }
    const char32_t unit = static_cast<char32_t>(value < 0 ? value + 65536 : value) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate != 0) {
      AppendUtf8(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
      highSurrogate = 0;
    } else {
      AppendUtf8(out, unit);
    }
    skipFallback();
  }
  return out;
}

// HTML with its numeric character references (&#N; and &#xH;) as UTF-8.
std::string DecodeHtml(std::string_view html) {
  std::string out;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] == '&' && i + 2 < html.size() && html[i + 1] == '#') {
      const bool hex = html[i + 2] == 'x' || html[i + 2] == 'X';
      std::size_t j = i + (hex ? 3 : 2);
      const std::size_t digits = j;
      char32_t value = 0;
      while (j < html.size() && value < 0x110000) {
        const int d = hex ? HexDigitValue(html[j])
                          : (IsDigit(static_cast<unsigned char>(html[j])) ? html[j] - '0' : -1);
        if (d < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
        ++j;
      }
      if (j > digits && j < html.size() && html[j] == ';' && value < 0x110000) {
        AppendUtf8(out, value);
        i = j + 1;
        continue;
      }
    }
    out += html[i++];
  }
  return out;
}

// The text as a reader takes it: rich text and HTML with their escapes decoded (the rest
// stands as it is), else the bytes themselves; and, for a file with NULs (wide text, binary
// exports), its UTF-16LE units at both alignments.
std::vector<TView> ViewsOf(std::string_view bytes) {
  std::vector<TView> views;
  if (bytes.find("{\\rtf") != std::string_view::npos)
    views.push_back({"rich text", DecodeRtf(bytes)});
  else if (bytes.find("&#") != std::string_view::npos)
    views.push_back({"HTML", DecodeHtml(bytes)});
  else
    views.push_back({"bytes", std::string(bytes)});
  if (bytes.find('\0') != std::string_view::npos) {
    views.push_back({"UTF-16LE", DecodeUtf16Le(bytes, 0)});
    views.push_back({"UTF-16LE at an odd offset", DecodeUtf16Le(bytes, 1)});
  }
  return views;
}

void FindLiteral(const TView& view, const TSecret& secret, std::vector<TLeak>& leaks) {
  for (std::size_t f = 0; f < secret.Forms.size(); ++f) {
    const std::string& form = secret.Forms[f];
    for (std::size_t at = view.Bytes.find(form); at != std::string::npos;
         at = view.Bytes.find(form, at + 1)) {
      if (!IsWholeToken(view.Bytes, at, at + form.size())) continue;
      leaks.push_back({secret.Text, view.Form + (f == 0 ? ", in UTF-8" : ", in GBK"), at,
                       ContextOf(view.Bytes, at, at + form.size())});
      break;  // once a form and view is enough
    }
  }
}

void FindPattern(const TView& view, const TSecret& secret, std::vector<TLeak>& leaks) {
  for (auto it = std::sregex_iterator(view.Bytes.begin(), view.Bytes.end(), secret.Expression);
       it != std::sregex_iterator(); ++it) {
    const auto begin = static_cast<std::size_t>(it->position());
    const std::size_t end = begin + static_cast<std::size_t>(it->length());
    if (end == begin || !IsWholeToken(view.Bytes, begin, end)) continue;
    leaks.push_back({secret.Text, view.Form, begin, ContextOf(view.Bytes, begin, end)});
    return;
  }
}

std::string Lower(std::string text) { return AsciiLower(text); }

// Bank.ini with the value of [system] DefaultKey blanked out, offsets kept.
std::string WithoutDefaultKey(std::string_view ini) {
  std::string out(ini);
  bool inSystem = false;
  for (std::size_t begin = 0; begin < out.size();) {
    std::size_t end = out.find('\n', begin);
    if (end == std::string::npos) end = out.size();
    const std::string_view line = Trim(std::string_view(out).substr(begin, end - begin));
    if (line.starts_with('[')) {
      inSystem = EqualsNoCase(Trim(line.substr(1, line.find(']') - 1)), "system");
    } else if (inSystem) {
      const std::size_t eq = line.find('=');
      if (eq != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, eq)), "DefaultKey")) {
        const std::size_t value = static_cast<std::size_t>(line.data() - out.data()) + eq + 1;
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(value),
                  out.begin() + static_cast<std::ptrdiff_t>(end), ' ');
      }
    }
    begin = end + 1;
  }
  return out;
}

}  // namespace

std::vector<TSecret> ParseSecretList(std::string_view text) {
  std::vector<TSecret> secrets;
  for (const std::string& rawLine : SplitLines(text)) {
    const std::string line(Trim(rawLine));
    if (line.empty() || line[0] == '#') continue;
    TSecret secret;
    constexpr std::string_view patternTag = "pattern:", plantedTag = "planted:", inputTag = "input:";
    if (line.starts_with(inputTag)) {
      secret.InputFile = true;
      secret.Text = std::string(Trim(std::string_view(line).substr(inputTag.size())));
      secrets.push_back(std::move(secret));
      continue;
    }
    std::string literal = line;
    if (line.starts_with(plantedTag)) {
      secret.Planted = true;
      literal = std::string(Trim(std::string_view(line).substr(plantedTag.size())));
    }
    if (line.starts_with(patternTag)) {
      secret.IsPattern = true;
      secret.Text = std::string(Trim(std::string_view(line).substr(patternTag.size())));
      secret.Expression = std::regex(secret.Text, std::regex::ECMAScript);
    } else {
      secret.Text = literal;
      secret.Forms.push_back(literal);
      if (const auto gbk = TryUtf8ToGbk(literal); gbk && *gbk != literal) secret.Forms.push_back(*gbk);
    }
    secrets.push_back(std::move(secret));
  }
  return secrets;
}

std::vector<TLeak> ScanBytes(std::string_view bytes, const std::vector<TSecret>& secrets, bool bankIni) {
  std::vector<TLeak> leaks;
  const std::string read = bankIni ? WithoutDefaultKey(bytes) : std::string(bytes);
  for (const TView& view : ViewsOf(read)) {
    for (const TSecret& secret : secrets) {
      if (secret.InputFile || (bankIni && secret.Planted)) continue;
      if (secret.IsPattern)
        FindPattern(view, secret, leaks);
      else
        FindLiteral(view, secret, leaks);
    }
  }
  return leaks;
}

bool IsScannedFile(const std::filesystem::path& path, std::string_view head,
                   const std::vector<TSecret>& list) {
  // As UTF-8, whatever the system's code page.
  const std::u8string name8 = path.filename().u8string();
  const std::string name = Lower(std::string(name8.begin(), name8.end()));
  for (const TSecret& entry : list)
    if (entry.InputFile && name == Lower(entry.Text)) return false;
  const std::string ext = Lower(path.extension().string());
  const std::string folder = Lower(path.parent_path().filename().string());
  if (name.starts_with("bank.ini")) return true;  // and the writer's scratch copies
  // The day's logs, and the log page saved as rich text under any name; not the logs of
  // the proxy servers, the simulator or the browser.
  if (ext == ".log") return folder == "logs" || head.starts_with("{\\rtf");
  // Grid exports and the grid's dated log, the programs' output, the message box records;
  // not the scripts the tests feed in.
  if (ext == ".txt") return true;
  return ext == ".mlog" || ext == ".journal" || ext == ".html" || ext == ".htm" || ext == ".rtf" ||
         ext == ".xls" || ext == ".csv";
}

TScanResult ScanTrees(const std::vector<std::filesystem::path>& roots, const std::vector<TSecret>& secrets) {
  namespace fs = std::filesystem;
  TScanResult result;
  for (const fs::path& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      char head[8] = {};
      in.read(head, sizeof head);
      if (!IsScannedFile(it->path(), std::string_view(head, static_cast<std::size_t>(in.gcount())), secrets))
        continue;
      in.clear();
      in.seekg(0);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++result.Files;
      const bool bankIni = Lower(it->path().filename().string()).starts_with("bank.ini");
      for (TLeak& leak : ScanBytes(bytes, secrets, bankIni))
        result.Leaks.push_back({it->path(), std::move(leak)});
    }
  }
  return result;
}

}  // namespace vantrel::secrets
