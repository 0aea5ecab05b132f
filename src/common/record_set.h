#pragma once

// In-memory record set: a table whose fields are defined at run time, rows kept in
// arrival order, an optional filter and named sort indexes, shown to grids through
// TDataSource (data_source.h).
//
// Not thread-safe: a record set, its data sources and their viewers belong to the
// user-interface thread. Nothing here locks but the cache of row blocks that record sets
// share (see RowArena).
//
// Storage. Each committed row is one packed run of bytes: a byte giving the offset width
// (1, 2 or 4), the end offset of every field, then the field texts back to back. A
// 600-character field holding 5 characters costs 5 bytes plus its offset. Rows sit back
// to back in large blocks (no allocation per row); an edited or deleted row leaves its old
// bytes behind until they outweigh the live rows, when the blocks are repacked. The current view (rows that
// pass the filter, in index order) is a vector of row numbers, so row i of the view is
// reached in O(1) (CellText) and a grid can draw only the rows it shows.
//
// Values are UTF-8 text. Typed fields keep a canonical text: integers in decimal, floats
// in shortest fixed notation, dates as "yyyy-mm-dd"; an empty text is a null value.
// String sizes count characters, not bytes, and are checked on Post: a value that is
// too long is an error, not cut short, because a shortened account number or amount
// would look complete and be wrong. A field may instead declare its size only
// (TStringSize::Declared): what another system sent is kept whole, however long.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TDataSource;
class TRecordSet;

// A misuse of a record set or bad input to it; the message is for the user.
class TRecordSetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Unknown is accepted as a definition but refused by CreateDataSet.
enum class TFieldType { Unknown, String, Integer, Float, Date };

// What the Size of a String field means.
enum class TStringSize : std::uint8_t {
  Limit,     // Post refuses a longer value
  Declared,  // the size the field declares; a longer value is stored whole
};

struct TFieldDef {
  std::string Name;  // case kept; look-ups ignore ASCII case
  TFieldType DataType = TFieldType::String;
  int Size = 0;  // characters of String fields, unused otherwise
  TStringSize SizeRule = TStringSize::Limit;
};

struct TIndexOptions {
  bool Descending = false;
  bool CaseInsensitive = false;  // ASCII letters only; other text has no case
};

struct TIndexDef {
  std::string Name;
  std::string Fields;  // field names separated by ";"
  TIndexOptions Options;
};

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// A handle to one field of a record set, reading and writing the current row.
// Cheap to copy; valid while the record set keeps its field definitions.
class TField {
 public:
  TField(TRecordSet& set, int index) : set_(&set), index_(index) {}

  int Index() const { return index_; }
  const std::string& FieldName() const;
  TFieldType DataType() const;
  int Size() const;

  std::string AsString() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  bool IsNull() const;

  void SetAsString(std::string_view value);
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void Clear();

 private:
  TRecordSet* set_;
  int index_;
};

class TRecordSet {
 public:
  TRecordSet();
  ~TRecordSet();  // bound data sources are left without a record set
  TRecordSet(const TRecordSet&) = delete;
  TRecordSet& operator=(const TRecordSet&) = delete;

  // --- Field definitions (only while closed) ---
  void ClearFieldDefs();
  // Throws on an empty or repeated name (case ignored) or a String size below 1.
  void AddFieldDef(std::string_view name, TFieldType type, int size = 0,
                   TStringSize sizeRule = TStringSize::Limit);
  const std::vector<TFieldDef>& FieldDefs() const { return defs_; }
  int FieldCount() const { return static_cast<int>(defs_.size()); }
  const TFieldDef& FieldDef(int index) const;
  int FieldIndex(std::string_view name) const;  // -1 when there is no such field
  TField FieldByName(std::string_view name);    // throws when there is no such field
  TField Fields(int index);                     // throws when out of range

  // --- Opening and closing ---
  // Opens an empty record set with the current definitions (closing it first when
  // open). The filter and the selected index stay and must fit the new fields.
  void CreateDataSet();
  void Close();  // drops all rows; definitions, filter and indexes stay
  bool Active() const { return state_ != TDataSetState::Inactive; }
  TDataSetState State() const { return state_; }
  void EmptyDataSet();  // removes every row, stays open

  // --- Rows ---
  // Append first posts a pending modified row (or drops an unmodified one), as do the
  // moves, filter and index changes below. Edit while already editing or appending does
  // nothing.
  void Append();
  void Edit();
  void Post();  // commits the pending row; on error the row stays pending
  // Append, SetText of each value in field order (fields past the last value empty) and
  // Post in one step, without the pending row: for bulk loads. A value that SetText or
  // Post would refuse throws with their message and appends nothing. More values than
  // fields throw.
  void AppendRecord(std::span<const std::string_view> values);
  // AppendRecord for each record in turn: `values` holds them one after the other,
  // `perRecord` values each, the last one possibly short. Faster while display updates
  // are off. Records before one that throws stay appended.
  void AppendRecords(std::span<const std::string_view> values, std::size_t perRecord);
  // Records written by the caller straight into the set's storage, one after another,
  // as AppendRecord would append them: Begin gives room for a record whose field texts,
  // back to back and each followed by one byte that is not part of it, take at most
  // `maxStored` bytes; Commit takes it with the end of each field's text and that byte.
  // Viewers hear of the rows once, when the writer goes; a record begun and not committed
  // is dropped. While display updates are off and the fields keep what they are given,
  // nothing is copied again.
  class TRowWriter {
   public:
    TRowWriter(TRecordSet& set, std::size_t fields);
    TRowWriter(const TRowWriter&) = delete;
    TRowWriter& operator=(const TRowWriter&) = delete;
    ~TRowWriter();
    // Offsets are laid out for `expectedStored` bytes of texts; a row that turns out to
    // need other ones costs a move of its texts.
    char* Begin(std::size_t maxStored, std::size_t expectedStored);
    void Commit(const std::uint32_t* ends);

   private:
    TRecordSet& set_;
    std::size_t fields_;
    bool straight_ = false;   // rows written in the arena (else drafted, then AppendRecord)
    bool atViewEnd_ = false;  // every row joins the end of the view
    std::size_t before_ = 0;  // rows before the first one written
    char* row_ = nullptr;     // the row begun
    std::size_t reserved_ = 0;
    unsigned width_ = 1;
    std::string draft_;
    std::vector<std::string_view> views_;
  };
  void Cancel();  // discards the pending row
  // Removes the current row (or discards a pending appended one). The next row becomes
  // current; after removing the last row the new last row is current with Eof true.
  void Delete();
  bool Modified() const { return modified_; }

  // --- Navigation over the current view (filter and index applied) ---
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const;
  bool Bof() const;
  int RecordCount() const;  // visible rows
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecNo() const;         // 1-based position of the current row; 0 with no current committed row
  void SetRecNo(int recNo);  // clamps into 1..RecordCount
  // Moves to the first visible row whose field equals the value as the filter compares
  // ("=" with an unquoted literal); returns false and stays put when none does.
  bool Locate(std::string_view fieldName, std::string_view value);

  // --- Values of the current row (the pending row while editing or appending) ---
  // With no current row the values read empty / 0. Setting needs Edit or Append.
  std::string GetText(int field) const;
  std::int64_t GetInteger(int field) const;  // empty -> 0; text that is no integer throws
  double GetFloat(int field) const;          // empty -> 0; text that is no number throws
  bool IsNull(int field) const;
  void SetText(int field, std::string_view value);  // typed fields check and normalise here
  void SetInteger(int field, std::int64_t value);
  void SetFloat(int field, double value);

  // Row `row` (0-based) of the current view, for drawing: O(1), no copy. The text stays
  // valid until the record set changes. Throws std::out_of_range on a bad row or field
  // or a closed record set. A pending (unposted) row is not part of the view.
  std::string_view CellText(int row, int field) const;
  // Asks the processor to fetch rows first .. first + count - 1 of the view ahead of
  // CellText: a grid scrolled to rows it has not shown lets their memory arrive together
  // instead of one row after another. Rows outside the view are left out.
  void PrefetchRows(int first, int count) const;

  // --- Display updates ---
  // Nested; while any is in force, bound data sources hear nothing. The last
  // EnableControls tells them once, with the strongest change that happened meanwhile.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // --- Filter: "field op literal", op one of = <> < > <= >= ---
  // Field names ignore case. 'quoted' literals compare as text ('' is a quote); an unquoted
  // literal compares by value: numerically when both sides are decimal numbers, as dates
  // on a Date field, else as text. A syntax error throws here and keeps the old filter;
  // a field that the record set lacks throws when the filter is applied (open and filtered).
  void SetFilter(std::string_view expression);
  const std::string& Filter() const { return filterText_; }
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }

  // --- Indexes ---
  // Names ignore case and must be unique. Sorting is stable (ties keep arrival order) and
  // by field type: numbers numerically, dates by date, strings as text (by code point).
  // Empty values sort first (last when descending).
  void AddIndex(std::string_view name, std::string_view fields, TIndexOptions options = {});
  void DeleteIndex(std::string_view name);   // the current one leaves arrival order behind
  void ClearIndexes();                       // all definitions, and the current index name
  void SetIndexName(std::string_view name);  // "" = arrival order; unknown name throws
  const std::string& IndexName() const { return indexName_; }
  const std::vector<TIndexDef>& IndexDefs() const { return indexes_; }

  // --- Copy ---
  // Replaces field definitions and rows (all committed rows of `source`, in arrival order,
  // whatever its filter). This record set's filter and indexes stay; it ends on its first row.
  void CopyFrom(const TRecordSet& source);
  // As CopyFrom, but the rows move: `source` is left closed, with its field definitions
  // and no rows. On an error (this set's filter or index does not fit) neither changes.
  void TakeFrom(TRecordSet& source);

  // Bytes held for rows and the view (buffers as requested, without allocator overhead).
  std::size_t MemoryBytes() const;

 private:
  friend class TDataSource;

  enum Change : unsigned { kNone = 0, kMoved = 1, kData = 2, kLayout = 4 };
  enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
  struct FilterExpr {
    std::string FieldName;
    Op Operator = Op::Eq;
    std::string Literal;
    bool Quoted = false;
  };
  // Packed rows back to back in blocks that never move, so a row's address stays valid
  // while the row is live. Blocks grow from small to kMaxBlock, so a small set stays small.
  // Full-size blocks given back go to a process-wide cache (at most 16 MB, under a lock)
  // for the next large set, so a large reply that replaces another reuses its memory.
  class RowArena {
   public:
    RowArena() = default;
    RowArena(RowArena&& other) noexcept { *this = std::move(other); }
    RowArena& operator=(RowArena&& other) noexcept;  // leaves `other` empty
    ~RowArena() { Clear(); }
    char* Allocate(std::size_t size) {
      if (size > left_) return AllocateInNewBlock(size);
      char* p = next_;
      next_ += size;
      left_ -= size;
      return p;
    }
    // The last `size` bytes of the latest allocation back, for the next one.
    void GiveBack(std::size_t size) {
      next_ -= size;
      left_ += size;
    }
    void Clear();
    std::size_t Capacity() const { return capacity_; }

   private:
    char* AllocateInNewBlock(std::size_t size);
    struct Block {
      std::unique_ptr<char[]> Data;
      std::size_t Size = 0;
    };
    std::vector<Block> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t capacity_ = 0;
    std::size_t nextBlock_ = 0;
  };

  bool TakesRowsStraight(std::size_t perRecord) const;
  bool AppendsAtViewEnd() const;
  // `count` rows made by makeRow(i) in the arena, placed as AppendRecord places them.
  template <typename TMakeRow>
  void AppendRows(std::size_t count, TMakeRow makeRow);
  void PlaceStraightRow(const char* row, bool atViewEnd);
  void SettleStraightRows(std::size_t before, bool atViewEnd);
  void CheckActive() const;
  void CheckInactive() const;
  void CheckField(int field) const;
  void CheckBrowseMode();
  void RequireEditing() const;
  std::string_view CommittedValue(std::uint32_t row, int field) const;
  std::string_view CurrentValue(int field) const;
  bool HasCurrent() const;

  bool RowPasses(std::uint32_t row) const;
  bool ValueMatches(int field, std::string_view value, const FilterExpr& expr) const;
  int ResolveFilterField(const std::optional<FilterExpr>& expr, std::string_view text) const;
  std::vector<int> ResolveIndexFields(const TIndexDef& def) const;
  const TIndexDef* FindIndex(std::string_view name) const;
  bool RowLess(std::uint32_t a, std::uint32_t b) const;

  void EnsureView() const;
  void RebuildView() const;
  void SortView() const;
  void PlaceInView(std::uint32_t row) const;
  void SetCurrentPos(std::size_t pos) const;
  // A value as SetText stores it (typed fields normalised; `scratch` may hold the result)
  // and as Post accepts it (String sizes); throws as they do.
  std::string_view StoredValue(int field, std::string_view value, std::string& scratch) const;
  void CheckStoredSize(int field, std::string_view stored) const;
  // Places a newly packed row after the others, as Post does for an appended row.
  void CommitAppended(const char* row);
  void DropRows();
  void NoteGarbage(const char* row);
  void CompactIfWasteful();
  // The content of another set, checked against this set's filter and index first.
  void ReplaceContent(const std::vector<TFieldDef>& defs, bool active, std::vector<const char*>&& rows,
                      RowArena&& arena);

  void Notify(unsigned change);
  void SendToSources(unsigned change);
  void AttachSource(TDataSource* source);
  void DetachSource(TDataSource* source);

  std::vector<TFieldDef> defs_;
  TDataSetState state_ = TDataSetState::Inactive;
  std::vector<const char*> rows_;  // packed rows in arena_, arrival order; a row's number is its place here
  RowArena arena_;
  std::size_t garbage_ = 0;  // bytes of arena_ no row uses any more

  // The view is derived from rows_, the filter and the index; it may be rebuilt lazily
  // (bulk appends under an index with controls disabled), hence mutable.
  mutable std::vector<std::uint32_t> view_;
  mutable bool viewDirty_ = false;
  mutable std::size_t curPos_ = 0;    // place in view_, valid when the view is not dirty
  mutable std::uint32_t curRow_ = 0;  // row number of the current row
  mutable bool hasCurRow_ = false;
  mutable bool eof_ = true;
  mutable bool bof_ = true;

  std::vector<std::string> pending_;         // values of the row being edited or appended
  std::vector<std::string_view> packViews_;  // reused by packing, so a row costs no allocation
  std::vector<std::string> packScratch_;
  std::uint32_t editRow_ = 0;
  bool modified_ = false;

  std::string filterText_;
  std::optional<FilterExpr> filter_;
  bool filtered_ = false;
  int filterField_ = -1;  // resolved while open and filtered

  std::vector<TIndexDef> indexes_;
  std::string indexName_;
  std::vector<int> indexFields_;  // resolved fields of the current index while open
  TIndexOptions indexOptions_;

  int disableCount_ = 0;
  unsigned pendingChange_ = kNone;
  std::vector<TDataSource*> sources_;  // not owned; each unregisters itself
};

// Suspends display updates for a scope, also when it is left by an exception.
class TDisableControlsScope {
 public:
  explicit TDisableControlsScope(TRecordSet& set) : set_(set) { set_.DisableControls(); }
  ~TDisableControlsScope() { set_.EnableControls(); }
  TDisableControlsScope(const TDisableControlsScope&) = delete;
  TDisableControlsScope& operator=(const TDisableControlsScope&) = delete;

 private:
  TRecordSet& set_;
};

}  // namespace vantrel
