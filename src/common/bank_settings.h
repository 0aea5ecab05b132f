#pragma once

// Every fixed key the module reads from Bank.ini, in one table, and the effective
// configuration of a file: each fixed key with the value the module would use and
// where it came from, plus the parts whose keys are formed at run time (server list,
// return codes, value lists, grid sections) read the way their readers read them.
// The proxy password never leaves this unit: only whether one is set.
//
// The table is where each fixed key's default is written: every reader of a fixed key
// goes through the typed reads below, and a value that starts as a default before any
// file is read takes it from SettingDefault*.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"
#include "common/server_entries.h"

namespace vantrel {

enum class TSettingType { String, Integer, Boolean, Colour };

// Adjustments a reader makes after the plain typed read.
enum class TReadRule {
  Plain,
  UpperCase,        // kept upper-cased by its reader
  SocksType,        // a value above 3 is read as 2 (SOCKS 5)
  ZeroOrOne,        // a value other than 0 and 1 is read as the default
  EmptyIsLoopback,  // an empty value is read as the default (the loopback address)
  SocksCredential,  // read only when UseSocks and SocksAuth are both on
  SocksSecret,      // as SocksCredential, and never shown
  AtLeastOne,       // a value below 1 is read as the default: a limit that cannot be switched off
};

struct TSettingKey {
  std::string_view Section;
  std::string_view Key;
  TSettingType Type = TSettingType::String;
  // Text form of the default: "127.0.0.1", "12345", "1"/"0", a colour as decimal.
  std::string_view Default;
  std::string_view Meaning;
  TReadRule Rule = TReadRule::Plain;
  // The grid look has built-in values of its own when Bank.ini does not exist at all.
  std::optional<std::string_view> DefaultWithoutFile = std::nullopt;
};

// The whole table, in file order of a typical Bank.ini.
std::span<const TSettingKey> BankSettingKeys();
// Section and key matched without regard to case; nullptr when the key is not fixed.
const TSettingKey* FindSettingKey(std::string_view section, std::string_view key);

std::string_view SettingTypeName(TSettingType type);  // "string", "integer", "boolean", "colour"

// As FindSettingKey, for code that names a fixed key: a key not in the table is a
// programming error and throws std::logic_error.
const TSettingKey& SettingKey(std::string_view section, std::string_view key);

// Typed reads of a fixed key, with the ini rules of TIniFile and the table's default:
// DefaultWithoutFile when the file does not exist and the key has one, else Default.
// The reads apply the key's rule where it belongs to the value: UpperCase, SocksType
// (above 3 is 2; a negative type stays for the caller), ZeroOrOne and EmptyIsLoopback (an empty
// value is the default). Whether a credential is read at all is the caller's decision.
// A key not in the table, or read as another type than the table gives, throws
// std::logic_error.
std::string ReadSettingString(const TIniFile& ini, std::string_view section, std::string_view key);
int ReadSettingInteger(const TIniFile& ini, std::string_view section, std::string_view key);
bool ReadSettingBool(const TIniFile& ini, std::string_view section, std::string_view key);
std::uint32_t ReadSettingColour(const TIniFile& ini, std::string_view section, std::string_view key);

// A fixed key's default alone (the file-exists default), for values that hold it until
// a file is read. Unknown keys and other types throw std::logic_error as above.
std::string SettingDefaultString(std::string_view section, std::string_view key);
int SettingDefaultInteger(std::string_view section, std::string_view key);
bool SettingDefaultBool(std::string_view section, std::string_view key);
std::uint32_t SettingDefaultColour(std::string_view section, std::string_view key);

// A code column of a result grid: it shows the pick-list text of its key-list code.
struct TGridCodeColumn {
  std::string_view Grid;  // grid section name
  std::string_view Field;
  std::string_view KeySection;
  std::string_view PickSection;
};
std::span<const TGridCodeColumn> GridCodeColumns();

// The grids dressed from Bank.ini: named form (field names are the keys) or numbered
// form (field names "Col" + tag).
struct TGridNode {
  std::string_view Section;
  bool Numbered = false;
  std::string_view Meaning;
};
std::span<const TGridNode> GridNodes();

enum class TSettingSource { File, Default, NotRead };
std::string_view SettingSourceName(TSettingSource source);  // "file", "default", "not-read"

struct TEffectiveSetting {
  TSettingKey Key;
  // Shown form: text; decimal integer; "1"/"0"; colour as "$00BBGGRR"; a password as
  // "(已设置)" or "(未设置)".
  std::string Value;
  int Number = 0;  // integer, boolean (0/1) and colour settings
  TSettingSource Source = TSettingSource::Default;
  std::string Note;  // why the value differs from a plain read of the file, in Chinese
};

// A section read as a list of values, keys ignored.
struct TValueList {
  std::string Section;
  std::vector<std::string> Values;
  std::string Note;  // a rule the list breaks (wrong count, unequal pair), in Chinese
};

// A section whose keys are looked up by name at run time.
struct TKeyedSection {
  std::string Section;
  std::vector<TIniEntry> Entries;  // values trimmed as ReadString gives them
};

struct TGridSummaryColumn {
  std::string Field;
  std::string Title;
  // The items of the nine lists for this column; empty when a list has no item for it.
  // In the numbered form DBWidth and DataType come from the column's place in ascending
  // tag order, as the record set's fields are made.
  std::string Width, Total, Visual, Tag, Align, Color, Style, DBWidth, DataType;
};

struct TGridSummary {
  std::string Section;
  bool Numbered = false;
  bool Present = false;
  std::vector<TGridSummaryColumn> Columns;
  std::vector<std::string> Problems;  // in Chinese
};

struct TEffectiveConfig {
  std::string FileName;
  bool FileExists = false;
  std::vector<TEffectiveSetting> Settings;  // one per fixed key, table order
  std::vector<TServerEntry> Servers;        // entries 1 .. Count
  std::vector<TKeyedSection> Lookups;       // ReturnCode, WaterState, IOLabel, IOButton, FrozenCols, Hint…
  std::vector<TValueList> Lists;    // field lists, captions, combo items, code lists, GridMenu, …Index
  std::vector<TGridSummary> Grids;  // GridNodes() order
};

TEffectiveConfig ReadEffectiveConfig(const TIniFile& ini);

// The configuration flattened to section / key / value / source rows for tables and CSV.
struct TConfigRow {
  std::string Section;
  std::string Key;
  std::string Value;
  std::string Source;
};
std::vector<TConfigRow> EffectiveConfigRows(const TEffectiveConfig& config);

}  // namespace vantrel
