#include "common/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "common/errors.h"
#include "common/file_lock.h"
#include "common/file_system.h"
#include "common/text.h"

namespace vantrel {
namespace {

// Line break of a new file, and of one whose lines have none yet.
constexpr std::string_view kDefaultLineBreak = "\r\n";

enum class TLineKind { Blank, Comment, Header, Entry };

struct TRawLine {
  size_t Begin = 0;  // first byte of the line
  size_t End = 0;    // end of its text, where the line break starts
  size_t Next = 0;   // first byte of the next line
  TLineKind Kind = TLineKind::Blank;
};

// A section runs from its header line up to the next header or the end of the file.
struct TSectionSpan {
  std::string Name;  // decoded and trimmed
  size_t Header = 0;
  size_t End = 0;  // one past its last line
};

struct TParsedEntry {
  size_t Line = 0;
  std::string Key;    // trimmed
  std::string Value;  // raw text after the first "="
  bool HasEquals = false;
};

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Each line is decoded on its own: GBK trail bytes are never CR, LF, "=", ";" or a
// blank, so those can be found in the raw bytes, but they can be "[", "]" or ASCII
// letters, so names and headers are only looked at after decoding.
std::string DecodeLine(std::string_view raw) { return IsAscii(raw) ? std::string(raw) : GbkToUtf8(raw); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A value wrapped in a matching pair of quotes; a lone quote is not a pair.
bool IsQuoted(std::string_view v) {
  return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

std::string Unquote(std::string_view v) {
  if (IsQuoted(v)) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// The header's name: text between "[" and the last "]", trimmed, as the profile API reads it;
// nothing when the line is not a header.
std::optional<std::string> HeaderName(std::string_view decoded) {
  const std::string_view t = Trim(decoded);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const size_t close = t.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(Trim(t.substr(1, close - 1)));
}

}  // namespace

// The file split into lines and sections. Only header lines are decoded here; a
// section's entries are decoded when they are asked for. Never changed once made, so
// that readers on any thread may share one.
class TIniText {
 public:
  explicit TIniText(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

  const std::string& Bytes() const { return bytes_; }
  const std::vector<TRawLine>& Lines() const { return lines_; }
  const std::vector<TSectionSpan>& Sections() const { return sections_; }

  // A nameless section ("[]") is a boundary only: no name finds it.
  const TSectionSpan* First(std::string_view name) const {
    name = Trim(name);
    if (name.empty()) return nullptr;
    for (const auto& s : sections_)
      if (EqualsNoCase(s.Name, name)) return &s;
    return nullptr;
  }

  std::vector<const TSectionSpan*> All(std::string_view name) const {
    std::vector<const TSectionSpan*> out;
    name = Trim(name);
    if (name.empty()) return out;
    for (const auto& s : sections_)
      if (EqualsNoCase(s.Name, name)) out.push_back(&s);
    return out;
  }

  // Key and value lines of the section in file order; comments and blank lines skipped.
  std::vector<TParsedEntry> Entries(const TSectionSpan& section) const {
    std::vector<TParsedEntry> out;
    for (size_t i = section.Header + 1; i < section.End; ++i) {
      const TRawLine& line = lines_[i];
      if (line.Kind != TLineKind::Entry) continue;
      const std::string text = DecodeLine(Text(i));
      TParsedEntry e;
      e.Line = i;
      const size_t eq = text.find('=');
      if (eq == std::string::npos) {
        e.Key = std::string(Trim(text));
      } else {
        e.Key = std::string(Trim(std::string_view(text).substr(0, eq)));
        e.Value = text.substr(eq + 1);
        e.HasEquals = true;
      }
      out.push_back(std::move(e));
    }
    return out;
  }

  // The first key line of that name in the first section of that name.
  std::optional<TParsedEntry> FindKey(std::string_view section, std::string_view ident) const {
    const TSectionSpan* s = First(section);
    if (s == nullptr) return std::nullopt;
    ident = Trim(ident);
    for (auto& e : Entries(*s))
      if (e.HasEquals && EqualsNoCase(e.Key, ident)) return std::move(e);
    return std::nullopt;
  }

  std::string_view Text(size_t line) const {
    return std::string_view(bytes_).substr(lines_[line].Begin, lines_[line].End - lines_[line].Begin);
  }

  // The file's own line break: that of its first line that has one.
  std::string_view LineBreak() const {
    for (const auto& l : lines_)
      if (l.Next > l.End) return std::string_view(bytes_).substr(l.End, l.Next - l.End);
    return kDefaultLineBreak;
  }

 private:
  void Parse() {
    const char* const data = bytes_.data();
    const size_t n = bytes_.size();
    // Position of the next byte c at or after pos, n when there is none.
    const auto next = [&](char c, size_t pos) {
      const void* p = pos < n ? std::memchr(data + pos, c, n - pos) : nullptr;
      return p != nullptr ? static_cast<size_t>(static_cast<const char*>(p) - data) : n;
    };
    size_t nextLf = next('\n', 0);
    size_t nextCr = next('\r', 0);
    size_t pos = 0;
    while (pos < n) {
      if (nextLf < pos) nextLf = next('\n', pos);
      if (nextCr < pos) nextCr = next('\r', pos);
      TRawLine line;
      line.Begin = pos;
      line.End = std::min(nextLf, nextCr);
      // CR LF, LF, or a lone CR (the profile API breaks lines there too).
      pos = line.End;
      if (pos < n && data[pos++] == '\r' && pos < n && data[pos] == '\n') ++pos;
      line.Next = pos;
      line.Kind = Classify(line);
      lines_.push_back(line);
    }
    for (size_t i = 0; i < sections_.size(); ++i)
      sections_[i].End = i + 1 < sections_.size() ? sections_[i + 1].Header : lines_.size();
  }

  TLineKind Classify(const TRawLine& line) {
    size_t i = line.Begin;
    while (i < line.End && IsBlank(bytes_[i])) ++i;
    // The first byte of a line is never a GBK trail byte, so it can be tested raw.
    if (i == line.End) return TLineKind::Blank;
    if (bytes_[i] == ';') return TLineKind::Comment;
    if (bytes_[i] == '[') {
      if (auto name =
              HeaderName(DecodeLine(std::string_view(bytes_).substr(line.Begin, line.End - line.Begin)))) {
        sections_.push_back({std::move(*name), lines_.size(), 0});
        return TLineKind::Header;
      }
    }
    return TLineKind::Entry;
  }

  std::string bytes_;
  std::vector<TRawLine> lines_;
  std::vector<TSectionSpan> sections_;
};

namespace {

// A missing file is an empty one; a file that exists but cannot be read must not be
// replaced by a new one that has lost its content.
TIniText LoadForWrite(const std::string& fileName) {
  if (auto bytes = ReadWholeFile(fileName)) return TIniText(std::move(*bytes));
  if (FileExists(fileName)) throw FileError(std::string("无法读取配置文件 ") + fileName);
  return TIniText("");
}

}  // namespace

// Parsed files by path. A file is read and parsed again only when its stamp has changed
// (a deployment may edit Bank.ini while the host runs, and the next read sees it), so the
// many reads of one dialog or one request share one read and one parse. A stamp that is
// not settled yet is never trusted.
class TParsedFiles {
 public:
  std::shared_ptr<const TIniText> Get(const std::string& path) {
    const std::optional<TFileStamp> stamp = FileStampOf(path);
    {
      const std::lock_guard lock(mutex_);
      if (!stamp) {
        entries_.erase(path);
        return Empty();
      }
      if (auto it = entries_.find(path); it != entries_.end() && it->second.Stamp.SameContentAs(*stamp))
        return it->second.Text;
    }
    std::optional<TStampedBytes> read = ReadWholeFileStamped(path);
    const std::lock_guard lock(mutex_);
    ++reads_;
    if (!read) {
      entries_.erase(path);
      return Empty();
    }
    auto text = std::make_shared<const TIniText>(std::move(read->Bytes));
    if (read->Stamp.SameContentAs(*stamp)) {
      if (entries_.size() >= kMaxFiles && !entries_.count(path)) entries_.erase(entries_.begin());
      entries_[path] = {read->Stamp, text};
    } else {
      entries_.erase(path);
    }
    return text;
  }

  void Forget(const std::string& path) {
    const std::lock_guard lock(mutex_);
    entries_.erase(path);
  }

  std::uint64_t Reads() const {
    const std::lock_guard lock(mutex_);
    return reads_;
  }

 private:
  // A process reads a few settings files; tests make many, which must not pile up.
  static constexpr std::size_t kMaxFiles = 16;
  struct TEntry {
    TFileStamp Stamp;
    std::shared_ptr<const TIniText> Text;
  };
  std::shared_ptr<const TIniText> Empty() {
    if (!empty_) empty_ = std::make_shared<const TIniText>("");
    return empty_;
  }
  mutable std::mutex mutex_;
  std::map<std::string, TEntry> entries_;
  std::shared_ptr<const TIniText> empty_;
  std::uint64_t reads_ = 0;
};

namespace {

std::optional<std::string> FindValue(const TIniText& text, std::string_view section, std::string_view ident) {
  if (auto e = text.FindKey(section, ident)) return Unquote(Trim(e->Value));
  return std::nullopt;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that would read back as something else are refused.
std::string CheckedSection(std::string_view section) {
  if (HasLineBreak(section)) throw TextError("配置节名不能包含换行符");
  const std::string_view name = Trim(section);
  if (name.empty()) throw TextError("配置节名不能为空");
  return std::string(name);
}

std::string CheckedKey(std::string_view ident) {
  if (HasLineBreak(ident)) throw TextError("配置项名不能包含换行符");
  const std::string_view key = Trim(ident);
  if (key.empty()) throw TextError("配置项名不能为空");
  if (key.find('=') != std::string_view::npos) throw TextError("配置项名不能包含“=”");
  // It would read back as a comment or a section header.
  if (key.front() == ';' || key.front() == '[') throw TextError("配置项名不能以“;”或“[”开头");
  return std::string(key);
}

// Reads trim blanks and drop one pair of surrounding quotes, so a value with blanks at
// either end, or one that is itself quoted, is written inside a pair of quotes.
std::string EncodedValue(std::string_view value) {
  if (HasLineBreak(value)) throw TextError("配置值不能包含换行符");
  if (Trim(value).size() != value.size() || IsQuoted(value))
    return std::string("\"").append(value).append("\"");
  return std::string(value);
}

// The file with the given byte ranges (sorted, not overlapping) removed.
std::string WithoutRanges(const std::string& bytes, const std::vector<std::pair<size_t, size_t>>& ranges) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  for (const auto& [begin, end] : ranges) {
    out.append(bytes, pos, begin - pos);
    pos = end;
  }
  out.append(bytes, pos, std::string::npos);
  return out;
}

}  // namespace

bool ParseIniInteger(std::string_view text, int& value) {
  if (text.empty()) return false;
  if (text.front() == '$') {
    // Hexadecimal covers the whole 32 bits: "$FF00000F" is a system colour, a negative Integer.
    const std::string_view digits = text.substr(1);
    if (digits.empty()) return false;
    std::uint64_t n = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      n = n * 16 + static_cast<std::uint64_t>(d);
      if (n > 0xFFFFFFFFu) return false;
    }
    value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
    return true;
  }
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > limit) return false;
  }
  value = static_cast<int>(negative ? -n : n);
  return true;
}

bool ParseIniBool(std::string_view text, bool& value) {
  int n;
  if (!ParseIniInteger(text, n)) return false;
  value = n != 0;
  return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

TIniFile::TIniFile(std::string fileName, std::string& memory)
    : fileName_(std::move(fileName)), memory_(&memory) {}

bool TIniFile::Exists() const { return memory_ != nullptr || FileExists(fileName_); }

TParsedFiles& TIniFile::Parsed() {
  static TParsedFiles files;
  return files;
}

std::uint64_t TIniFile::FileReads() { return Parsed().Reads(); }

std::shared_ptr<const TIniText> TIniFile::Text() const {
  if (memory_) return std::make_shared<const TIniText>(*memory_);
  return Parsed().Get(fileName_);
}

std::string TIniFile::ReadBytesForEdit() const {
  return memory_ ? *memory_ : LoadForWrite(fileName_).Bytes();
}

void TIniFile::Store(const std::string& bytes) {
  if (memory_) {
    *memory_ = bytes;
    return;
  }
  Parsed().Forget(fileName_);
  WriteFileAtomic(fileName_, bytes);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view def) const {
  if (auto v = FindValue(*Text(), section, ident)) return std::move(*v);
  return std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
  int n;
  if (auto v = FindValue(*Text(), section, ident); v && ParseIniInteger(*v, n)) return n;
  return def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  bool b;
  if (auto v = FindValue(*Text(), section, ident); v && ParseIniBool(*v, b)) return b;
  return def;
}

bool TIniFile::SectionExists(std::string_view section) const { return Text()->First(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
  return Text()->FindKey(section, ident).has_value();
}

std::vector<std::string> TIniFile::ReadSections() const {
  const std::shared_ptr<const TIniText> parsed = Text();
  const TIniText& text = *parsed;
  std::vector<std::string> out;
  for (const auto& s : text.Sections()) {
    if (s.Name.empty()) continue;
    bool seen = false;
    for (const auto& name : out) seen = seen || EqualsNoCase(name, s.Name);
    if (!seen) out.push_back(s.Name);
  }
  return out;
}

std::vector<std::string> TIniFile::ReadSectionKeys(std::string_view section) const {
  const std::shared_ptr<const TIniText> parsed = Text();
  const TIniText& text = *parsed;
  std::vector<std::string> out;
  if (const TSectionSpan* s = text.First(section))
    for (auto& e : text.Entries(*s))
      if (e.HasEquals) out.push_back(std::move(e.Key));
  return out;
}

std::vector<std::string> TIniFile::ReadSectionValueList(std::string_view section) const {
  const std::shared_ptr<const TIniText> parsed = Text();
  const TIniText& text = *parsed;
  std::vector<std::string> out;
  if (const TSectionSpan* s = text.First(section))
    for (const auto& e : text.Entries(*s))
      out.push_back(e.HasEquals ? Unquote(Trim(e.Value)) : std::string());
  return out;
}

std::vector<TIniEntry> TIniFile::ReadSectionEntries(std::string_view section) const {
  const std::shared_ptr<const TIniText> parsed = Text();
  const TIniText& text = *parsed;
  std::vector<TIniEntry> out;
  if (const TSectionSpan* s = text.First(section))
    for (auto& e : text.Entries(*s)) out.push_back({std::move(e.Key), std::move(e.Value)});
  return out;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  const std::string sectionName = CheckedSection(section);
  const std::string key = CheckedKey(ident);
  const std::string header = std::string("[") + Utf8ToGbk(sectionName) + "]";
  const std::string encoded = Utf8ToGbk(EncodedValue(value));
  const std::string line = Utf8ToGbk(key) + "=" + encoded;

  const TIniText text(ReadBytesForEdit());
  const std::string& bytes = text.Bytes();
  const auto& lines = text.Lines();
  const std::string lineBreak(text.LineBreak());
  std::string out;

  if (const TSectionSpan* s = text.First(sectionName)) {
    const auto entries = text.Entries(*s);
    for (const auto& e : entries) {
      if (!e.HasEquals || !EqualsNoCase(e.Key, key)) continue;
      // In place, after the "=" and the blanks that follow it: the key as spelled there,
      // its indent and the line's own break stay as they are. "=" is never a GBK trail
      // byte, so the first raw "=" is the first "=" of the text.
      const TRawLine& at = lines[e.Line];
      size_t from = bytes.find('=', at.Begin) + 1;
      while (from < at.End && IsBlank(bytes[from])) ++from;
      out = bytes.substr(0, from) + encoded + bytes.substr(at.End);
      Store(out);
      return;
    }
    // After the last key line, so comments and blanks that lead into the next section stay there.
    const TRawLine& after = lines[entries.empty() ? s->Header : entries.back().Line];
    const std::string insert = after.Next == after.End ? lineBreak + line : line + lineBreak;
    out = bytes.substr(0, after.Next) + insert + bytes.substr(after.Next);
  } else {
    out = bytes;
    if (!lines.empty()) {
      if (lines.back().Next == lines.back().End) out += lineBreak;
      if (lines.back().Kind != TLineKind::Blank) out += lineBreak;
    }
    out += header + lineBreak + line + lineBreak;
  }
  Store(out);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  const TIniText text(ReadBytesForEdit());
  ident = Trim(ident);
  std::vector<std::pair<size_t, size_t>> ranges;
  // Every copy, also in repeated sections, so none of them comes to light afterwards.
  for (const TSectionSpan* s : text.All(section))
    for (const auto& e : text.Entries(*s))
      if (e.HasEquals && EqualsNoCase(e.Key, ident))
        ranges.emplace_back(text.Lines()[e.Line].Begin, text.Lines()[e.Line].Next);
  if (!ranges.empty()) Store(WithoutRanges(text.Bytes(), ranges));
}

void TIniFile::EraseSection(std::string_view section) {
  const TIniText text(ReadBytesForEdit());
  const auto& lines = text.Lines();
  std::vector<std::pair<size_t, size_t>> ranges;
  // Every section of that name: a repeated one hidden behind the first must not come to light.
  for (const TSectionSpan* s : text.All(section))
    ranges.emplace_back(lines[s->Header].Begin, lines[s->End - 1].Next);
  if (!ranges.empty()) Store(WithoutRanges(text.Bytes(), ranges));
}

void EditIniAtomically(const std::string& fileName, const std::function<void(TIniFile&)>& edit) {
  // From the read to the write, so that another program's save in between is not lost.
  const TFileEditLock lock(fileName);
  std::string bytes = LoadForWrite(fileName).Bytes();
  TIniFile inMemory(fileName, bytes);
  edit(inMemory);
  WriteFileAtomic(fileName, bytes);
}

}  // namespace vantrel
