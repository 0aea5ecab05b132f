#pragma once

// Shared pieces of the vantrel command line: the context every command runs in, the
// command table entry, and the writers for tables, CSV and JSON (all UTF-8).

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cli {

enum class TOutputFormat { Table, Csv, Json };

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

struct TCliContext {
  std::string Home;  // the directory playing the library's directory, with trailing delimiter
  TOutputFormat Format = TOutputFormat::Table;
  std::ostream& Out;
  std::ostream& Err;
};

// Thrown by a command for wrong arguments; main prints the message and the usage, exit 2.
struct TUsageError {
  std::string Message;
};

struct TCliCommand {
  std::string_view Name;
  std::string_view Usage;  // lines shown under "命令:", each starting with the command name
  int (*Run)(TCliContext& context, std::span<const std::string> args);
};

// The commands, one file each (config_command.cpp, ...).
int RunConfigCommand(TCliContext& context, std::span<const std::string> args);
extern const std::string_view ConfigCommandUsage;

// Rows with a header line. Table: columns padded to their display width (CJK characters
// count two). CSV: RFC 4180 quoting, LF line ends.
struct TTextTable {
  std::vector<std::string> Headers;
  std::vector<std::vector<std::string>> Rows;
};
void WriteTable(std::ostream& out, const TTextTable& table);
void WriteCsv(std::ostream& out, const TTextTable& table);
size_t DisplayWidth(std::string_view utf8);

// A small streaming JSON writer that places the commas itself.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out) : out_(out) {}
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view value);
  void Number(long long value);
  void Bool(bool value);
  // Key followed by a value.
  void Field(std::string_view key, std::string_view value) { Key(key), String(value); }
  void Field(std::string_view key, const char* value) { Key(key), String(value); }
  void Field(std::string_view key, long long value) { Key(key), Number(value); }
  void Field(std::string_view key, int value) { Key(key), Number(value); }
  void Field(std::string_view key, bool value) { Key(key), Bool(value); }

 private:
  void BeforeValue();
  std::ostream& out_;
  std::vector<bool> hasItems_;  // one per open object or array
  bool afterKey_ = false;
};
std::string JsonQuoted(std::string_view utf8);

}  // namespace vantrel::cli
