#include "controls/biff8_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "common/text.h"
#include "common/utf8.h"
#include "controls/compound_file.h"

namespace vantrel {
namespace {

// Record identifiers.
constexpr std::uint16_t rtBof = 0x0809;
constexpr std::uint16_t rtEof = 0x000A;
constexpr std::uint16_t rtInterfaceHdr = 0x00E1;
constexpr std::uint16_t rtMms = 0x00C1;
constexpr std::uint16_t rtInterfaceEnd = 0x00E2;
constexpr std::uint16_t rtWriteAccess = 0x005C;
constexpr std::uint16_t rtCodePage = 0x0042;
constexpr std::uint16_t rtDsf = 0x0161;
constexpr std::uint16_t rtTabId = 0x013D;
constexpr std::uint16_t rtFnGroupCount = 0x009C;
constexpr std::uint16_t rtWindowProtect = 0x0019;
constexpr std::uint16_t rtProtect = 0x0012;
constexpr std::uint16_t rtPassword = 0x0013;
constexpr std::uint16_t rtProt4Rev = 0x01AF;
constexpr std::uint16_t rtProt4RevPass = 0x01BC;
constexpr std::uint16_t rtBackup = 0x0040;
constexpr std::uint16_t rtHideObj = 0x008D;
constexpr std::uint16_t rtWindow1 = 0x003D;
constexpr std::uint16_t rtDateMode = 0x0022;
constexpr std::uint16_t rtPrecision = 0x000E;
constexpr std::uint16_t rtRefreshAll = 0x01B7;
constexpr std::uint16_t rtBookBool = 0x00DA;
constexpr std::uint16_t rtFont = 0x0031;
constexpr std::uint16_t rtFormat = 0x041E;
constexpr std::uint16_t rtXf = 0x00E0;
constexpr std::uint16_t rtStyle = 0x0293;
constexpr std::uint16_t rtUsesElfs = 0x0160;
constexpr std::uint16_t rtBoundSheet = 0x0085;
constexpr std::uint16_t rtCountry = 0x008C;
constexpr std::uint16_t rtSst = 0x00FC;
constexpr std::uint16_t rtContinue = 0x003C;
constexpr std::uint16_t rtExtSst = 0x00FF;
constexpr std::uint16_t rtDefColWidth = 0x0055;
constexpr std::uint16_t rtColInfo = 0x007D;
constexpr std::uint16_t rtDimensions = 0x0200;
constexpr std::uint16_t rtLabelSst = 0x00FD;
constexpr std::uint16_t rtNumber = 0x0203;
constexpr std::uint16_t rtWindow2 = 0x023E;

// The largest record body; more goes into CONTINUE records.
constexpr std::size_t MaxRecordData = 8224;
constexpr std::size_t MaxCellChars = 32767;
constexpr std::uint16_t FirstUserFormat = 164;
// Style records occupy XF positions 0 to 14, so 15 is the first cell XF. The XFs made for the
// columns start right after it, at 16.
constexpr std::uint16_t DefaultCellXf = 15;

// Builds one record body as a chain of fields in file order. Integers go low byte first:
// U16(0x1234) appends 34 12.
class TBytes {
 public:
  TBytes& U8(unsigned v) {
    s_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  TBytes& U16(unsigned v) { return U8(v).U8(v >> 8); }
  TBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  TBytes& F64(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 32));
  }
  TBytes& Raw(std::string_view b) {
    s_.append(b);
    return *this;
  }
  const std::string& Str() const { return s_; }
  std::size_t Size() const { return s_.size(); }

 private:
  std::string s_;
};

// Gives UTF-16 units, the measure in which the length limits here count. Invalid UTF-8 bytes
// arrive from Decode as U+FFFD. A code point above U+FFFF becomes two units: U+1F600 less 0x10000
// is 0xF600, whose top ten bits give D83D and low ten DE00.
std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (char32_t c : utf8::Decode(utf8)) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

bool Compressible(const std::u16string& s) {
  for (char16_t c : s)
    if (c > 0xFF) return false;
  return true;
}

// Characters of a string: one byte each when all are Latin-1 (the "compressed" form),
// else UTF-16LE.
void PutChars(TBytes& out, const std::u16string& s, std::size_t from, std::size_t count, bool wide) {
  for (std::size_t i = from; i < from + count; ++i) wide ? out.U16(s[i]) : out.U8(s[i]);
}

// A string with an 8-bit (FONT, BOUNDSHEET) or 16-bit (FORMAT) character count.
void PutUnicode(TBytes& out, std::string_view utf8, bool longCount) {
  const std::u16string s = ToUtf16(utf8);
  const bool wide = !Compressible(s);
  longCount ? out.U16(static_cast<unsigned>(s.size())) : out.U8(static_cast<unsigned>(s.size()));
  out.U8(wide ? 1 : 0);
  PutChars(out, s, 0, s.size(), wide);
}

// A growing sequence of records: two bytes of id, two of body length, then the body. Record does
// not split a long body, so PutSst, whose data grows with the table, makes its own CONTINUE
// records.
class TStream {
 public:
  void Record(std::uint16_t id, const TBytes& body) { Record(id, body.Str()); }
  void Record(std::uint16_t id, std::string_view body) {
    Put16(id);
    Put16(static_cast<unsigned>(body.size()));
    data_.append(body);
  }
  std::size_t Size() const { return data_.size(); }
  std::string& Data() { return data_; }

 private:
  void Put16(unsigned v) {
    data_.push_back(static_cast<char>(v & 0xFF));
    data_.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  std::string data_;
};

void PutBof(TStream& s, unsigned type) {
  // BIFF8, the sheet type, build and year of the writing application, history flags,
  // lowest version that may read the file.
  s.Record(rtBof, TBytes().U16(0x0600).U16(type).U16(0x0DBB).U16(0x07CC).U32(0x00000041).U32(0x00000006));
}

void PutFont(TStream& s, bool bold) {
  TBytes b;
  b.U16(180)        // 9 points, in twentieths
      .U16(0)       // no italic, strike-out
      .U16(0x7FFF)  // automatic colour
      .U16(bold ? 700 : 400)
      .U16(0)   // no super- or subscript
      .U8(0)    // no underline
      .U8(0)    // family: none
      .U8(134)  // GB2312 character set
      .U8(0);
  PutUnicode(b, "宋体", false);
  s.Record(rtFont, b);
}

// A style XF (the 15 built-in ones) or a cell XF.
void PutXf(TStream& s, unsigned font, unsigned format, bool style, unsigned horizontal,
           unsigned usedAttributes) {
  TBytes b;
  b.U16(font).U16(format);
  b.U16(style ? 0xFFF5 : 0x0001);  // locked; a style's parent is 0xFFF, a cell's the Normal style
  b.U8(horizontal | 0x20);         // vertical alignment: bottom
  b.U8(0);                         // no rotation
  b.U8(0);                         // no indent, no shrink
  b.U8(usedAttributes);
  b.U32(0).U32(0);  // no borders
  b.U16(0x20C0);    // pattern colours: automatic foreground and background
  s.Record(rtXf, b);
}

unsigned HorizontalOf(TAlignment a) {
  switch (a) {
    case TAlignment::LeftJustify:
      return 1;
    case TAlignment::Center:
      return 2;
    case TAlignment::RightJustify:
      return 3;
  }
  return 0;
}

// Built-in number formats need no FORMAT record.
int BuiltInFormat(std::string_view f) {
  // The comparison is by exact text: a format not listed here returns -1 and gets a FORMAT record
  // of its own, even if Excel has it built in.
  if (f.empty() || f == "General") return 0;
  if (f == "0") return 1;
  if (f == "0.00") return 2;
  if (f == "#,##0") return 3;
  if (f == "#,##0.00") return 4;
  return -1;
}

// The cell texts of the shared string table, each once, in order of first use. A text is
// kept as the view it came as (the table's cells outlive the build); a text longer than a
// cell holds is kept cut to what the cell stores, so that texts that agree there share.
class TSharedStrings {
 public:
  std::uint32_t IndexOf(std::string_view text) {
    if (text.size() > MaxCellChars) text = Long(text);
    const std::size_t hash = std::hash<std::string_view>{}(text);
    if ((strings_.size() + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = slots_[at];
      if (slot == 0) {
        strings_.push_back(text);
        hashes_.push_back(hash);
        slots_[at] = static_cast<std::uint32_t>(strings_.size());
        return LastIndex();
      }
      if (hashes_[slot - 1] == hash && strings_[slot - 1] == text) return slot - 1;
    }
  }
  const std::vector<std::string_view>& Strings() const { return strings_; }

 private:
  std::uint32_t LastIndex() const { return static_cast<std::uint32_t>(strings_.size() - 1); }
  void Grow() {
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < strings_.size(); ++i) {
      std::size_t at = hashes_[i] & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = static_cast<std::uint32_t>(i + 1);
    }
    slots_ = std::move(slots);
  }
  // The first MaxCellChars UTF-16 units of the text, never half a surrogate pair.
  std::string_view Long(std::string_view text) {
    std::size_t units = 0, at = 0;
    while (at < text.size()) {
      const utf8::TCodePoint cp = utf8::Next(text, at);
      const std::size_t n = cp.Value >= 0x10000 ? 2 : 1;
      if (units + n > MaxCellChars) break;
      units += n;
      at += cp.Length;
    }
    if (at == text.size()) return text;
    return cut_.emplace_back(text.substr(0, at));
  }

  std::vector<std::string_view> strings_;
  std::vector<std::size_t> hashes_;
  std::vector<std::uint32_t> slots_;  // 1 + index into strings_; 0 for a free slot
  std::deque<std::string> cut_;       // the long texts cut short, which the views refer to
};

void Put16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A text's UTF-16 units into `units` (cleared first); whether all are Latin-1.
bool ToUnits(std::string_view utf8, std::u16string& units) {
  units.clear();
  bool compressible = true;
  for (std::size_t at = 0; at < utf8.size();) {
    const utf8::TCodePoint cp = utf8::Next(utf8, at);
    at += cp.Length;
    char32_t c = cp.Value;
    if (c >= 0x10000) {
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      compressible = false;
    } else {
      units.push_back(static_cast<char16_t>(c));
      compressible = compressible && c <= 0xFF;
    }
  }
  return compressible;
}

// The shared string table with its CONTINUE records and the EXTSST index of its buckets,
// written straight into the stream: each record's size is filled in when it is closed.
void PutSst(TStream& stream, const std::vector<std::string_view>& strings, std::uint32_t references) {
  std::string& out = stream.Data();
  const std::size_t perBucket = std::max<std::size_t>(8, (strings.size() + 127) / 128);
  struct TBucket {
    std::uint32_t StreamPos;
    std::uint16_t RecordPos;
  };
  std::vector<TBucket> buckets;
  std::size_t record = 0;  // where the open record's header starts
  const auto open = [&](std::uint16_t id) {
    record = out.size();
    Put16(out, id);
    Put16(out, 0);
  };
  const auto close = [&] {
    const std::size_t size = out.size() - record - 4;
    out[record + 2] = static_cast<char>(size & 0xFF);
    out[record + 3] = static_cast<char>(size >> 8);
  };
  const auto used = [&] { return out.size() - record - 4; };
  const auto flush = [&](bool continuedString, bool wide) {
    close();
    open(rtContinue);
    if (continuedString) out.push_back(static_cast<char>(wide ? 1 : 0));  // a continuation says its own form
  };
  open(rtSst);
  Put32(out, references);
  Put32(out, static_cast<std::uint32_t>(strings.size()));
  std::u16string units;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const std::string_view text = strings[i];
    const bool ascii = IsAscii(text);
    const bool wide = !ascii && !ToUnits(text, units);
    const std::size_t length = ascii ? text.size() : units.size();
    const std::size_t charSize = wide ? 2 : 1;
    // The count and flags never split from the first character.
    if (used() + 3 + (length == 0 ? 0 : charSize) > MaxRecordData) flush(false, wide);
    if (i % perBucket == 0)
      buckets.push_back(
          {static_cast<std::uint32_t>(out.size()), static_cast<std::uint16_t>(out.size() - record)});
    Put16(out, static_cast<unsigned>(length));
    out.push_back(static_cast<char>(wide ? 1 : 0));
    std::size_t done = 0;
    while (done < length) {
      const std::size_t room = (MaxRecordData - used()) / charSize;
      if (room == 0) {
        flush(true, wide);
        continue;
      }
      const std::size_t n = std::min(room, length - done);
      if (ascii) {
        out.append(text.substr(done, n));
      } else {
        const std::size_t at = out.size();
        out.resize(at + n * charSize);
        char* p = out.data() + at;
        for (std::size_t k = done; k < done + n; ++k) {
          *p++ = static_cast<char>(units[k] & 0xFF);
          if (wide) *p++ = static_cast<char>(units[k] >> 8);
        }
      }
      done += n;
    }
  }
  close();

  TBytes ext;
  ext.U16(static_cast<unsigned>(perBucket));
  for (const TBucket& b : buckets) ext.U32(b.StreamPos).U16(b.RecordPos).U16(0);
  stream.Record(rtExtSst, ext);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseExactDecimal(std::string_view text, double& value) {
  // The text without its separators; on the stack unless it is long.
  char local[64];
  std::string heap;
  char* const plainStart = text.size() <= sizeof local ? local : (heap.resize(text.size()), heap.data());
  struct {
    char* End;
    void push_back(char c) { *End++ = c; }
  } plain{plainStart};
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') plain.push_back(text[i++]);
  // Integer part, with thousands separators only in groups of three.
  const std::size_t intStart = i;
  int digits = 0, groupDigits = 0;
  bool grouped = false;
  while (i < text.size() && (IsDigit(text[i]) || text[i] == ',')) {
    if (text[i] == ',') {
      if (digits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3)) return false;
      grouped = true;
      groupDigits = 0;
    } else {
      plain.push_back(text[i]);
      ++digits;
      ++groupDigits;
    }
    ++i;
  }
  if (digits == 0 || (grouped && groupDigits != 3)) return false;
  if (text[intStart] == '0' && digits > 1) return false;  // a leading zero: a code, not a number
  if (i < text.size() && text[i] == '.') {
    plain.push_back(text[i++]);
    const std::size_t fracStart = i;
    while (i < text.size() && IsDigit(text[i])) plain.push_back(text[i++]);
    if (i == fracStart) return false;
  }
  if (i != text.size()) return false;
  int significant = 0;
  bool leading = true;
  for (const char* p = plainStart; p != plain.End; ++p) {
    const char c = *p;
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++significant;
  }
  if (significant > 15) return false;
  const auto r = std::from_chars(plainStart, plain.End, value);
  return r.ec == std::errc() && r.ptr == plain.End;
}

std::string BuildBiff8Workbook(const std::vector<TXlsColumn>& columns,
                               const std::vector<std::vector<std::string>>& rows,
                               std::string_view sheetName) {
  if (rows.size() + 1 > XlsMaxRows)
    throw std::length_error("Excel 97-2003 工作表最多 65536 行（含标题行），当前数据有 " +
                            std::to_string(rows.size()) + " 行，无法导出");
  if (columns.size() > XlsMaxColumns)
    throw std::length_error("Excel 97-2003 工作表最多 256 列，当前数据有 " + std::to_string(columns.size()) +
                            " 列");
  const std::size_t columnCount = columns.size();

  // Number formats and cell XFs. Fonts: 0-3 the normal font, 5 the bold one (a FONT
  // index of 4 never exists in BIFF).
  std::map<std::string, std::uint16_t> userFormats;
  std::vector<std::string> userFormatOrder;
  using TXfKey = std::tuple<unsigned, unsigned, unsigned>;  // font, format, horizontal
  std::map<TXfKey, std::uint16_t> xfIndex;
  std::vector<TXfKey> xfOrder;
  auto xfOf = [&](unsigned font, unsigned format, unsigned horizontal) {
    const TXfKey key{font, format, horizontal};
    auto it = xfIndex.find(key);
    if (it != xfIndex.end()) return it->second;
    const auto index = static_cast<std::uint16_t>(DefaultCellXf + 1 + xfOrder.size());
    xfIndex.emplace(key, index);
    xfOrder.push_back(key);
    return index;
  };
  const std::uint16_t titleXf = xfOf(5, 0, 2);
  std::vector<std::uint16_t> textXf(columnCount), numberXf(columnCount);
  for (std::size_t c = 0; c < columnCount; ++c) {
    const TXlsColumn& col = columns[c];
    const unsigned horizontal = HorizontalOf(col.Alignment);
    textXf[c] = xfOf(0, 0, horizontal);
    unsigned format = 0;
    if (col.Numeric) {
      const int builtIn = BuiltInFormat(col.NumberFormat);
      if (builtIn >= 0) {
        format = static_cast<unsigned>(builtIn);
      } else {
        auto it = userFormats.find(col.NumberFormat);
        if (it == userFormats.end()) {
          it = userFormats.emplace(col.NumberFormat, FirstUserFormat + userFormatOrder.size()).first;
          userFormatOrder.push_back(col.NumberFormat);
        }
        format = it->second;
      }
    }
    numberXf[c] = xfOf(0, format, horizontal);
  }

  // What each cell holds, titles first, row by row: its shared string, a number or nothing.
  // The cells' records are written from this after the shared string table, which has
  // to come first in the stream and is only known once every cell has been seen.
  constexpr std::uint32_t kNoCell = 0xFFFFFFFF, kNumberCell = 0xFFFFFFFE;
  TSharedStrings strings;
  std::uint32_t references = 0;
  std::vector<std::uint32_t> cellRefs;
  cellRefs.reserve((rows.size() + 1) * columnCount);
  std::vector<double> numbers;
  const auto label = [&](std::string_view text) {
    cellRefs.push_back(strings.IndexOf(text));
    ++references;
  };
  for (std::size_t c = 0; c < columnCount; ++c) {
    if (columns[c].Title.empty()) {
      cellRefs.push_back(kNoCell);
    } else {
      label(columns[c].Title);
    }
  }
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t c = 0; c < columnCount; ++c) {
      if (c >= row.size() || row[c].empty()) {
        cellRefs.push_back(kNoCell);
        continue;
      }
      double number = 0;
      if (columns[c].Numeric && ParseExactDecimal(row[c], number)) {
        cellRefs.push_back(kNumberCell);
        numbers.push_back(number);
      } else {
        label(row[c]);
      }
    }
  }

  // Workbook globals.
  TStream s;
  s.Data().reserve(cellRefs.size() * 28);  // the cells' records and about as much of shared strings
  PutBof(s, 0x0005);
  s.Record(rtInterfaceHdr, TBytes().U16(1200));
  s.Record(rtMms, TBytes().U16(0));
  s.Record(rtInterfaceEnd, "");
  {
    TBytes b;
    PutUnicode(b, "Vantrel", true);
    b.Raw(std::string(112 - b.Size(), ' '));  // the user name, padded with blanks
    s.Record(rtWriteAccess, b);
  }
  s.Record(rtCodePage, TBytes().U16(1200));  // strings are Unicode
  s.Record(rtDsf, TBytes().U16(0));
  s.Record(rtTabId, TBytes().U16(1));
  s.Record(rtFnGroupCount, TBytes().U16(14));
  s.Record(rtWindowProtect, TBytes().U16(0));
  s.Record(rtProtect, TBytes().U16(0));
  s.Record(rtPassword, TBytes().U16(0));
  s.Record(rtProt4Rev, TBytes().U16(0));
  s.Record(rtProt4RevPass, TBytes().U16(0));
  s.Record(rtBackup, TBytes().U16(0));
  s.Record(rtHideObj, TBytes().U16(0));
  // Window position and size in twips, scroll bars and sheet tabs shown, first sheet
  // active and selected, tab area ratio 600/1000.
  s.Record(
      rtWindow1,
      TBytes().U16(0x0168).U16(0x001E).U16(0x3A5C).U16(0x22C8).U16(0x0038).U16(0).U16(0).U16(1).U16(600));
  s.Record(rtDateMode, TBytes().U16(0));
  s.Record(rtPrecision, TBytes().U16(1));
  s.Record(rtRefreshAll, TBytes().U16(0));
  s.Record(rtBookBool, TBytes().U16(0));
  for (int i = 0; i < 4; ++i) PutFont(s, false);
  PutFont(s, true);
  for (std::size_t i = 0; i < userFormatOrder.size(); ++i) {
    TBytes b;
    b.U16(static_cast<unsigned>(FirstUserFormat + i));
    PutUnicode(b, userFormatOrder[i], true);
    s.Record(rtFormat, b);
  }
  // The 15 style XFs Excel expects (Normal, then the outline levels), the default cell
  // XF, then ours.
  PutXf(s, 0, 0, true, 0, 0x00);
  for (int i = 1; i < 15; ++i) PutXf(s, i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0, 0xF4);
  PutXf(s, 0, 0, false, 0, 0x00);
  for (const auto& [font, format, horizontal] : xfOrder) PutXf(s, font, format, false, horizontal, 0x1C);
  s.Record(rtStyle, TBytes().U16(0x8000).U8(0).U8(0xFF));  // built-in "Normal" on XF 0
  s.Record(rtUsesElfs, TBytes().U16(0));
  const std::size_t sheetOffsetAt = s.Size() + 4;
  {
    TBytes b;
    b.U32(0).U16(0);  // stream position of the sheet's BOF, patched below; visible worksheet
    PutUnicode(b, sheetName.substr(0, 31), false);
    s.Record(rtBoundSheet, b);
  }
  s.Record(rtCountry, TBytes().U16(86).U16(86));
  PutSst(s, strings.Strings(), references);
  s.Record(rtEof, "");

  // The worksheet.
  const auto sheetOffset = static_cast<std::uint32_t>(s.Size());
  std::string& raw = s.Data();
  for (int i = 0; i < 4; ++i) raw[sheetOffsetAt + i] = static_cast<char>((sheetOffset >> (8 * i)) & 0xFF);
  PutBof(s, 0x0010);
  s.Record(rtDefColWidth, TBytes().U16(10));
  for (std::size_t c = 0; c < columnCount; ++c) {
    if (columns[c].WidthPixels <= 0) continue;
    // Widths in 1/256 of the width of a digit, about 7 pixels in the default font, plus
    // the cell margins.
    const unsigned width =
        std::min<unsigned>(255 * 256, static_cast<unsigned>(columns[c].WidthPixels) * 256 / 7);
    s.Record(rtColInfo, TBytes()
                            .U16(static_cast<unsigned>(c))
                            .U16(static_cast<unsigned>(c))
                            .U16(width)
                            .U16(DefaultCellXf)
                            .U16(0)
                            .U16(0));
  }
  const std::size_t usedRows = columnCount ? rows.size() + 1 : 0;
  s.Record(rtDimensions, TBytes()
                             .U32(0)
                             .U32(static_cast<std::uint32_t>(usedRows))
                             .U16(0)
                             .U16(static_cast<unsigned>(columnCount))
                             .U16(0));
  // A cell's record: header, row, column, XF, then `tail` (little-endian, 4 or 8 bytes).
  const auto cell = [&raw](std::uint16_t id, std::size_t row, std::size_t col, std::uint16_t xf,
                           std::uint64_t tail, unsigned tailSize) {
    char record[18];
    const std::uint16_t head[] = {id, static_cast<std::uint16_t>(6 + tailSize),
                                  static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(col), xf};
    for (std::size_t i = 0; i < 5; ++i) {
      record[2 * i] = static_cast<char>(head[i] & 0xFF);
      record[2 * i + 1] = static_cast<char>(head[i] >> 8);
    }
    for (unsigned i = 0; i < tailSize; ++i) record[10 + i] = static_cast<char>((tail >> (8 * i)) & 0xFF);
    raw.append(record, 10 + tailSize);
  };
  std::size_t nextNumber = 0;
  for (std::size_t at = 0; at < cellRefs.size(); ++at) {
    const std::uint32_t ref = cellRefs[at];
    if (ref == kNoCell) continue;
    const std::size_t row = at / columnCount, col = at % columnCount;
    if (ref == kNumberCell) {
      std::uint64_t bits;
      std::memcpy(&bits, &numbers[nextNumber++], sizeof bits);
      cell(rtNumber, row, col, numberXf[col], bits, 8);
    } else {
      cell(rtLabelSst, row, col, row == 0 ? titleXf : textXf[col], ref, 4);
    }
  }
  // Grid lines, headers, zeros, default grid colour, outline symbols; selected and active.
  s.Record(rtWindow2, TBytes().U16(0x06B6).U16(0).U16(0).U16(0x40).U16(0).U16(0).U16(0).U32(0));
  s.Record(rtEof, "");
  return std::move(s.Data());
}

// Excel looks for BIFF8 data under the stream name "Workbook". The std::length_error for too many
// rows or columns passes through to the caller.
std::string BuildXlsFile(const std::vector<TXlsColumn>& columns,
                         const std::vector<std::vector<std::string>>& rows, std::string_view sheetName) {
  return BuildCompoundFile("Workbook", BuildBiff8Workbook(columns, rows, sheetName));
}

}  // namespace vantrel
