#pragma once

// Bank.ini access with the semantics of the Windows profile API, which deployments
// have relied on for years: names match without regard to case, names and values are
// trimmed, the first matching section and key win, ";" starts a comment line, a value
// wrapped in a matching pair of quotes loses them, text is GBK on disk and UTF-8 here.
// A read looks at the file's stamp and reads and parses it again only when the stamp has
// changed, so a change written by anyone is seen by the next read, and the many reads of
// one dialog share one parse (EditIniAtomically's object works on the file's bytes in
// memory instead).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TIniText;
class TParsedFiles;

struct TIniEntry {
  std::string Key;    // text before the first "=", trimmed; the whole line when there is no "="
  std::string Value;  // text after the first "=", exactly as written (not trimmed); empty without "="
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }
  bool Exists() const;

  // Missing file, section or key -> def.
  std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
  // Decimal, or hexadecimal after a leading "$"; anything else -> def.
  int ReadInteger(std::string_view section, std::string_view ident, int def) const;
  // "0" false, any other number true, anything else -> def.
  bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

  // A key is a line with "=" in the first section of that name; a line without "="
  // only counts for the whole-section reads below.
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view ident) const;
  std::vector<std::string> ReadSections() const;                             // file order, first of each name
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;  // file order

  // The section's lines in file order (comments and blank lines skipped); each gives
  // the text after its first "=" (trimmed, quotes removed as for ReadString), or an
  // empty entry for a line without "=".
  std::vector<std::string> ReadSectionValueList(std::string_view section) const;
  // The section's lines in file order with the key trimmed and the value raw.
  std::vector<TIniEntry> ReadSectionEntries(std::string_view section) const;

  // Writes replace the file atomically and keep every other byte of it (comments,
  // order, encoding, line breaks). Booleans are written "1" or "0". Throw FileError or TextError.
  // - A key that exists gets the new value in its own line; the key as spelled there,
  //   the indent and the spacing before the value stay.
  // - A new key goes after the section's last key line; a new section is appended at
  //   the end, after a blank line.
  // - A value with blanks at either end, or wrapped in quotes itself, is written inside
  //   double quotes, so that it reads back unchanged.
  // - Refused with TextError, file untouched: a line break in a name or value, an empty
  //   name, a key with "=" or starting with ";" or "[", text without a GBK form.
  // - DeleteKey and EraseSection remove every copy, also in repeated sections.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view ident, int value);
  void WriteBool(std::string_view section, std::string_view ident, bool value);
  void DeleteKey(std::string_view section, std::string_view ident);
  void EraseSection(std::string_view section);

  // How many times this process has read a settings file from disk (the read-once checks).
  static std::uint64_t FileReads();

 private:
  friend void EditIniAtomically(const std::string& fileName, const std::function<void(TIniFile&)>& edit);
  // Reads and writes `memory`, the bytes of the file `fileName`, instead of the file.
  TIniFile(std::string fileName, std::string& memory);
  // The file parsed; a missing file reads as an empty one.
  std::shared_ptr<const TIniText> Text() const;
  static TParsedFiles& Parsed();
  // The bytes as they are now (never the parsed copy); a missing file reads as empty, but
  // a file that exists and cannot be read is an error.
  std::string ReadBytesForEdit() const;
  void Store(const std::string& bytes);

  std::string fileName_;
  std::string* memory_ = nullptr;  // not owned
};

// Runs `edit` on the file's bytes in memory, then puts the result in place with one
// atomic write: either every change of `edit` arrives or the file keeps its content (a
// refused value, a read-only or full file). Rethrows what `edit` or the write threw.
// The file's edit lock is held from the read to the write: two programs editing at
// once take turns, and each edit works on the file as the other one left it.
void EditIniAtomically(const std::string& fileName, const std::function<void(TIniFile&)>& edit);

// The integer and boolean rules of the reads above, for values that come from elsewhere.
// The text is taken exactly as given (no trimming); false leaves `value` unchanged.
// Hexadecimal takes up to 32 bits ("$FFFFFFFF" is -1); a decimal outside int is not a number.
bool ParseIniInteger(std::string_view text, int& value);
bool ParseIniBool(std::string_view text, bool& value);

}  // namespace vantrel
