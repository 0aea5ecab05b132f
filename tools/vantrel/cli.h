#pragma once

// Shared pieces of the vantrel command line: the context every command runs in, the
// command table entry, and the writers for tables, CSV and JSON (all UTF-8).

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "net/socks_param.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"

namespace vantrel::cli {

enum class TOutputFormat { Table, Csv, Json };

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// A proxy given on the command line, in place of [SocksParam] of Bank.ini.
struct TProxyOverride {
  bool Given = false;          // --proxy
  bool Direct = false;         // --proxy none: no proxy whatever Bank.ini says
  std::uint8_t SocksType = 2;  // as TSocksParam: 0 SOCKS 4, 1 SOCKS 4A, 2 SOCKS 5, 3 HTTP CONNECT
  std::string Host;
  int Port = 0;
  std::optional<std::string> User;      // --proxy-user
  std::optional<std::string> Password;  // --proxy-password; never printed
};

struct TCliContext {
  std::string Home;  // the directory playing the library's directory, with trailing delimiter
  TOutputFormat Format = TOutputFormat::Table;
  std::ostream& Out;
  std::ostream& Err;
  // The run's proxy settings and abort flag, owned by main for the whole run.
  TNetState& Net;
  TProxyOverride Proxy = {};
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
int RunSessionCommand(TCliContext& context, std::span<const std::string> args);
extern const std::string_view SessionCommandUsage;
int RunProbeCommand(TCliContext& context, std::span<const std::string> args);
extern const std::string_view ProbeCommandUsage;
int RunRequestsCommand(TCliContext& context, std::span<const std::string> args);
extern const std::string_view RequestsCommandUsage;
// The commands of a session, one line each (session_command.cpp).
void WriteSessionCommands(std::ostream& out);

// The session's journal command (journal_command.cpp): the trader's journal as rows, and
// the settling of its unknown outcomes after a login (the text to tell, empty for none).
void FillJournalRows(std::string_view trader, TRecordSet& rows);
std::string SettleAfterLogin(TSession& session, std::string_view trader, ITransferSink* log);

// The session over a script: one command per line, results to context.Out, the log
// blocks to context.Err. Returns the exit code (0, ExitFailed or ExitUsage).
int RunSession(TCliContext& context, std::istream& script);
// The same over a session of the caller's, made on context.Net; it stays open afterwards
// only as far as its keep flag says.
int RunSession(TCliContext& context, TSession& session, std::istream& script);

// --proxy KIND ADDRESS: KIND socks4, socks4a, socks5, http or none (ADDRESS then absent),
// ADDRESS host:port. Throws TUsageError.
void ParseProxyKind(std::string_view kind, TProxyOverride& proxy);
void ParseProxyAddress(std::string_view address, TProxyOverride& proxy);
// Loads [SocksParam] of Bank.ini into the session's proxy settings, then puts the command
// line's proxy over it. A stored proxy password that cannot be opened is reported on
// context.Err; the request then goes on without it.
void ApplyProxySettings(TCliContext& context);
extern const std::string_view ProxyOptionsUsage;

// Rows with a header line. Table: columns padded to their display width (CJK characters
// count two). CSV: RFC 4180 quoting, LF line ends.
struct TTextTable {
  std::vector<std::string> Headers;
  std::vector<std::vector<std::string>> Rows;
};
void WriteTable(std::ostream& out, const TTextTable& table);
void WriteCsv(std::ostream& out, const TTextTable& table);
size_t DisplayWidth(std::string_view utf8);

// Collects small writes into chunks that go to `target` whole: a chunk once it is full,
// the rest on a flush and at the end. The stream behind (a locked line buffer before a
// console) is then called once per chunk, not once per comma.
class TChunkBuf : public std::streambuf {
 public:
  explicit TChunkBuf(std::ostream& target) : target_(target) { setp(chunk_, chunk_ + sizeof chunk_); }
  ~TChunkBuf() override { sync(); }
  TChunkBuf(const TChunkBuf&) = delete;
  TChunkBuf& operator=(const TChunkBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();
  std::ostream& target_;
  char chunk_[16 * 1024];
};

// A small streaming JSON writer that places the commas itself. What it writes reaches
// `out` in chunks, and whole once the outermost value is closed.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out) : chunks_(out), out_(&chunks_) {}
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view value);
  void Number(long long value);
  void Bool(bool value);
  void Null();
  // Key followed by a value.
  void Field(std::string_view key, std::string_view value) { Key(key), String(value); }
  void Field(std::string_view key, const char* value) { Key(key), String(value); }
  void Field(std::string_view key, long long value) { Key(key), Number(value); }
  void Field(std::string_view key, int value) { Key(key), Number(value); }
  void Field(std::string_view key, bool value) { Key(key), Bool(value); }

 private:
  void BeforeValue();
  TChunkBuf chunks_;
  std::ostream out_;
  std::vector<bool> hasItems_;  // one per open object or array
  bool afterKey_ = false;
};
// A JSON string literal: quotes, backslashes and control characters escaped (\u00XX
// beyond the short forms); bytes that are not UTF-8 become U+FFFD.
std::string JsonQuoted(std::string_view utf8);

}  // namespace vantrel::cli
