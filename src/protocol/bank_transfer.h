#pragma once

// Base of every middleware request: settings, connect on demand, the request body and
// header, the send/receive cycle with multi-packet replies and key packets, decoding
// of replies into DataSet, and the transfer log. Execute never throws: it returns false
// and LastMsg says why.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/data_source.h"
#include "common/ini_file.h"
#include "common/record_set.h"
#include "common/secret.h"
#include "protocol/bank_paras.h"
#include "protocol/request_descriptor.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"

namespace vantrel {

// A value of a reply that cannot be decoded (a money field that is no number, a row the
// record set cannot store). The message names the field, never the value.
class TReplyDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one Execute did with its request: the kind, the middleware's return code of a
// failed reply and the message for the trader (LastMsg).
struct TExecuteOutcome {
  enum TKind : std::uint8_t {
    NotRun,  // no Execute yet
    Done,
    // Done, but a value of its reply could not be decoded (or its fields do not fit the
    // filter or index of DataSet), or its reply broke off after a packet that succeeded:
    // only a request that moves money does that, because the middleware has done what it
    // asked (failing it would invite the trader to send it again). DataSet then holds no
    // rows, neither of this reply nor of an earlier one, and the message and a log block
    // at level 2 say that the reply could not be shown.
    DoneReplyIncomplete,
    Refused,  // refused before anything was sent: a value, a selector, the encoding
    NotSent,  // no connection, or the connection failed before a byte was written
    Failed,   // the middleware answered with an error, or a query's reply failed
    // A request that moves money or changes the funds password was written (some of it)
    // but no whole reply came: the read timed out, the connection was lost or the reply
    // was broken, so the middleware may have done it. Nothing is ever sent again by
    // itself; the caller should offer the matching details query (for the password, one
    // read-only request with the new password).
    Unknown,
  };
  TKind Kind = NotRun;
  std::string Code;
  std::string Message;
};

class TBankTransfer {
 public:
  // In this order: Paras (the session's settings), Quiet, LogEnabled, DecodeMode,
  // KeepConnection := Paras.ConnectStyle, FileLogEnabled, DataSet bound to DataSource,
  // Ini on AppPath + "Bank.ini", and the shared client's connection events bound to this
  // object (the most recently constructed request object hears them). `session`
  // outlives the request.
  explicit TBankTransfer(TSession& session);
  virtual ~TBankTransfer();  // unbinds the connection events when they are bound here
  TBankTransfer(const TBankTransfer&) = delete;
  TBankTransfer& operator=(const TBankTransfer&) = delete;

  TSession& Session;
  ITransferSink* NotifyWnd = nullptr;
  TBankParas Paras;
  std::string LastMsg;
  std::string BankID;
  TRecordSet DataSet;
  TDataSource DataSource;
  std::string Caption;
  std::uint8_t DecodeMode = 0;
  std::string SubCode;
  bool LogEnabled = true;
  bool FileLogEnabled = true;
  TIniFile Ini;
  std::string ReturnCode;  // of this Execute's failed reply; cleared when Execute starts
  bool Quiet = true;
  std::string ReturnMsg;  // likewise

  // Describe -> check and encode the request (nothing is sent when a value cannot go on
  // the wire) -> OpenConnection -> SendRequest. LastMsg, ReturnCode, ReturnMsg and the
  // outcome are cleared first. Every false return leaves
  // LastMsg saying why and has logged it (a refusal before sending at level 2; for a
  // request that moves money with the note that nothing was sent).
  virtual bool Execute();

  // The last Execute's outcome (SendRequest called alone settles it too); LastMsg and
  // ReturnCode are its message and code.
  TExecuteOutcome Outcome() const { return {outcome_, ReturnCode, LastMsg}; }

  // The last Execute ended because the user cancelled it (取消 of the form's wait, the
  // form closing); its log block has told the trader so.
  bool Cancelled() const { return cancelled_; }

  // How many times Execute has been called: a caller compares it to tell whether the
  // request ran since it last looked.
  std::uint64_t Executions() const { return executions_; }
  // What the last Execute did with the request, as one sentence for the trader: nothing
  // was sent (no money moved), the middleware answered (that answer has been told), or,
  // for a request that moves money, the outcome is unknown.
  std::string DeliveryNote() const;

  // One property of a request, by the name of the body field (or selector) it carries.
  struct TProperty {
    std::string_view Name;
    std::string* Text = nullptr;       // a string property
    std::uint8_t* Selector = nullptr;  // a one-byte selector (Direction, RateKind)
    TSecret* Secret = nullptr;         // a password property
  };
  // How a property goes into the body.
  enum class TFieldRule : std::uint8_t {
    Sent,            // in list order, before TradeDate and TradeTime
    SentAfterStamp,  // after TradeDate and TradeTime
    SentFixed,       // at its place, always with the field's fixed value
    NotSent,         // accepted from the caller only (and every selector)
  };
  struct TField {
    TProperty Property;
    TFieldRule Rule = TFieldRule::Sent;
    std::string_view Fixed = {};
  };
  // The request's properties (its fields in list order, then BankID and SubCode) for
  // name-based access by the command-line client; empty for a bare base object.
  virtual std::vector<TProperty> Properties();

  // What the request class is; nullptr for a bare base object.
  const TRequestDescriptor* Descriptor() const { return descriptor_; }

  // Text look-ups in Bank.ini ([Values], [ReturnCode]); empty when missing.
  std::string ValueText(std::string_view key) const;
  std::string ReturnCodeText(std::string_view code) const;

  // One log block: to the trader's .mlog file and to NotifyWnd; nothing when
  // LogEnabled is false. A file that cannot be written never loses the message: it
  // still reaches NotifyWnd, followed by a block (level 2) that names the file, and
  // the first time for a file also by a notification of its own.
  void LogEvent(std::string_view message, int level);
  // The file step alone (nothing when FileLogEnabled is false).
  void AppendLogFile(std::string_view block);
  // The block of a message as LogEvent builds it (lines ended by CR LF), UTF-8.
  std::string LogBlock(std::string_view message) const;
  // LogPath + the trader number of Paras (trimmed, made safe) + yyyymmdd + ".mlog".
  std::string LogFileName() const;

  // The clock for TradeDate/TradeTime and the log (tests replace it).
  LocalClock Clock = NowLocal;

  static std::string FormatDate(std::string_view text);  // 20240131 -> 2024-01-31
  static std::string FormatTime(std::string_view text);  // 093005 -> 09:30:05

 protected:
  // What a subclass sends: the trade code, the body fields in order (TradeDate and
  // TradeTime included where the request puts them), and a header patch applied after
  // the header is built. Returning false sends nothing (set LastMsg to say why).
  struct TRequestLayout {
    std::string TradeCode;
    std::vector<std::pair<std::string, std::string>> Fields;  // UTF-8 names and values
    std::function<void(std::string& header)> PatchHeader;
  };
  // The descriptor's trade for the selector's value and the fields by their rules, with
  // TradeDate and TradeTime; a selector value without a trade is refused.
  virtual bool Describe(TRequestLayout& layout);

  // The fields of a request class bound to one object's members: called when they are
  // first needed, once the object is whole.
  using TFieldBinder = std::vector<TField> (*)(TBankTransfer& request);
  // A request class: the base construction, then Caption (the first trade's),
  // DecodeMode and Quiet from the descriptor.
  TBankTransfer(TSession& session, const TRequestDescriptor& descriptor, TFieldBinder bindFields = nullptr);
  // Fields bound by the class's constructor instead.
  void UseFields(std::vector<TField> fields) { fields_ = std::move(fields); }

  // How Execute gets its connection: EnsureConnected. The login overrides it to connect
  // to its own target and fill LoginInfo; it must report its failure as ConnectTo does.
  virtual bool OpenConnection();

  // The wire form of a layout: GBK header (100 bytes, patched) and body.
  struct TEncodedRequest {
    std::string TradeCode;
    std::string Header;
    std::string Body;
  };
  // Refuses (false, LastMsg set and logged, nothing sent) a name or value with 0x08, CR
  // or LF, text without a GBK form, more than 255 fields, and data longer than one
  // packet can frame (9999 bytes).
  bool EncodeRequest(const TRequestLayout& layout, TEncodedRequest& request);

  // Local date "yyyymmdd" and time "hhmmss" from Clock.
  std::string TradeDateNow() const;
  std::string TradeTimeNow() const;

  TProxyTCPClient& GetClient();  // the shared client with the session proxy settings applied
  // Connects the shared client to host:port with the connect time-out timeOut. On an
  // error: LastMsg := hn0001 (for a request that moves money, plus a note that nothing
  // was sent), logged with the error's message at level 2; false.
  bool ConnectTo(const std::string& host, int port, int timeOut);
  bool ConnectToServer();  // ConnectTo with LoginInfo's Host, Port and TimeOut
  // True at once when the shared client is connected and the connection is quiet; a
  // connection the peer closed, broke or wrote to unasked is closed first (the
  // disconnected event logs it and restores the default key). Else ConnectToServer.
  bool EnsureConnected();
  // The send/receive cycle over the shared client; true when a reply packet succeeded.
  // Sets the client's read time-out from Paras.ReadTimeOut first. A reply past one of its
  // bounds (Paras' MaxReplyBytes, MaxReplyPackets, MaxReplyRows, and RequestTimeOut for
  // the whole request, from the start of Execute) is an error of the cycle, and its
  // memory is given back. A reply is whole only when its last packet has arrived: broken
  // off after a packet that succeeded (an error packet, a lost connection, a bound), a
  // request that moves money stays a success (DoneReplyIncomplete), LastMsg saying so
  // (never with a later error's text), and a query fails saying why, DataSet keeping what
  // it had. A whole successful reply without records empties DataSet. After an error of the
  // cycle the connection is closed; for a trade code that moves money, when no packet had
  // succeeded, LastMsg then says the outcome is unknown once any byte of the request was
  // written, and that nothing was sent otherwise; for the password change it says, once
  // written, that the change's outcome is unknown. Nothing is ever sent again by itself.
  // The reply is decoded aside and DataSet takes it when every value of it decoded, so a
  // bound grid never shows part of a reply as the whole; the successes of its packets
  // (Quiet false) are logged then. A value that cannot be decoded (or fields that do not
  // fit the filter or index of DataSet) fails the request: LastMsg := hn0004 + " : " +
  // the reason, logged at level 1, no success logged, and DataSet keeps the previous
  // reply. For a trade code that moves money the request stays a success with
  // the outcome DoneReplyIncomplete. The rest of the reply is read all the same.
  bool SendRequest(std::string header, const std::string& body, std::string_view tradeCode);

  // Decoding of one successful packet's body items (GBK, as SplitBody gives them) into
  // `target`. With rebuild true and at least fieldCount items the fields are replaced
  // (string fields declaring 600 characters that keep longer values whole); returns
  // whether they were. A value that cannot be decoded throws TReplyDecodeError, and
  // what `target` then holds is no reply to show; names that cannot form fields (repeated
  // or empty) throw the record set's error.
  bool FillDataSet(TRecordSet& target, const std::vector<std::string>& items, std::size_t fieldCount,
                   bool rebuild);
  // The same straight from a packet's body (GBK), item by item, as SendRequest decodes.
  bool FillDataSet(TRecordSet& target, std::string_view body, std::size_t fieldCount, bool rebuild);
  // Item fieldCount + column of the items, or empty.
  static std::string GetReplyValue(const std::vector<std::string>& items, std::size_t fieldCount,
                                   std::size_t column);

 private:
  friend class TSession;
  void ClientConnected();
  void ClientDisconnected();
  // How a decoded column is shown: looked up once per packet, not once per value.
  enum class TValueFormat : std::uint8_t { Unknown, AsReceived, Money, Date, Time };
  TValueFormat ColumnFormat(const std::string& fieldName) const;
  static std::string FormatDecodedValue(TValueFormat format, const std::string& fieldName, std::string value);
  // The same written at `out`, which has FormattedRoom(value.size()) characters; returns the end.
  static char* FormatDecodedValueInto(TValueFormat format, const std::string& fieldName,
                                      std::string_view value, char* out);
  static constexpr std::size_t FormattedRoom(std::size_t valueSize) { return valueSize + 24; }
  // The same for the values replies usually hold (ASCII dates and times, whole fen of
  // digits alone), inline in the decoding loop; nullptr for any other, which takes the way above.
  // `ascii`: the value is known to be plain ASCII.
  static char* FormatUsualInto(TValueFormat format, std::string_view value, bool ascii, char* out);
  // FillDataSet over any source of items with bool Next(std::string_view&).
  template <typename TItems>
  bool FillFrom(TRecordSet& target, TItems items, std::size_t fieldCount, bool rebuild);

  // Execute's refusal before anything was written: LastMsg (a general one when empty)
  // logged at level 2; false.
  bool RefuseUnsent();
  // The journal's state line for the request just sent, once its outcome is settled.
  void NoteJournalOutcome(const TJournalTicket& journal);

  const TRequestDescriptor* descriptor_ = nullptr;
  std::vector<TField> fields_;
  TFieldBinder bindFields_ = nullptr;  // until the fields are bound
  const std::vector<TField>& Fields();
  std::string tradeCode_;  // of the Execute under way, for the messages that depend on it
  std::uint64_t executions_ = 0;
  TExecuteOutcome::TKind outcome_ = TExecuteOutcome::NotRun;
  bool replyIncomplete_ = false;  // of the reply under way: see DoneReplyIncomplete
  bool outcomeUnknown_ = false;   // of the request under way: see Unknown
  // The send/receive cycle's outcome, once it ends.
  void SettleOutcome(bool done, bool written);
  bool answered_ = false;   // the last Execute's request got a reply packet
  bool cancelled_ = false;  // see Cancelled
  // When the Execute under way began; SendRequest called alone starts its own clock.
  std::optional<std::chrono::steady_clock::time_point> requestStart_;
  std::string refusedLogFile_;  // the log file whose failure was last told in a notification
};

// Trade codes whose request moves money: a failure after the request was written
// leaves the outcome unknown.
bool MovesMoney(std::string_view tradeCode);

// The note that tells the trader that a request that moves money was not sent.
std::string_view NothingSentNote();

// The trader's transfer log of a day: logPath + the trader number (trimmed, made safe)
// + yyyymmdd + ".mlog".
std::string TraderLogFileName(std::string_view logPath, std::string_view trader, const LocalDateTime& day);

// The trader number as a safe part of a file name: no path separators, drive colons,
// "..", control characters or characters Windows refuses in names.
std::string SafeFileNamePart(std::string_view text);

}  // namespace vantrel
