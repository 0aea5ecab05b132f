/*
 * Plays a scripted server for client tests and supplies the data those tests need. Free functions
 * build packet data as header plus body, TStep wraps it with a framing mode, and a TReply is the
 * list of steps sent for one request. The connection handler and the test's setters meet only in a
 * shared state guarded by one mutex: tests queue replies, the handler takes them in order and
 * records each request it reads in full. The rest writes a test ini file and defines a transfer
 * whose request layout the test can set.
 */
#include "fake_middleware.h"

#include <thread>

#include "common/file_system.h"
#include "common/text.h"

namespace vantrel::fakemw {

std::string ReplyHeader(std::string_view returnCode, bool more, std::uint8_t fieldCount) {
  std::string header(HeaderSize, ' ');
  // Replaces exactly as many characters as it inserts, so the header keeps its size: a short code
  // leaves trailing spaces, a long one is cut to the field width.
  header.replace(HdrReturnCode.Offset, std::min(returnCode.size(), HdrReturnCode.Width),
                 returnCode.substr(0, HdrReturnCode.Width));
  header[HdrMorePackets.Offset] = more ? 'Y' : 'N';
  // Stored as one raw byte, not a digit: two fields give the byte 2. Callers must therefore stay
  // within 255 names.
  header[HdrFieldCountOffset] = static_cast<char>(fieldCount);
  return header;
}

std::string ReplyBody(const std::vector<std::string>& names,
                      const std::vector<std::vector<std::string>>& rows) {
  std::string body;
  // A separator follows every item, the last included, and nothing marks where a row ends. Names
  // A, B with one row 1, 2 give four terminated items, so a reader needs the header's field count
  // to cut rows, and each row must be as wide as the names.
  for (const auto& name : names) body += Utf8ToGbk(name) + FieldSeparator;
  for (const auto& row : rows)
    for (const auto& value : row) body += Utf8ToGbk(value) + FieldSeparator;
  return body;
}

std::string SuccessData(const std::vector<std::string>& names,
                        const std::vector<std::vector<std::string>>& rows, bool more) {
  return ReplyHeader(SuccessCode, more, static_cast<std::uint8_t>(names.size())) + ReplyBody(names, rows);
}

// The code travels twice: cut to the header's width there, whole in the body. The count 2 must
// match the two names below.
std::string FailureData(std::string_view code, std::string_view message, bool more) {
  return ReplyHeader(code, more, 2) +
         ReplyBody({"ReturnCode", "ReturnMsg"}, {{std::string(code), std::string(message)}});
}

TStep TStep::Packet(std::string data, TPacketMode mode) { return {TKind::Packet, std::move(data), mode}; }
TStep TStep::Raw(std::string bytes) { return {TKind::Raw, std::move(bytes), TPacketMode::Plain}; }
TStep TStep::Close() { return {TKind::Close, {}, TPacketMode::Plain}; }
TStep TStep::Reset() { return {TKind::Reset, {}, TPacketMode::Plain}; }
TStep TStep::Silence() { return {TKind::Silence, {}, TPacketMode::Plain}; }

TReply SplitReply(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows,
                  std::size_t rowsPerPacket, TPacketMode mode) {
  TReply reply;
  // The reply.empty() test gives an empty result one packet, holding names only. Five rows at two
  // per packet give rows 0-1, 2-3 and 4, flagged Y, Y, N. rowsPerPacket must be above zero or
  // first never advances.
  for (std::size_t first = 0; first < rows.size() || reply.empty(); first += rowsPerPacket) {
    const std::size_t last = std::min(rows.size(), first + rowsPerPacket);
    const std::vector<std::vector<std::string>> part(rows.begin() + static_cast<std::ptrdiff_t>(first),
                                                     rows.begin() + static_cast<std::ptrdiff_t>(last));
    reply.push_back(TStep::Packet(SuccessData(names, part, last < rows.size()), mode));
  }
  return reply;
}

TFakeMiddleware::TFakeMiddleware() : state_(std::make_shared<TState>()) {
  // The handler captures its own shared pointer, not this, so the state lives as long as the
  // handler does.
  auto state = state_;
  server_ = std::make_unique<nettest::TLoopbackServer>([state](nettest::TTestSocket& socket) {
    std::string key;
    bool trickle = false;
    TReply greeting;
    {
      // Settings are copied once per connection, so a later setter call affects only connections
      // that start after it. The lock is dropped before any sending.
      std::lock_guard lock(state->Mutex);
      key = state->InitialKey;
      trickle = state->Trickle;
      greeting = state->Greeting;
    }
    // false: the connection is over.
    const auto send = [&](const TStep& step) {
      std::string out;
      switch (step.Kind) {
        case TStep::TKind::Close:
          return false;
        case TStep::TKind::Reset:
          socket.Reset();
          return false;
        case TStep::TKind::Silence:
          // Discards what the client sends until a read comes back empty; these bytes never reach
          // Received.
          while (!socket.RecvSome().empty()) {
          }
          return false;
        case TStep::TKind::Raw:
          out = step.Data;
          break;
        case TStep::TKind::Packet: {
          std::string data = step.Data;
          const bool scrambled =
              step.Mode == TPacketMode::Scrambled || step.Mode == TPacketMode::KeyScrambled;
          const bool keyPacket = step.Mode == TPacketMode::KeyPlain || step.Mode == TPacketMode::KeyScrambled;
          if (scrambled) Scramble(data, key);
          // The order matters: a key packet is scrambled with the old key, and only then does its
          // unscrambled data become the key for later steps on this connection. An empty one
          // leaves the key as it was.
          if (keyPacket && !step.Data.empty()) key = step.Data;
          out = BuildReplyPrefix(data.size(), step.Mode) + data;
          break;
        }
      }
      return trickle ? socket.SendSlowly(out, std::chrono::milliseconds(1)) : socket.SendAll(out);
    };
    for (const auto& step : greeting)
      if (!send(step)) return;
    for (;;) {
      TReceived request;
      request.Prefix = socket.Recv(PrefixSize);
      if (request.Prefix.size() < PrefixSize) return;
      const auto length = ParseRequestPrefixLength(request.Prefix);
      if (!length) return;
      const std::string data = socket.Recv(*length);
      if (data.size() < *length) return;
      // Data shorter than a header is kept as a short Header with an empty Body.
      request.Header = data.substr(0, std::min(data.size(), HeaderSize));
      request.Body = data.size() > HeaderSize ? data.substr(HeaderSize) : std::string();
      TReply reply;
      {
        std::lock_guard lock(state->Mutex);
        // Recorded before the queue is checked, so a request with no scripted reply still shows up
        // in Requests() although the connection then ends.
        state->Received.push_back(std::move(request));
        if (state->Replies.empty()) return;
        reply = std::move(state->Replies.front());
        state->Replies.pop_front();
      }
      for (const auto& step : reply)
        if (!send(step)) return;
    }
  });
}

TFakeMiddleware::~TFakeMiddleware() = default;

int TFakeMiddleware::Port() const { return server_->Port(); }

// One reply answers one request, however many steps it has. The queue is shared by all
// connections.
void TFakeMiddleware::Push(TReply reply) {
  std::lock_guard lock(state_->Mutex);
  state_->Replies.push_back(std::move(reply));
}

void TFakeMiddleware::SetGreeting(TReply steps) {
  std::lock_guard lock(state_->Mutex);
  state_->Greeting = std::move(steps);
}

void TFakeMiddleware::SetInitialKey(std::string key) {
  std::lock_guard lock(state_->Mutex);
  state_->InitialKey = std::move(key);
}

void TFakeMiddleware::SetTrickle(bool on) {
  std::lock_guard lock(state_->Mutex);
  state_->Trickle = on;
}

std::vector<TReceived> TFakeMiddleware::Requests() const {
  std::lock_guard lock(state_->Mutex);
  return state_->Received;
}

int TFakeMiddleware::Connections() const { return server_->Accepted(); }

bool TFakeMiddleware::WaitIdle(std::chrono::milliseconds limit) { return server_->WaitIdle(limit); }

std::vector<std::string> TFakeMiddleware::Errors() const { return server_->Errors(); }

// ---- Shared test pieces ----

std::string TestIniText(std::string_view extraSystem) {
  std::string text =
      "[system]\n"
      "Host=127.0.0.1\n"
      "Port=12345\n"
      "TimeOut=3000\n";
  // Lands inside [system]; the line break that opens the next literal keeps [OptionKind] on its
  // own line even if this text lacks a final one.
  text += extraSystem;
  text +=
      "\n[OptionKind]\n"
      "Item0=登录\n"
      "Item1=查询转账明细\n"
      "Item3=入金\n"
      "Item4=出金\n"
      "[Values]\n"
      "hn0001=连接资金中间件失败：\n"
      "hn0002=已连接到资金中间件 %s:%d\n"
      "hn0003=已断开与资金中间件 %s:%d 的连接\n"
      "hn0004=应答数据解析失败\n"
      "hn0005=时    间：\n"
      "hn0006=交易商号：\n"
      "hn0007=信    息：\n"
      "hn0008=成功!\n"
      "hn0009=通讯异常：\n"
      "[ReturnCode]\n"
      "21002=资金密码错误，请重新输入\n"
      "21005=   \n"
      "[DataFieldsList]\n"
      "1=TradeDate\n"
      "2=ProRet\n"
      "[TimeFieldsList]\n"
      "1=TradeTime\n"
      "[MoneyFieldsList]\n"
      "1=ChangeMoney\n"
      "2=ProRet\n";
  return text;
}

// Expects bare \n line ends, since \r\n would become \r\r\n, and a dir that ends in a separator,
// since the file name is appended directly.
void WriteTestIni(const std::string& dir, std::string_view utf8Text) {
  std::string crlf;
  for (const char c : utf8Text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  WriteFileAtomic(dir + "Bank.ini", Utf8ToGbk(crlf));
}

std::string TRecordingSink::AllText() const {
  std::string all;
  for (const auto& d : Got) all += d.Text + "\n";
  return all;
}

LocalDateTime TestMoment() { return LocalDateTime{2024, 1, 31, 9, 30, 5, 0}; }

TTestTransfer::TTestTransfer(TSession& session) : TBankTransfer(session) {
  Caption = "测试";
  Clock = TestMoment;
}

// Without Described the base class decides. Otherwise the test's fields replace those in the
// layout, and the trade date and time always come last, so Fields should not hold them.
bool TTestTransfer::Describe(TRequestLayout& layout) {
  if (!Described) return TBankTransfer::Describe(layout);
  layout.TradeCode = TradeCode;
  layout.Fields = Fields;
  layout.Fields.emplace_back("TradeDate", TradeDateNow());
  layout.Fields.emplace_back("TradeTime", TradeTimeNow());
  layout.PatchHeader = Patch;
  return true;
}

}  // namespace vantrel::fakemw
