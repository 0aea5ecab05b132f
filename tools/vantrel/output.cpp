#include <algorithm>
#include <cstdio>

#include "cli.h"
#include "common/utf8.h"

namespace vantrel::cli {
namespace {

bool IsWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// Line breaks inside a cell would break the table's rows.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return line;
}

// Inner quotes are doubled, so a"b becomes "a""b".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// A wide character adds two columns, so A中 counts as 3. The decoded length must be at least 1 for
// the loop to end.
size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const utf8::TCodePoint cp = utf8::Next(utf8, i);
    width += IsWide(cp.Value) ? 2 : 1;
    i += cp.Length;
  }
  return width;
}

void WriteTable(std::ostream& out, const TTextTable& table) {
  std::vector<size_t> widths(table.Headers.size(), 0);
  auto measure = [&](const std::vector<std::string>& row) {
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(OneLine(row[c])));
  };
  measure(table.Headers);
  for (const auto& row : table.Rows) measure(row);

  auto write = [&](const std::vector<std::string>& row) {
    std::string line;
    for (size_t c = 0; c < widths.size(); ++c) {
      const std::string cell = c < row.size() ? OneLine(row[c]) : std::string();
      line += cell;
      // Cannot go below zero, since widths[c] is the maximum over the same flattened cells. A cell
      // of width 2 in a column of 6 gets 6 - 2 + 2 = 6 spaces.
      if (c + 1 < widths.size()) line += std::string(widths[c] - DisplayWidth(cell) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  write(table.Headers);
  std::vector<std::string> rule;
  for (size_t w : widths) rule.push_back(std::string(w, '-'));
  write(rule);
  for (const auto& row : table.Rows) write(row);
}

void WriteCsv(std::ostream& out, const TTextTable& table) {
  auto write = [&](const std::vector<std::string>& row) {
    for (size_t c = 0; c < row.size(); ++c) out << (c ? "," : "") << CsvField(row[c]);
    out << '\n';
  };
  write(table.Headers);
  for (const auto& row : table.Rows) write(row);
}

std::string JsonQuoted(std::string_view utf8) {
  std::string quoted = "\"";
  for (size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    const utf8::TCodePoint cp = utf8::Next(utf8, i);
    const size_t length = cp.Length;
    // Only one byte is skipped, so decoding resumes at the next byte and a valid character after a
    // bad one is kept.
    if (!cp.Valid) {
      quoted += "\\ufffd";
      ++i;
      continue;
    }
    if (length > 1) {
      quoted.append(utf8.substr(i, length));
      i += length;
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04X",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
          quoted += buffer;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

bool TChunkBuf::Drain() {
  const std::streamsize n = pptr() - pbase();
  if (n > 0) target_.write(pbase(), n);
  setp(chunk_, chunk_ + sizeof chunk_);
  return static_cast<bool>(target_);
}

TChunkBuf::int_type TChunkBuf::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int TChunkBuf::sync() { return Drain() && target_.flush() ? 0 : -1; }

// A value after a key only clears afterKey_, as Key has already placed the comma. For members a
// and b, Key(a) finds the top flag false and sets it, the value of a returns early, and Key(b)
// finds the flag true and writes the comma.
void TJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) out_ << ',';
    hasItems_.back() = true;
  }
}

void TJsonWriter::BeginObject() {
  BeforeValue();
  out_ << '{';
  // Pushed after BeforeValue, which must mark the item in the parent, not in the new container.
  hasItems_.push_back(false);
}

void TJsonWriter::EndObject() {
  hasItems_.pop_back();
  out_ << '}';
  if (hasItems_.empty()) out_ << '\n' << std::flush;
}

void TJsonWriter::BeginArray() {
  BeforeValue();
  out_ << '[';
  hasItems_.push_back(false);
}

void TJsonWriter::EndArray() {
  hasItems_.pop_back();
  out_ << ']';
  if (hasItems_.empty()) out_ << '\n' << std::flush;
}

void TJsonWriter::Key(std::string_view key) {
  BeforeValue();
  out_ << JsonQuoted(key) << ':';
  afterKey_ = true;
}

void TJsonWriter::String(std::string_view value) {
  BeforeValue();
  out_ << JsonQuoted(value);
}

void TJsonWriter::Number(long long value) {
  BeforeValue();
  out_ << value;
}

void TJsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
}

void TJsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

}  // namespace vantrel::cli
