#include "common/record_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "common/data_source.h"
#include "common/key_sort.h"
#include "common/short_copy.h"
#include "common/text.h"
#include "common/utf8.h"

namespace vantrel {

namespace {

// --- Packed rows: [offset width w, and kGapped][end offset of each field, w bytes][texts] ---
// A row written field by field has its texts back to back. A row laid out by a bulk
// writer (kGapped) has one byte behind each field's text that is not part of it, so that
// fields which arrive one separator apart in a buffer go in with one copy: there a field
// ends one byte before its end offset, and the next begins at that offset.

constexpr unsigned kGapped = 0x80;

unsigned ReadOffset(const char* row, unsigned width, int i) {
  // The 1 skips the width byte. Because of it, wider offsets can lie at unaligned addresses, so
  // they are copied out with memcpy and not read through a cast pointer.
  const char* p = row + 1 + static_cast<std::size_t>(i) * width;
  switch (width) {
    case 1:
      return static_cast<unsigned char>(p[0]);
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

std::string_view PackedField(const char* row, int fieldCount, int i) {
  const auto kind = static_cast<unsigned>(static_cast<unsigned char>(row[0]));
  const unsigned width = kind & ~kGapped;
  const char* data = row + 1 + static_cast<std::size_t>(fieldCount) * width;
  const unsigned begin = i == 0 ? 0 : ReadOffset(row, width, i - 1);
  const unsigned end = ReadOffset(row, width, i) - (kind >> 7);
  return {data + begin, end - begin};
}

std::size_t PackedSize(const char* row, int fieldCount) {
  const auto width = static_cast<unsigned>(static_cast<unsigned char>(row[0])) & ~kGapped;
  return 1 + static_cast<std::size_t>(fieldCount) * width + ReadOffset(row, width, fieldCount - 1);
}

// Bytes a packed row of these values needs, and its offset width.
struct PackedLayout {
  std::size_t Size = 0;
  unsigned Width = 1;
};

// `stored`: the bytes of the fields' texts (with the byte behind each in a gapped row).
PackedLayout LayoutFor(std::size_t fieldCount, std::size_t stored) {
  if (stored > std::numeric_limits<std::uint32_t>::max()) throw TRecordSetError("记录太大,无法保存");
  const unsigned width = stored <= 0xFF ? 1 : stored <= 0xFFFF ? 2 : 4;
  return {1 + fieldCount * width + stored, width};
}

PackedLayout LayoutOf(std::span<const std::string_view> values) {
  std::size_t total = 0;
  for (const std::string_view v : values) total += v.size();
  return LayoutFor(values.size(), total);
}

template <unsigned Width>
inline void StoreOffset(char* row, std::size_t i, std::size_t end) {
  if constexpr (Width == 1) {
    row[1 + i] = static_cast<char>(end);
  } else if constexpr (Width == 2) {
    const auto v = static_cast<std::uint16_t>(end);
    std::memcpy(row + 1 + i * 2, &v, 2);
  } else {
    const auto v = static_cast<std::uint32_t>(end);
    std::memcpy(row + 1 + i * 4, &v, 4);
  }
}

// `fields` end offsets, the fields past the given values empty.
template <unsigned Width>
void PackRowAs(char* row, std::span<const std::string_view> values, std::size_t fields) {
  row[0] = static_cast<char>(Width);
  char* const data = row + 1 + fields * Width;
  std::size_t end = 0;  // stored bytes so far
  for (std::size_t i = 0; i < fields; ++i) {
    if (i < values.size()) {
      const std::string_view value = values[i];  // read once: the stores of chars may alias it
      CopyShort(data + end, value.data(), value.size());
      end += value.size();
    }
    StoreOffset<Width>(row, i, end);
  }
}

void PackRowInto(char* row, unsigned width, std::span<const std::string_view> values, std::size_t fields) {
  if (width == 1)
    PackRowAs<1>(row, values, fields);
  else if (width == 2)
    PackRowAs<2>(row, values, fields);
  else
    PackRowAs<4>(row, values, fields);
}

// Blocks of the row arena: small for small sets, capped so that the unused end of the last
// block stays a small part of a large one.
constexpr std::size_t kFirstBlock = 1024;
constexpr std::size_t kMaxBlock = 256 * 1024;
// Garbage is repacked once it outweighs the live rows and this many bytes.
constexpr std::size_t kCompactFloor = 64 * 1024;

// --- Values ---

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// from_chars takes no leading plus, so one is removed first. It also stops quietly at the first
// character it cannot use, which is why the end position is checked: "12x" gives nothing instead
// of 12. A number outside 64 bits gives nothing too.
std::optional<std::int64_t> ParseInt64(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseDouble(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also accepts spellings such as "inf" and "nan"; isfinite keeps them out of the
  // stored values.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FormatDouble(double v) {
  if (!std::isfinite(v)) throw TRecordSetError("无效的数值");
  if (v == 0) v = 0;  // no "-0"
  // Fixed notation writes out every place, and the largest double alone has 309 digits before the
  // point. Without a precision argument to_chars picks the shortest digits that read back to the
  // same value, so 0.1 stays "0.1".
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) throw TRecordSetError("无效的数值");
  return std::string(buf, end);
}

// "yyyy-mm-dd" or "yyyymmdd" -> "yyyy-mm-dd"; nothing for anything else or an impossible day.
std::optional<std::string> NormaliseDate(std::string_view text) {
  text = Trim(text);
  std::string digits;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
  } else if (text.size() == 8) {
    digits = std::string(text);
  } else {
    return std::nullopt;
  }
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // The text is known to be eight ASCII digits here, so stoi has nothing to throw on.
  const int year = std::stoi(digits.substr(0, 4));
  const int month = std::stoi(digits.substr(4, 2));
  const int day = std::stoi(digits.substr(6, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return std::nullopt;
  // Century years are leap years only when divisible by 400: 2000-02-29 is accepted, 1900-02-29 is
  // not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

// Plain decimal notation ([+-]digits[.digits]), compared exactly, so that long account
// numbers never collapse into the same floating-point value.
struct Decimal {
  bool Negative = false;
  std::string_view Int;   // no leading zeros
  std::string_view Frac;  // no trailing zeros
};

// The views in the result point into text, which must outlive them. Stripping zeros gives equal
// numbers one form: "007.50" and "7.5" both become "7" and "5". There is no exponent form, so
// "1e3" gives nothing and ValueMatches goes on to its other comparisons.
std::optional<Decimal> ParseDecimal(std::string_view text) {
  text = Trim(text);
  Decimal d;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    d.Negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t dot = text.find('.');
  std::string_view intPart = text.substr(0, dot);
  std::string_view fracPart = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (intPart.empty() && fracPart.empty()) return std::nullopt;
  for (char c : intPart)
    if (c < '0' || c > '9') return std::nullopt;
  for (char c : fracPart)
    if (c < '0' || c > '9') return std::nullopt;
  while (!intPart.empty() && intPart.front() == '0') intPart.remove_prefix(1);
  while (!fracPart.empty() && fracPart.back() == '0') fracPart.remove_suffix(1);
  d.Int = intPart;
  d.Frac = fracPart;
  // "-0.00" loses its sign here; otherwise CompareDecimal, which looks at the signs first, would
  // put it below "0".
  if (d.Int.empty() && d.Frac.empty()) d.Negative = false;
  return d;
}

int Sign(int c) { return (c > 0) - (c < 0); }

int CompareDecimal(const Decimal& a, const Decimal& b) {
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  int c = 0;
  // Without leading zeros the longer integer part is the larger number, and parts of equal length
  // order as text. Fractions always order as text: "5" is above "45", as 0.5 is above 0.45. The
  // result is turned round when both numbers are negative.
  if (a.Int.size() != b.Int.size()) {
    c = a.Int.size() < b.Int.size() ? -1 : 1;
  } else {
    c = Sign(a.Int.compare(b.Int));
    if (c == 0) c = Sign(a.Frac.compare(b.Frac));
  }
  return a.Negative ? -c : c;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes compare as unsigned in both branches, so UTF-8 bytes beyond ASCII sort after all ASCII
// characters. Only A to Z are folded; other letters keep their case difference.
int CompareText(std::string_view a, std::string_view b, bool caseInsensitive) {
  if (!caseInsensitive) return Sign(a.compare(b));
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Values as stored: typed fields hold canonical text, empty for null, which sorts first.
int CompareStored(TFieldType type, std::string_view a, std::string_view b, bool caseInsensitive) {
  switch (type) {
    case TFieldType::Integer:
    case TFieldType::Float: {
      if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : a.empty() ? -1 : 1;
      if (type == TFieldType::Integer) {
        const std::int64_t x = ParseInt64(a).value_or(0), y = ParseInt64(b).value_or(0);
        return (x > y) - (x < y);
      }
      const double x = ParseDouble(a).value_or(0), y = ParseDouble(b).value_or(0);
      return (x > y) - (x < y);
    }
    case TFieldType::Date:  // "yyyy-mm-dd" orders as text
    default:
      return CompareText(a, b, caseInsensitive);
  }
}

// Sort keys that order exactly as CompareStored does: two values compare as their keys
// do, and equal keys are equal values, except for text keys that say the text goes on.
// Text is keyed 7 bytes at a time: chunk `depth` holds bytes 7 * depth to 7 * depth + 6
// (zero past the end) and, in its lowest byte, how many bytes are left from its start,
// 8 standing for "more than 7". A text that ends inside the chunk is thus below every
// text that goes on with the same bytes, and two keys that are equal and do not go on
// belong to equal texts.
constexpr std::size_t kChunkBytes = 7;
constexpr std::uint64_t kGoesOn = 8;

std::uint64_t TextSortKey(std::string_view v, std::size_t depth, bool caseInsensitive) {
  const std::size_t from = depth * kChunkBytes;
  const std::size_t left = v.size() > from ? v.size() - from : 0;
  std::uint64_t key = 0;
  const char* p = v.data() + from;
  const std::size_t take = std::min(left, kChunkBytes);
  for (std::size_t i = 0; i < kChunkBytes; ++i) {
    const char c = i < take ? (caseInsensitive ? FoldAscii(p[i]) : p[i]) : '\0';
    key = (key << 8) | static_cast<unsigned char>(c);
  }
  return (key << 8) | std::min<std::uint64_t>(left, kGoesOn);
}

// Typed values as one key each; nulls (empty) first, sharing key 0 with the smallest integer.
std::uint64_t TypedSortKey(TFieldType type, std::string_view v) {
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  if (v.empty()) return 0;
  if (type == TFieldType::Integer) return static_cast<std::uint64_t>(ParseInt64(v).value_or(0)) ^ kSignBit;
  if (type == TFieldType::Date) {  // "yyyy-mm-dd": its eight digits, in order
    std::uint64_t key = 0;
    for (char c : v)
      if (c != '-') key = (key << 8) | static_cast<unsigned char>(c);
    return key;
  }
  std::uint64_t bits;  // Float: IEEE bits turned so that they order as the numbers do
  const double d = ParseDouble(v).value_or(0);
  std::memcpy(&bits, &d, sizeof bits);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

bool IsTextKeyed(TFieldType type) {
  return type != TFieldType::Integer && type != TFieldType::Float && type != TFieldType::Date;
}

bool IsOperatorChar(char c) { return c == '=' || c == '<' || c == '>'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Empty pieces are dropped, so "a; b;;" gives a and b. The names are views into list and must not
// outlive it.
std::vector<std::string_view> SplitFieldList(std::string_view list) {
  std::vector<std::string_view> names;
  while (true) {
    const std::size_t semi = list.find(';');
    const std::string_view name = Trim(list.substr(0, semi));
    if (!name.empty()) names.push_back(name);
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return names;
}

int FindFieldIn(const std::vector<TFieldDef>& defs, std::string_view name) {
  for (std::size_t i = 0; i < defs.size(); ++i)
    if (EqualsNoCase(defs[i].Name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// ===================================================================== RowArena

namespace {

// Full-size blocks that record sets gave back, for the next to take: a large reply
// replaced by the next one then reuses memory the process already has, instead of
// handing it back to the system and faulting it in again page by page. Bounded, so an
// idle program keeps little.
// Every record set asks for it when constructed, so it outlives them all, static ones too.
class TBlockCache {
 public:
  static TBlockCache& Instance() {
    static TBlockCache cache;
    return cache;
  }
  TBlockCache() { blocks_.reserve(kMaxCached); }  // Give never allocates
  // Gives null when the cache is empty, and the caller then allocates. Blocks carry no size here,
  // so Give must receive only blocks of kMaxBlock bytes; RowArena checks this on both sides.
  std::unique_ptr<char[]> Take() {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return nullptr;
    std::unique_ptr<char[]> block = std::move(blocks_.back());
    blocks_.pop_back();
    return block;
  }
  void Give(std::unique_ptr<char[]> block) {
    std::lock_guard lock(mutex_);
    // Once the cache is full the block stays in the parameter and is freed with it.
    if (blocks_.size() < kMaxCached) blocks_.push_back(std::move(block));
  }

 private:
  // Works out to 16 MiB / 256 KiB = 64 blocks.
  static constexpr std::size_t kMaxCached = 16 * 1024 * 1024 / kMaxBlock;
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

}  // namespace

char* TRecordSet::RowArena::AllocateInNewBlock(std::size_t size) {
  // Blocks grow as 1024, 2048, 4096 and so on up to 262144 bytes. A row larger than the next step
  // gets a block of exactly its own size. The unused end of the previous block is given up, as
  // next_ and left_ describe only the newest one.
  const std::size_t block = std::max(size, nextBlock_ == 0 ? kFirstBlock : nextBlock_);
  nextBlock_ = std::min(std::max(nextBlock_ * 2, kFirstBlock * 2), kMaxBlock);
  std::unique_ptr<char[]> memory = block == kMaxBlock ? TBlockCache::Instance().Take() : nullptr;
  if (!memory) memory = std::make_unique_for_overwrite<char[]>(block);
  blocks_.push_back(Block{std::move(memory), block});
  next_ = blocks_.back().Data.get();
  left_ = block;
  capacity_ += block;
  char* p = next_;
  next_ += size;
  left_ -= size;
  return p;
}

// Gives up its own blocks first, then takes over those of other. The blocks themselves do not
// move, so row pointers into them stay valid under the new owner. The position in other is reset,
// or its next allocation would write into memory it no longer owns.
TRecordSet::RowArena& TRecordSet::RowArena::operator=(RowArena&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  blocks_ = std::move(other.blocks_);
  next_ = std::exchange(other.next_, nullptr);
  left_ = std::exchange(other.left_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  nextBlock_ = std::exchange(other.nextBlock_, 0);
  other.blocks_.clear();
  return *this;
}

// Ends the life of all rows in the arena, so pointers to them must be dropped together with it, as
// DropRows does.
void TRecordSet::RowArena::Clear() {
  for (Block& b : blocks_)
    if (b.Size == kMaxBlock) TBlockCache::Instance().Give(std::move(b.Data));
  blocks_.clear();
  blocks_.shrink_to_fit();
  next_ = nullptr;
  left_ = 0;
  capacity_ = 0;
  nextBlock_ = 0;
}

// ===================================================================== TField

const std::string& TField::FieldName() const { return set_->FieldDef(index_).Name; }
TFieldType TField::DataType() const { return set_->FieldDef(index_).DataType; }
int TField::Size() const { return set_->FieldDef(index_).Size; }
// Reads go through the set at each call, so they follow the current record and see the pending
// values during an edit or append.
std::string TField::AsString() const { return set_->GetText(index_); }
std::int64_t TField::AsInteger() const { return set_->GetInteger(index_); }
double TField::AsFloat() const { return set_->GetFloat(index_); }
bool TField::IsNull() const { return set_->IsNull(index_); }
void TField::SetAsString(std::string_view value) { set_->SetText(index_, value); }
void TField::SetAsInteger(std::int64_t value) { set_->SetInteger(index_, value); }
void TField::SetAsFloat(double value) { set_->SetFloat(index_, value); }
// Empty text is the stored form of null for every field type, so no separate null flag is needed.
void TField::Clear() { set_->SetText(index_, {}); }

// ===================================================================== TRecordSet

TRecordSet::TRecordSet() { TBlockCache::Instance(); }

// The list is emptied before the sources are told, so a DetachSource call made during DataSetGone
// cannot alter the vector being walked.
TRecordSet::~TRecordSet() {
  const std::vector<TDataSource*> sources = std::move(sources_);
  sources_.clear();
  for (TDataSource* source : sources) source->DataSetGone();
}

// --- checks ---

void TRecordSet::CheckActive() const {
  if (!Active()) throw TRecordSetError("记录集未打开");
}

void TRecordSet::CheckInactive() const {
  if (Active()) throw TRecordSetError("记录集已打开,不能修改字段定义");
}

void TRecordSet::CheckField(int field) const {
  if (field < 0 || field >= FieldCount()) throw TRecordSetError("字段序号超出范围: " + std::to_string(field));
}

void TRecordSet::RequireEditing() const {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    throw TRecordSetError("记录集不在编辑或追加状态");
}

// Runs before the cursor, filter or index changes. Values that were set are posted, while an
// untouched edit or append is dropped: Append followed directly by Next adds no row. If Post
// refuses a value, its exception passes through and the set stays in its editing state.
void TRecordSet::CheckBrowseMode() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

// --- field definitions ---

void TRecordSet::ClearFieldDefs() {
  CheckInactive();
  defs_.clear();
  Notify(kLayout);
}

void TRecordSet::AddFieldDef(std::string_view name, TFieldType type, int size, TStringSize sizeRule) {
  CheckInactive();
  if (Trim(name).empty()) throw TRecordSetError("字段名不能为空");
  if (FieldIndex(name) >= 0) throw TRecordSetError("字段名重复: " + std::string(name));
  if (type == TFieldType::String && size < 1)
    throw TRecordSetError("字段 " + std::string(name) + " 的长度无效: " + std::to_string(size));
  // Only String fields keep their size; the others store 0 whatever was passed.
  defs_.push_back(TFieldDef{std::string(name), type, type == TFieldType::String ? size : 0, sizeRule});
}

const TFieldDef& TRecordSet::FieldDef(int index) const {
  CheckField(index);
  return defs_[static_cast<std::size_t>(index)];
}

int TRecordSet::FieldIndex(std::string_view name) const { return FindFieldIn(defs_, name); }

TField TRecordSet::FieldByName(std::string_view name) {
  const int index = FieldIndex(name);
  if (index < 0) throw TRecordSetError("字段不存在: " + std::string(name));
  return TField(*this, index);
}

TField TRecordSet::Fields(int index) {
  CheckField(index);
  return TField(*this, index);
}

// --- opening and closing ---

void TRecordSet::CreateDataSet() {
  if (defs_.empty()) throw TRecordSetError("没有定义字段,无法创建记录集");
  for (const TFieldDef& def : defs_)
    if (def.DataType == TFieldType::Unknown) throw TRecordSetError("字段 " + def.Name + " 的类型未知");
  // The filter and the index outlive the fields; both must fit the new ones.
  const int filterField = filtered_ ? ResolveFilterField(filter_, filterText_) : -1;
  std::vector<int> indexFields;
  if (!indexName_.empty()) indexFields = ResolveIndexFields(*FindIndex(indexName_));

  DropRows();
  view_.clear();
  viewDirty_ = false;
  hasCurRow_ = false;
  eof_ = bof_ = true;
  pending_.assign(defs_.size(), std::string());
  modified_ = false;
  filterField_ = filterField;
  indexFields_ = std::move(indexFields);
  state_ = TDataSetState::Browse;
  Notify(kLayout);
}

void TRecordSet::Close() {
  if (!Active()) return;
  state_ = TDataSetState::Inactive;
  modified_ = false;
  DropRows();
  view_.clear();
  viewDirty_ = false;
  hasCurRow_ = false;
  eof_ = bof_ = true;
  Notify(kLayout);
}

void TRecordSet::EmptyDataSet() {
  CheckActive();
  state_ = TDataSetState::Browse;
  modified_ = false;
  // Unlike Close, this keeps the capacity of rows_ and view_ for refilling. The fields are
  // unchanged, so the sources are told of new data and not of a new layout.
  DropRows();
  view_.clear();
  viewDirty_ = false;
  hasCurRow_ = false;
  eof_ = bof_ = true;
  Notify(kData);
}

// --- rows ---

void TRecordSet::Append() {
  CheckActive();
  CheckBrowseMode();
  pending_.resize(defs_.size());
  for (std::string& v : pending_) v.clear();  // keeps their buffers for the next row
  modified_ = false;
  // No row exists until Post. The cursor is not moved, so Cancel brings back the record that was
  // current before.
  state_ = TDataSetState::Insert;
  Notify(kMoved);
}

void TRecordSet::Edit() {
  CheckActive();
  if (state_ != TDataSetState::Browse) return;
  EnsureView();
  if (!HasCurrent()) throw TRecordSetError("记录集为空,没有可修改的记录");
  editRow_ = curRow_;
  pending_.resize(defs_.size());
  // Post packs every field from pending_, so it has to start as a full copy of the row; otherwise
  // fields the caller never set would be stored empty.
  for (int i = 0; i < FieldCount(); ++i) pending_[static_cast<std::size_t>(i)] = CommittedValue(curRow_, i);
  modified_ = false;
  state_ = TDataSetState::Edit;
}

void TRecordSet::Post() {
  CheckActive();
  if (state_ == TDataSetState::Browse) return;
  // All sizes are checked before anything is stored, so a value that is too long leaves the set
  // editing with its pending values intact, and the caller can correct it.
  for (int i = 0; i < FieldCount(); ++i) CheckStoredSize(i, pending_[static_cast<std::size_t>(i)]);
  packViews_.assign(pending_.begin(), pending_.end());
  const PackedLayout layout = LayoutOf(packViews_);

  if (state_ == TDataSetState::Insert) {
    if (rows_.size() >= std::numeric_limits<std::uint32_t>::max()) throw TRecordSetError("记录太多,无法追加");
    char* row = arena_.Allocate(layout.Size);
    PackRowInto(row, layout.Width, packViews_, packViews_.size());
    CommitAppended(row);
  } else {
    char* row = arena_.Allocate(layout.Size);
    PackRowInto(row, layout.Width, packViews_, packViews_.size());
    // Must come before the pointer is replaced: the size of the old row can be read only from the
    // row itself. Rows are never changed in place, as the new text may be longer.
    NoteGarbage(rows_[editRow_]);
    rows_[editRow_] = row;
    // A dirty view needs no repair here, because EnsureView will filter and sort the new values
    // anyway.
    if (!viewDirty_) {
      std::size_t pos = curPos_;
      if (pos >= view_.size() || view_[pos] != editRow_)
        pos = static_cast<std::size_t>(std::find(view_.begin(), view_.end(), editRow_) - view_.begin());
      const bool passes = RowPasses(editRow_);
      if (passes && indexFields_.empty()) {
        SetCurrentPos(pos);  // arrival order does not change on edit
      } else {
        // The entry has to leave the view before PlaceInView searches it: the row already holds
        // its new values, so at its old place it could break the order the binary search relies
        // on.
        if (pos < view_.size()) view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(pos));
        if (passes) {
          PlaceInView(editRow_);
        } else if (view_.empty()) {
          hasCurRow_ = false;
        } else {
          // The filter now hides the edited row, and the one that followed it becomes current, or
          // the last one if none followed: hiding position 4 of five rows leaves position 3
          // current.
          SetCurrentPos(std::min(pos, view_.size() - 1));
        }
      }
    }
    CompactIfWasteful();
  }
  state_ = TDataSetState::Browse;
  modified_ = false;
  eof_ = bof_ = false;
  Notify(kData);
}

void TRecordSet::AppendRecord(std::span<const std::string_view> values) {
  CheckActive();
  CheckBrowseMode();
  const std::size_t count = defs_.size();
  packViews_.resize(count);
  // In field order, as the SetText calls would find them; then the size checks of Post.
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view value = i < values.size() ? values[i] : std::string_view();
    if (defs_[i].DataType == TFieldType::String) {
      packViews_[i] = value;
    } else {
      // The size is the same on each pass, so only the first resize can reallocate, before any
      // view points into the strings. Later ones leave the views already in packViews_ intact.
      packScratch_.resize(count);
      packViews_[i] = StoredValue(static_cast<int>(i), value, packScratch_[i]);
    }
    total += packViews_[i].size();
  }
  // CheckField fails for this index, so extra values raise the same error a SetText on a field
  // that does not exist would raise. Nothing has been stored yet.
  if (values.size() > count) CheckField(static_cast<int>(count));  // the first value too many
  for (std::size_t i = 0; i < count; ++i) {
    const TFieldDef& def = defs_[i];
    // The byte length is a cheap first test; only values above it go on to the character count in
    // CheckStoredSize.
    if (def.SizeRule == TStringSize::Limit && packViews_[i].size() > static_cast<std::size_t>(def.Size))
      CheckStoredSize(static_cast<int>(i), packViews_[i]);
  }
  if (rows_.size() >= std::numeric_limits<std::uint32_t>::max()) throw TRecordSetError("记录太多,无法追加");
  const PackedLayout layout = LayoutFor(count, total);
  char* row = arena_.Allocate(layout.Size);
  PackRowInto(row, layout.Width, packViews_, packViews_.size());
  Notify(kMoved);  // what Append tells, then what Post tells
  CommitAppended(row);
  state_ = TDataSetState::Browse;
  modified_ = false;
  eof_ = bof_ = false;
  Notify(kData);
}

bool TRecordSet::TakesRowsStraight(std::size_t perRecord) const {
  bool plain = ControlsDisabled() && perRecord <= defs_.size();
  for (const TFieldDef& def : defs_)
    plain = plain && def.DataType == TFieldType::String && def.SizeRule == TStringSize::Declared;
  return plain;
}

void TRecordSet::AppendRecords(std::span<const std::string_view> values, std::size_t perRecord) {
  if (perRecord == 0) throw TRecordSetError("每条记录的值个数不能为 0");
  if (values.empty()) return;  // no record: nothing AppendRecord would have been asked
  CheckActive();
  if (!TakesRowsStraight(perRecord)) {
    // Typed or limited fields, or viewers to tell about every record: one by one.
    for (std::size_t at = 0; at < values.size(); at += perRecord)
      AppendRecord(values.subspan(at, std::min(perRecord, values.size() - at)));
    return;
  }
  const std::size_t count = defs_.size();
  AppendRows((values.size() + perRecord - 1) / perRecord, [&](std::size_t r) {
    const std::size_t at = r * perRecord;
    const std::span<const std::string_view> record =
        values.subspan(at, std::min(perRecord, values.size() - at));
    std::size_t total = 0;
    for (const std::string_view v : record) total += v.size();
    const PackedLayout layout = LayoutFor(count, total);
    char* row = arena_.Allocate(layout.Size);
    PackRowInto(row, layout.Width, record, count);
    return row;
  });
}

bool TRecordSet::AppendsAtViewEnd() const {
  return indexFields_.empty() && !viewDirty_ && (!filtered_ || !filter_ || filterField_ < 0);
}

void TRecordSet::PlaceStraightRow(const char* row, bool atViewEnd) {
  const auto number = static_cast<std::uint32_t>(rows_.size());
  rows_.push_back(row);
  if (atViewEnd) {
    view_.push_back(number);  // the current row is told once, at the end
    return;
  }
  if (!indexFields_.empty()) viewDirty_ = true;  // sorted once, later
  pendingChange_ |= kMoved | kData;
  state_ = TDataSetState::Browse;
  eof_ = bof_ = false;
  if (!RowPasses(number)) return;
  if (viewDirty_) {
    curRow_ = number;
    hasCurRow_ = true;
  } else {
    view_.push_back(number);
    SetCurrentPos(view_.size() - 1);
  }
}

void TRecordSet::SettleStraightRows(std::size_t before, bool atViewEnd) {
  if (rows_.size() == before) return;
  modified_ = false;
  if (!atViewEnd) return;
  pendingChange_ |= kMoved | kData;
  state_ = TDataSetState::Browse;
  eof_ = bof_ = false;
  SetCurrentPos(view_.size() - 1);
}

template <typename TMakeRow>
void TRecordSet::AppendRows(std::size_t count, TMakeRow makeRow) {
  // Text fields that keep what they are given, viewers told once later: the records go
  // straight into the rows, with the effects of AppendRecord on the view and current row.
  CheckBrowseMode();
  const bool atViewEnd = AppendsAtViewEnd();
  const std::size_t before = rows_.size();
  try {
    for (std::size_t r = 0; r < count; ++r) {
      if (rows_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw TRecordSetError("记录太多,无法追加");
      PlaceStraightRow(makeRow(r), atViewEnd);
    }
  } catch (...) {
    SettleStraightRows(before, atViewEnd);
    throw;
  }
  SettleStraightRows(before, atViewEnd);
}

// --- Rows written in place ---

TRecordSet::TRowWriter::TRowWriter(TRecordSet& set, std::size_t fields) : set_(set), fields_(fields) {
  if (fields == 0) throw TRecordSetError("每条记录的值个数不能为 0");
  set.CheckActive();
  set.CheckBrowseMode();
  straight_ = fields == set.defs_.size() && set.TakesRowsStraight(fields);
  atViewEnd_ = straight_ && set.AppendsAtViewEnd();
  before_ = set.rows_.size();
}

TRecordSet::TRowWriter::~TRowWriter() {
  if (row_ != nullptr) set_.arena_.GiveBack(reserved_);
  if (straight_) set_.SettleStraightRows(before_, atViewEnd_);
}

char* TRecordSet::TRowWriter::Begin(std::size_t maxStored, std::size_t expectedStored) {
  if (!straight_) {
    draft_.resize(maxStored);
    return draft_.data();
  }
  if (row_ != nullptr) set_.arena_.GiveBack(reserved_);  // a draft never committed
  row_ = nullptr;
  // Offsets as wide as the expected texts need; room for the widest, should they need it.
  const std::size_t expected = std::min(expectedStored, maxStored);
  width_ = expected <= 0xFF ? 1 : expected <= 0xFFFF ? 2 : 4;
  reserved_ = 1 + fields_ * 4 + maxStored;
  row_ = set_.arena_.Allocate(reserved_);
  return row_ + 1 + fields_ * width_;
}

void TRecordSet::TRowWriter::Commit(const std::uint32_t* ends) {
  if (!straight_) {
    views_.resize(fields_);
    for (std::size_t i = 0; i < fields_; ++i) {
      const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
      views_[i] = std::string_view(draft_.data() + begin, ends[i] - 1 - begin);
    }
    set_.AppendRecord(views_);
    return;
  }
  if (set_.rows_.size() >= std::numeric_limits<std::uint32_t>::max())
    throw TRecordSetError("记录太多,无法追加");
  char* const row = std::exchange(row_, nullptr);
  const std::size_t stored = ends[fields_ - 1];
  // Offsets as narrow as the texts written allow: the texts move when that is not the
  // width they were written for.
  const unsigned width = LayoutFor(fields_, stored).Width;
  if (width != width_) std::memmove(row + 1 + fields_ * width, row + 1 + fields_ * width_, stored);
  row[0] = static_cast<char>(width | kGapped);
  if (width == 1) {
    for (std::size_t i = 0; i < fields_; ++i) StoreOffset<1>(row, i, ends[i]);
  } else if (width == 2) {
    for (std::size_t i = 0; i < fields_; ++i) StoreOffset<2>(row, i, ends[i]);
  } else {
    std::memcpy(row + 1, ends, fields_ * 4);
  }
  set_.arena_.GiveBack(reserved_ - (1 + fields_ * width + stored));
  set_.PlaceStraightRow(row, atViewEnd_);
}

void TRecordSet::CommitAppended(const char* row) {
  const auto number = static_cast<std::uint32_t>(rows_.size());
  rows_.push_back(row);
  const bool passes = RowPasses(number);
  // Placing each row in a sorted view costs a search and an insertion. With controls disabled the
  // view is left dirty instead, so a long run of appends ends in one sort at the next read.
  if (!indexFields_.empty() && !viewDirty_ && ControlsDisabled()) viewDirty_ = true;  // sort once, later
  if (viewDirty_) {
    if (passes) {
      curRow_ = number;
      hasCurRow_ = true;
    }
  } else if (passes) {
    PlaceInView(number);
  }
  // A row the filter hides leaves the current row where it was.
}

void TRecordSet::DropRows() {
  // The pointers in rows_ lead into the arena, so both are emptied together, along with the count
  // of dead bytes that belonged to it.
  rows_.clear();
  arena_.Clear();
  garbage_ = 0;
}

void TRecordSet::NoteGarbage(const char* row) { garbage_ += PackedSize(row, FieldCount()); }

void TRecordSet::CompactIfWasteful() {
  // Repacks only when dead rows reach 64 KiB and at least half of the arena: with a capacity of
  // 200000 bytes, 90000 dead bytes are left alone and 100000 are not. Row numbers do not change,
  // so view_ and curRow_ remain valid, but text views into the old rows do not.
  if (garbage_ < kCompactFloor || garbage_ < arena_.Capacity() - garbage_) return;
  RowArena fresh;
  for (const char*& row : rows_) {
    const std::size_t size = PackedSize(row, FieldCount());
    char* copy = fresh.Allocate(size);
    std::memcpy(copy, row, size);
    row = copy;
  }
  arena_ = std::move(fresh);
  garbage_ = 0;
}

void TRecordSet::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  // Leaving the state is enough to undo: stored rows are untouched until Post, and Append and Edit
  // fill pending_ afresh.
  state_ = TDataSetState::Browse;
  modified_ = false;
  Notify(kMoved);
}

void TRecordSet::Delete() {
  CheckActive();
  // A row being appended is not stored yet, so deleting it means just cancelling, and the record
  // that was current before stays.
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  if (state_ == TDataSetState::Edit) Cancel();
  EnsureView();
  if (!HasCurrent()) throw TRecordSetError("记录集为空,没有可删除的记录");
  const std::size_t pos = curPos_;
  const std::uint32_t row = view_[pos];
  NoteGarbage(rows_[row]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Erasing from rows_ moves each later row down by one, and the view must follow: after deleting
  // row 2, entries 3 and 4 become 2 and 3. This has to happen before SetCurrentPos, which takes
  // curRow_ from the view.
  for (std::uint32_t& r : view_)
    if (r > row) --r;
  if (view_.empty()) {
    hasCurRow_ = false;
    eof_ = bof_ = true;
  } else if (pos < view_.size()) {
    SetCurrentPos(pos);
    eof_ = bof_ = false;
  } else {
    SetCurrentPos(view_.size() - 1);
    // Deleting the last row in the view makes the one before it current but reports the end, so a
    // loop that deletes until Eof stops here instead of working backwards.
    eof_ = true;
    bof_ = false;
  }
  CompactIfWasteful();
  Notify(kData);
}

// --- navigation ---

void TRecordSet::First() {
  CheckActive();
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) {
    hasCurRow_ = false;
  } else {
    SetCurrentPos(0);
  }
  bof_ = true;
  eof_ = view_.empty();
  Notify(kMoved);
}

void TRecordSet::Last() {
  CheckActive();
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) {
    hasCurRow_ = false;
  } else {
    SetCurrentPos(view_.size() - 1);
  }
  eof_ = true;
  bof_ = view_.empty();
  Notify(kMoved);
}

void TRecordSet::Next() {
  CheckActive();
  CheckBrowseMode();
  EnsureView();
  if (HasCurrent() && curPos_ + 1 < view_.size()) {
    SetCurrentPos(curPos_ + 1);
    eof_ = bof_ = false;
    Notify(kMoved);
  } else {
    // At the last row the cursor stays where it is and only the flag changes. A loop from First
    // that calls Next until Eof therefore visits each row once, and the last record is still
    // current afterwards. Prior mirrors this at the other end.
    eof_ = true;
  }
}

void TRecordSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  EnsureView();
  if (HasCurrent() && curPos_ > 0) {
    SetCurrentPos(curPos_ - 1);
    eof_ = bof_ = false;
    Notify(kMoved);
  } else {
    bof_ = true;
  }
}

// A new filter sets eof_ to false before it is known whether any row passes. The view is therefore
// rebuilt first, and an empty one counts as being at the end.
bool TRecordSet::Eof() const {
  if (!Active()) return true;
  EnsureView();
  return view_.empty() || eof_;
}

bool TRecordSet::Bof() const {
  if (!Active()) return true;
  EnsureView();
  return view_.empty() || bof_;
}

int TRecordSet::RecordCount() const {
  if (!Active()) return 0;
  EnsureView();
  return static_cast<int>(view_.size());
}

// Counts from 1 within the view; 0 means no current record, a closed set or a row still being
// appended.
int TRecordSet::RecNo() const {
  if (!Active() || state_ == TDataSetState::Insert) return 0;
  EnsureView();
  return HasCurrent() ? static_cast<int>(curPos_) + 1 : 0;
}

void TRecordSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) return;
  // Out-of-range numbers go to the nearest end: with five rows, 0 selects the first and 99 the
  // fifth.
  const std::size_t pos = static_cast<std::size_t>(std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1);
  SetCurrentPos(pos);
  eof_ = bof_ = false;
  Notify(kMoved);
}

bool TRecordSet::Locate(std::string_view fieldName, std::string_view value) {
  CheckActive();
  const int field = FieldIndex(fieldName);
  if (field < 0) throw TRecordSetError("字段不存在: " + std::string(fieldName));
  CheckBrowseMode();
  EnsureView();
  FilterExpr probe;
  // The probe is left unquoted so that it matches by value: "7" finds "7.00", and "20240131" finds
  // the date 2024-01-31. The search runs from the top of the view, and a miss leaves the cursor
  // where it was.
  probe.Operator = Op::Eq;
  probe.Literal = std::string(value);
  for (std::size_t pos = 0; pos < view_.size(); ++pos) {
    if (ValueMatches(field, CommittedValue(view_[pos], field), probe)) {
      SetCurrentPos(pos);
      eof_ = bof_ = false;
      Notify(kMoved);
      return true;
    }
  }
  return false;
}

// --- values ---

std::string_view TRecordSet::CommittedValue(std::uint32_t row, int field) const {
  // The view points into the arena and is lost when the rows are dropped or repacked.
  return PackedField(rows_[row], FieldCount(), field);
}

bool TRecordSet::HasCurrent() const { return hasCurRow_ && !view_.empty(); }

// During an edit or append the pending values are returned, otherwise those of the current row.
// Without a current row every field reads as null, which the getters turn into "" or 0.
std::string_view TRecordSet::CurrentValue(int field) const {
  CheckActive();
  CheckField(field);
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert)
    return pending_[static_cast<std::size_t>(field)];
  EnsureView();
  if (!HasCurrent()) return {};
  return CommittedValue(curRow_, field);
}

std::string TRecordSet::GetText(int field) const { return std::string(CurrentValue(field)); }

bool TRecordSet::IsNull(int field) const { return CurrentValue(field).empty(); }

std::int64_t TRecordSet::GetInteger(int field) const {
  const std::string_view text = CurrentValue(field);
  const TFieldDef& def = defs_[static_cast<std::size_t>(field)];
  if (Trim(text).empty()) return 0;
  if (def.DataType == TFieldType::Float) {
    const double v = ParseDouble(text).value_or(0);
    // llround has no defined result outside the 64-bit range, which ends near 9.22e18, so the
    // bound lies a little below it. The negated test also catches NaN. Halves round away from
    // zero: 2.5 reads as 3.
    if (!(std::fabs(v) < 9.2e18)) throw TRecordSetError("字段 " + def.Name + " 的值超出整数范围");
    return std::llround(v);
  }
  if (def.DataType == TFieldType::Date) throw TRecordSetError("日期字段 " + def.Name + " 不能读作整数");
  if (auto v = ParseInt64(text)) return *v;
  throw TRecordSetError("字段 " + def.Name + " 的值 " + Quote(text) + " 不是有效的整数");
}

double TRecordSet::GetFloat(int field) const {
  const std::string_view text = CurrentValue(field);
  const TFieldDef& def = defs_[static_cast<std::size_t>(field)];
  if (Trim(text).empty()) return 0;
  if (def.DataType == TFieldType::Date) throw TRecordSetError("日期字段 " + def.Name + " 不能读作数值");
  if (auto v = ParseDouble(text)) return *v;
  throw TRecordSetError("字段 " + def.Name + " 的值 " + Quote(text) + " 不是有效的数值");
}

// Text is returned as given, and blank input to a typed field becomes null. Anything else is
// rewritten in scratch in one canonical form: " +007" becomes "7" and "20240131" becomes
// "2024-01-31". The sort code depends on this form. The result points into value or scratch, so it
// lives no longer than they do.
std::string_view TRecordSet::StoredValue(int field, std::string_view value, std::string& scratch) const {
  const TFieldDef& def = defs_[static_cast<std::size_t>(field)];
  if (def.DataType == TFieldType::String || def.DataType == TFieldType::Unknown) return value;
  if (Trim(value).empty()) return {};
  switch (def.DataType) {
    case TFieldType::Integer: {
      const auto v = ParseInt64(value);
      if (!v) throw TRecordSetError("字段 " + def.Name + " 的值 " + Quote(value) + " 不是有效的整数");
      scratch = std::to_string(*v);
      break;
    }
    case TFieldType::Float: {
      const auto v = ParseDouble(value);
      if (!v) throw TRecordSetError("字段 " + def.Name + " 的值 " + Quote(value) + " 不是有效的数值");
      scratch = FormatDouble(*v);
      break;
    }
    default: {  // Date
      auto v = NormaliseDate(value);
      if (!v) throw TRecordSetError("字段 " + def.Name + " 的值 " + Quote(value) + " 不是有效的日期");
      scratch = std::move(*v);
      break;
    }
  }
  return scratch;
}

void TRecordSet::CheckStoredSize(int field, std::string_view stored) const {
  // Size limits characters, not bytes: three Chinese characters take nine bytes in UTF-8 but fit a
  // limit of 4.
  const TFieldDef& def = defs_[static_cast<std::size_t>(field)];
  // A text never has more characters than bytes: most values need no counting.
  if (def.DataType == TFieldType::String && def.SizeRule == TStringSize::Limit &&
      stored.size() > static_cast<std::size_t>(def.Size) &&
      utf8::Length(stored) > static_cast<std::size_t>(def.Size))
    throw TRecordSetError("字段 " + def.Name + " 的值超过 " + std::to_string(def.Size) + " 个字符");
}

void TRecordSet::SetText(int field, std::string_view value) {
  CheckActive();
  CheckField(field);
  RequireEditing();
  std::string& slot = pending_[static_cast<std::size_t>(field)];
  std::string scratch;
  const std::string_view stored = StoredValue(field, value, scratch);
  // Equal addresses mean that StoredValue wrote a converted value into scratch, whose buffer can
  // then be moved. Otherwise the result is the caller's text or null and is copied. If the
  // conversion throws, the slot and modified_ keep their old values.
  if (stored.data() == scratch.data() && !scratch.empty()) {
    slot = std::move(scratch);
  } else {
    slot.assign(stored);
  }
  modified_ = true;
}

void TRecordSet::SetInteger(int field, std::int64_t value) { SetText(field, std::to_string(value)); }

void TRecordSet::SetFloat(int field, double value) {
  CheckField(field);
  // Rounds here because the text of a fraction would be refused on the way in: 2.5 is stored as
  // "3", while "2.5" is not a valid integer.
  if (defs_[static_cast<std::size_t>(field)].DataType == TFieldType::Integer) {
    if (!(std::fabs(value) < 9.2e18)) throw TRecordSetError("数值超出整数范围");
    SetText(field, std::to_string(std::llround(value)));
  } else {
    SetText(field, FormatDouble(value));
  }
}

// Addresses a cell by its place in the view, from 0, without moving the cursor. It reads stored
// rows, so values still pending in an edit do not show. Misuse raises std::out_of_range, not
// TRecordSetError.
std::string_view TRecordSet::CellText(int row, int field) const {
  if (!Active()) throw std::out_of_range("record set not open");
  EnsureView();
  if (row < 0 || static_cast<std::size_t>(row) >= view_.size() || field < 0 || field >= FieldCount())
    throw std::out_of_range("cell outside the view");
  return CommittedValue(view_[static_cast<std::size_t>(row)], field);
}

void TRecordSet::PrefetchRows(int first, int count) const {
  if (!Active()) return;
  EnsureView();
  const auto begin = static_cast<std::size_t>(std::max(first, 0));
  const std::size_t end = std::min(view_.size(), begin + static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t pos = begin; pos < end; ++pos) {
#if defined(__GNUC__)
    // Fetches the start of each row and the bytes 64 further on. A prefetch is only a hint and
    // does not fault, so it does not matter that a short row may end before the second address.
    const char* row = rows_[view_[pos]];
    __builtin_prefetch(row);
    __builtin_prefetch(row + 64);
#endif
  }
}

// --- display updates ---

void TRecordSet::DisableControls() { ++disableCount_; }

void TRecordSet::EnableControls() {
  if (disableCount_ == 0) return;
  // Calls nest, and only the one that brings the count to zero sends, as a single merged change.
  if (--disableCount_ > 0 || pendingChange_ == kNone) return;
  const unsigned change = pendingChange_;
  // Cleared before sending, so that changes a viewer makes and holds back during the call are
  // collected afresh and not wiped afterwards.
  pendingChange_ = kNone;
  SendToSources(change);
}

void TRecordSet::Notify(unsigned change) {
  if (disableCount_ > 0) {
    pendingChange_ |= change;
  } else {
    SendToSources(change);
  }
}

void TRecordSet::SendToSources(unsigned change) {
  // Viewers may attach or detach sources while being told. The copy keeps the loop valid, and the
  // lookup skips a source detached in the meantime. One attached during the round is not told of
  // this change.
  const std::vector<TDataSource*> snapshot = sources_;
  for (TDataSource* source : snapshot)
    if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) source->NotifyViewers(change);
}

void TRecordSet::AttachSource(TDataSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void TRecordSet::DetachSource(TDataSource* source) { std::erase(sources_, source); }

// --- filter ---

void TRecordSet::SetFilter(std::string_view expression) {
  const std::string text(expression);
  auto fail = [&text](const char* why) {
    throw TRecordSetError("过滤条件 " + Quote(text) + " 无效: " + why);
  };
  // Blank text leaves this empty, which means no condition. Otherwise the text is one comparison
  // of field, operator and value, such as amount >= 100.
  std::optional<FilterExpr> parsed;
  const std::string_view t = Trim(text);
  if (!t.empty()) {
    FilterExpr e;
    std::size_t i = 0;
    while (i < t.size() && !IsOperatorChar(t[i]) && !IsBlank(t[i]) && t[i] != '\'') ++i;
    e.FieldName = std::string(t.substr(0, i));
    if (e.FieldName.empty()) fail("缺少字段名");
    while (i < t.size() && IsBlank(t[i])) ++i;
    if (i >= t.size() || !IsOperatorChar(t[i])) fail("缺少比较运算符");
    // The two-character operators are tried first, or "<=" would be taken as "<" with a stray "="
    // behind it. Combinations such as "==" and "=>" are read as "=" and then refused by the check
    // for a second operator character.
    const std::string_view rest = t.substr(i);
    if (rest.starts_with("<>")) {
      e.Operator = Op::Ne;
      i += 2;
    } else if (rest.starts_with("<=")) {
      e.Operator = Op::Le;
      i += 2;
    } else if (rest.starts_with(">=")) {
      e.Operator = Op::Ge;
      i += 2;
    } else {
      e.Operator = rest[0] == '=' ? Op::Eq : rest[0] == '<' ? Op::Lt : Op::Gt;
      i += 1;
    }
    if (i < t.size() && IsOperatorChar(t[i])) fail("比较运算符无效");
    while (i < t.size() && IsBlank(t[i])) ++i;
    if (i >= t.size()) fail("缺少比较值");
    if (t[i] == '\'') {
      e.Quoted = true;
      bool closed = false;
      std::size_t j = i + 1;
      while (j < t.size()) {
        if (t[j] == '\'') {
          // A doubled quote stands for one quote inside the value: 'it''s' is read as it's. A
          // single one ends the value.
          if (j + 1 < t.size() && t[j + 1] == '\'') {
            e.Literal += '\'';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        e.Literal += t[j++];
      }
      if (!closed) fail("引号不配对");
      if (j < t.size()) fail("比较值后有多余的内容");
    } else {
      const std::string_view literal = t.substr(i);
      for (char c : literal)
        if (IsBlank(c) || IsOperatorChar(c) || c == '\'') fail("比较值含空格、运算符或引号时须加单引号");
      e.Literal = std::string(literal);
    }
    parsed = std::move(e);
  }

  // On an open, filtered set the field is resolved and a pending edit is posted before the new
  // filter is stored. If either throws, the old filter stays in force. Otherwise the text is only
  // kept, and SetFiltered or CreateDataSet looks the field up later.
  const bool applied = Active() && filtered_;
  const int field = applied ? ResolveFilterField(parsed, text) : -1;
  if (applied) CheckBrowseMode();
  filterText_ = text;
  filter_ = std::move(parsed);
  if (!applied) return;
  filterField_ = field;
  viewDirty_ = true;
  hasCurRow_ = false;  // the view starts at its first row
  bof_ = true;
  eof_ = false;
  Notify(kData);
}

void TRecordSet::SetFiltered(bool on) {
  if (on == filtered_) return;
  // Looked up before the switch changes, so an unknown field leaves filtering off. With no filter
  // set the result is -1, which RowPasses takes as letting every row through.
  const int field = Active() && on ? ResolveFilterField(filter_, filterText_) : -1;
  if (Active()) CheckBrowseMode();
  filtered_ = on;
  filterField_ = field;
  if (!Active()) return;
  viewDirty_ = true;
  hasCurRow_ = false;
  bof_ = true;
  eof_ = false;
  Notify(kData);
}

int TRecordSet::ResolveFilterField(const std::optional<FilterExpr>& expr, std::string_view text) const {
  if (!expr) return -1;
  const int field = FieldIndex(expr->FieldName);
  if (field < 0) throw TRecordSetError("过滤条件 " + Quote(text) + " 中的字段不存在: " + expr->FieldName);
  return field;
}

bool TRecordSet::RowPasses(std::uint32_t row) const {
  if (!filtered_ || !filter_ || filterField_ < 0) return true;
  return ValueMatches(filterField_, CommittedValue(row, filterField_), *filter_);
}

// An unquoted literal compares as a number when both sides are plain decimals, so 10 is above 9;
// quoted, it compares as text and '10' is below '9'. On date fields an unquoted date may have
// either spelling. Everything else compares as bytes. A null value is empty text and sorts below
// any literal, so amount < 5 also matches rows without an amount.
bool TRecordSet::ValueMatches(int field, std::string_view value, const FilterExpr& expr) const {
  int c = 0;
  bool compared = false;
  if (!expr.Quoted) {
    const auto a = ParseDecimal(value);
    const auto b = a ? ParseDecimal(expr.Literal) : std::nullopt;
    if (a && b) {
      c = CompareDecimal(*a, *b);
      compared = true;
    } else if (defs_[static_cast<std::size_t>(field)].DataType == TFieldType::Date && !value.empty()) {
      if (const auto date = NormaliseDate(expr.Literal)) {
        c = Sign(value.compare(*date));
        compared = true;
      }
    }
  }
  if (!compared) c = Sign(value.compare(expr.Literal));
  switch (expr.Operator) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Gt:
      return c > 0;
    case Op::Le:
      return c <= 0;
    case Op::Ge:
      return c >= 0;
  }
  return false;
}

// --- indexes ---

const TIndexDef* TRecordSet::FindIndex(std::string_view name) const {
  // The returned pointer leads into indexes_ and must not be used after an index is added or
  // erased.
  for (const TIndexDef& def : indexes_)
    if (EqualsNoCase(def.Name, name)) return &def;
  return nullptr;
}

std::vector<int> TRecordSet::ResolveIndexFields(const TIndexDef& def) const {
  std::vector<int> fields;
  for (std::string_view name : SplitFieldList(def.Fields)) {
    const int field = FieldIndex(name);
    if (field < 0) throw TRecordSetError("索引 " + def.Name + " 的字段不存在: " + std::string(name));
    fields.push_back(field);
  }
  if (fields.empty()) throw TRecordSetError("索引 " + def.Name + " 没有字段");
  return fields;
}

void TRecordSet::AddIndex(std::string_view name, std::string_view fields, TIndexOptions options) {
  const std::string_view trimmed = Trim(name);
  if (trimmed.empty()) throw TRecordSetError("索引名不能为空");
  if (FindIndex(trimmed) != nullptr) throw TRecordSetError("索引名重复: " + std::string(trimmed));
  TIndexDef def{std::string(trimmed), std::string(fields), options};
  if (SplitFieldList(def.Fields).empty()) throw TRecordSetError("索引 " + def.Name + " 没有字段");
  // The field names can be checked only while the fields are fixed. An index added to a closed set
  // is checked when it is selected on an open set or used by CreateDataSet.
  if (Active()) ResolveIndexFields(def);
  indexes_.push_back(std::move(def));
}

void TRecordSet::DeleteIndex(std::string_view name) {
  const TIndexDef* def = FindIndex(Trim(name));
  if (def == nullptr) throw TRecordSetError("索引不存在: " + std::string(name));
  // The index is deselected first, because the view may still be sorted by it and indexName_ must
  // not name an erased definition.
  if (EqualsNoCase(def->Name, indexName_)) SetIndexName({});
  std::erase_if(indexes_, [&](const TIndexDef& d) { return EqualsNoCase(d.Name, Trim(name)); });
}

void TRecordSet::ClearIndexes() {
  if (!indexName_.empty()) SetIndexName({});
  indexes_.clear();
}

void TRecordSet::SetIndexName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  const TIndexDef* def = nullptr;
  if (!trimmed.empty()) {
    def = FindIndex(trimmed);
    if (def == nullptr) throw TRecordSetError("索引不存在: " + std::string(trimmed));
  }
  // Selecting the index already in use, or none when none is set, returns before anything is
  // posted or sorted.
  if (def == nullptr ? indexName_.empty() : EqualsNoCase(def->Name, indexName_)) return;
  std::vector<int> fields;
  // An unknown field throws here, before the pending edit is posted and before the old order is
  // given up.
  if (Active() && def != nullptr) fields = ResolveIndexFields(*def);
  if (Active()) CheckBrowseMode();
  indexName_ = def != nullptr ? def->Name : std::string();
  indexOptions_ = def != nullptr ? def->Options : TIndexOptions{};
  indexFields_ = std::move(fields);
  if (!Active()) return;
  viewDirty_ = true;  // the current row stays current in the new order
  Notify(kData);
}

bool TRecordSet::RowLess(std::uint32_t a, std::uint32_t b) const {
  for (int field : indexFields_) {
    const TFieldType type = defs_[static_cast<std::size_t>(field)].DataType;
    int c = CompareStored(type, CommittedValue(a, field), CommittedValue(b, field),
                          indexOptions_.CaseInsensitive);
    // Reverses only the order of the values; rows with equal values still come in arrival order.
    if (indexOptions_.Descending) c = -c;
    if (c != 0) return c < 0;
  }
  return a < b;  // ties keep arrival order
}

// --- view ---

void TRecordSet::RebuildView() const {
  view_.clear();
  view_.reserve(rows_.size());
  for (std::uint32_t row = 0; row < rows_.size(); ++row)
    if (RowPasses(row)) view_.push_back(row);
  if (indexFields_.empty()) return;
  SortView();
}

// Sorts the view (in arrival order) by the index: (key, row) pairs of the first field,
// radix sorted, so that the rows are read once per key and never compared; runs of text
// keys that go on are keyed again by their next chunk and sorted among themselves, and
// runs of equal values by the further fields. Equal values keep arrival order.
void TRecordSet::SortView() const {
  const int field = indexFields_.front();
  const TFieldType type = defs_[static_cast<std::size_t>(field)].DataType;
  const bool text = IsTextKeyed(type);
  const bool descending = indexOptions_.Descending;
  const bool caseInsensitive = indexOptions_.CaseInsensitive;
  const auto keyOf = [&](std::uint32_t row, std::size_t depth) {
    const std::string_view v = CommittedValue(row, field);
    const std::uint64_t key = text ? TextSortKey(v, depth, caseInsensitive) : TypedSortKey(type, v);
    return descending ? ~key : key;
  };
  const std::uint64_t goesOn = descending ? ~kGoesOn & 0xFF : kGoesOn;
  const std::uint64_t nullKey = descending ? ~std::uint64_t{0} : 0;
  std::vector<TKeyedRow> keyed(view_.size());
  for (std::size_t i = 0; i < view_.size(); ++i) keyed[i] = {keyOf(view_[i], 0), view_[i]};
  std::vector<TKeyedRow> scratch;
  struct TRun {
    std::size_t Begin, End, Depth;
  };
  std::vector<TRun> runs{{0, keyed.size(), 0}};  // each keyed at its depth, to be sorted
  while (!runs.empty()) {
    const TRun run = runs.back();
    runs.pop_back();
    const std::span<TKeyedRow> part(keyed.data() + run.Begin, run.End - run.Begin);
    SortByKey(part, scratch);
    for (std::size_t i = 0; i < part.size();) {
      std::size_t j = i + 1;
      while (j < part.size() && part[j].Key == part[i].Key) ++j;
      if (j - i > 1) {
        if (!text && part[i].Key == nullKey) {
          // The smallest integer shares its key with null, which goes first.
          std::stable_partition(
              part.begin() + static_cast<std::ptrdiff_t>(i), part.begin() + static_cast<std::ptrdiff_t>(j),
              [&](const TKeyedRow& r) { return CommittedValue(r.Row, field).empty() != descending; });
        }
        if (text && (part[i].Key & 0xFF) == goesOn) {
          for (std::size_t k = i; k < j; ++k) part[k].Key = keyOf(part[k].Row, run.Depth + 1);
          runs.push_back({run.Begin + i, run.Begin + j, run.Depth + 1});
        } else if (indexFields_.size() > 1) {
          std::sort(part.begin() + static_cast<std::ptrdiff_t>(i),
                    part.begin() + static_cast<std::ptrdiff_t>(j),
                    [this](const TKeyedRow& a, const TKeyedRow& b) { return RowLess(a.Row, b.Row); });
        }
      }
      i = j;
    }
  }
  for (std::size_t i = 0; i < keyed.size(); ++i) view_[i] = keyed[i].Row;
}

// Const readers call this too, so a plain read such as RecordCount can rebuild the view and move
// the cursor. The current row is looked up by number and stays current in its new place; if the
// filter now hides it, the first row takes over.
void TRecordSet::EnsureView() const {
  if (!viewDirty_) return;
  RebuildView();
  viewDirty_ = false;
  std::size_t pos = view_.size();
  if (hasCurRow_)
    pos = static_cast<std::size_t>(std::find(view_.begin(), view_.end(), curRow_) - view_.begin());
  if (pos < view_.size()) {
    SetCurrentPos(pos);
  } else if (!view_.empty()) {
    SetCurrentPos(0);
  } else {
    hasCurRow_ = false;
  }
}

// Inserts a row that passes the filter at its place in the current order and makes it current.
void TRecordSet::PlaceInView(std::uint32_t row) const {
  std::vector<std::uint32_t>::iterator at;
  // Without an index the view is in ascending row number, so a number above the last one belongs
  // at the end. An edited row that returns to the middle takes the searches below. The row must
  // not be in the view already, and the rest must be in order.
  if (indexFields_.empty() && (view_.empty() || view_.back() < row)) {
    view_.push_back(row);  // an appended row in arrival order
    SetCurrentPos(view_.size() - 1);
    return;
  }
  if (indexFields_.empty()) {
    at = std::lower_bound(view_.begin(), view_.end(), row);
  } else {
    at = std::lower_bound(view_.begin(), view_.end(), row,
                          [this](std::uint32_t a, std::uint32_t b) { return RowLess(a, b); });
  }
  at = view_.insert(at, row);
  SetCurrentPos(static_cast<std::size_t>(at - view_.begin()));
}

// Sets position and row number together, so pos must lie inside the view, and the view must be
// final before the call.
void TRecordSet::SetCurrentPos(std::size_t pos) const {
  curPos_ = pos;
  curRow_ = view_[pos];
  hasCurRow_ = true;
}

// --- copy ---

void TRecordSet::CopyFrom(const TRecordSet& source) {
  if (&source == this) return;
  const int fieldCount = source.FieldCount();
  std::vector<const char*> rows;
  rows.reserve(source.rows_.size());
  RowArena arena;
  // Copies the packed bytes as they are. Only stored rows are taken, not an edit in progress, and
  // dead rows in the source arena are left behind. The copy is complete before this set changes.
  for (const char* r : source.rows_) {
    const std::size_t size = PackedSize(r, fieldCount);
    char* copy = arena.Allocate(size);
    std::memcpy(copy, r, size);
    rows.push_back(copy);
  }
  ReplaceContent(source.defs_, source.Active(), std::move(rows), std::move(arena));
}

void TRecordSet::TakeFrom(TRecordSet& source) {
  if (&source == this) return;
  if (source.State() == TDataSetState::Edit || source.State() == TDataSetState::Insert)
    throw TRecordSetError("记录集正在编辑或追加，不能移交");
  // The rows leave `source` only once this set has accepted the fields.
  const std::size_t garbage = source.garbage_;
  // Passing rvalue references moves nothing yet. If ReplaceContent refuses the fields it throws
  // before taking the rows, and source still has them.
  ReplaceContent(source.defs_, source.Active(), std::move(source.rows_), std::move(source.arena_));
  // The arena came over with its dead rows, while ReplaceContent has reset the count to zero;
  // without this line CompactIfWasteful would underestimate the waste.
  garbage_ = garbage;
  // Needed as well as Close, which returns at once when source is not open.
  source.DropRows();
  source.Close();
}

void TRecordSet::ReplaceContent(const std::vector<TFieldDef>& defs, bool active,
                                std::vector<const char*>&& rows, RowArena&& arena) {
  int filterField = -1;
  std::vector<int> indexFields;
  if (active) {
    // Check this set's filter and index against the incoming fields before changing anything.
    if (filtered_ && filter_) {
      filterField = FindFieldIn(defs, filter_->FieldName);
      if (filterField < 0)
        throw TRecordSetError("过滤条件 " + Quote(filterText_) + " 中的字段不存在: " + filter_->FieldName);
    }
    if (!indexName_.empty()) {
      const TIndexDef& def = *FindIndex(indexName_);
      for (std::string_view name : SplitFieldList(def.Fields)) {
        const int field = FindFieldIn(defs, name);
        if (field < 0) throw TRecordSetError("索引 " + def.Name + " 的字段不存在: " + std::string(name));
        indexFields.push_back(field);
      }
    }
  }

  // From here on the new content is accepted. The filter and index of this set stay and are bound
  // to the new fields; an edit in progress here is discarded without being posted.
  defs_ = defs;
  rows_ = std::move(rows);
  arena_ = std::move(arena);
  garbage_ = 0;
  state_ = active ? TDataSetState::Browse : TDataSetState::Inactive;
  modified_ = false;
  pending_.assign(defs_.size(), std::string());
  filterField_ = filterField;
  indexFields_ = std::move(indexFields);
  view_.clear();
  viewDirty_ = Active();
  hasCurRow_ = false;
  bof_ = true;
  eof_ = !Active();
  Notify(kLayout);
}

std::size_t TRecordSet::MemoryBytes() const {
  // Counts reserved capacity, not used bytes, for the rows and the view. Field definitions, the
  // pending buffers and blocks held by TBlockCache are not included.
  return rows_.capacity() * sizeof(const char*) + view_.capacity() * sizeof(std::uint32_t) +
         arena_.Capacity();
}

}  // namespace vantrel
