#pragma once

// An in-process stand-in for the funds middleware, for protocol tests on loopback: it
// reads each request (prefix, 100-byte header, body) exactly as sent, records it, and
// answers with the next scripted reply: plain, scrambled or key packets, split replies,
// raw bytes, and faults (close or reset mid-reply or after it, garbage, trickled bytes,
// silence). Plus the pieces most protocol tests share: a Bank.ini writer, a recording
// sink and a request class with a fixed layout.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net_test_support.h"
#include "protocol/bank_transfer.h"
#include "protocol/transfer_sink.h"
#include "protocol/wire.h"

namespace vantrel::fakemw {

// ---- Reply data (GBK bytes; the arguments are UTF-8) ----

// A 100-byte reply header: spaces, the return code at 51, the more-packets flag at 46
// ("Y" or "N") and the field count byte at 56.
std::string ReplyHeader(std::string_view returnCode = SuccessCode, bool more = false,
                        std::uint8_t fieldCount = 0);
// Names, then every row, each item followed by 0x08. Rows may be short.
std::string ReplyBody(const std::vector<std::string>& names,
                      const std::vector<std::vector<std::string>>& rows);
// A successful packet: header with the names' count, then the body.
std::string SuccessData(const std::vector<std::string>& names,
                        const std::vector<std::vector<std::string>>& rows, bool more = false);
// A failed packet: the return code in the header and a body whose first record is
// (code, message).
std::string FailureData(std::string_view code, std::string_view message, bool more = false);

// ---- The script ----

struct TStep {
  enum class TKind { Packet, Raw, Close, Reset, Silence };
  TKind Kind = TKind::Packet;
  std::string Data;  // packet data (header and body, plain) or raw bytes
  TPacketMode Mode = TPacketMode::Plain;

  // A framed packet; scrambled modes are scrambled with the connection's key in force,
  // key modes then make the plain data the connection's key.
  static TStep Packet(std::string data, TPacketMode mode = TPacketMode::Plain);
  static TStep Raw(std::string bytes);  // sent as they are, no prefix
  static TStep Close();                 // closes the connection at once
  static TStep Reset();                 // resets the connection at once
  static TStep Silence();               // sends nothing more; waits until the client closes
};
using TReply = std::vector<TStep>;

// The rows split into packets of `rowsPerPacket` rows, each repeating the names, the
// more-packets flag "Y" on all but the last.
TReply SplitReply(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows,
                  std::size_t rowsPerPacket, TPacketMode mode = TPacketMode::Plain);

// One request as the fake read it.
struct TReceived {
  std::string Prefix;  // 6 bytes
  std::string Header;  // 100 bytes
  std::string Body;
  std::vector<std::string> Items() const { return SplitBody(Body); }
};

class TFakeMiddleware {
 public:
  TFakeMiddleware();
  ~TFakeMiddleware();
  TFakeMiddleware(const TFakeMiddleware&) = delete;
  TFakeMiddleware& operator=(const TFakeMiddleware&) = delete;

  int Port() const;
  // The answer to the next request (across connections, in order). A request with no
  // answer left is recorded and its connection closed.
  void Push(TReply reply);
  // Steps sent on every new connection before anything is read.
  void SetGreeting(TReply steps);
  // The key a connection starts with (default "40917253").
  void SetInitialKey(std::string key);
  // Every reply byte sent on its own, with a short pause.
  void SetTrickle(bool on);

  std::vector<TReceived> Requests() const;
  int Connections() const;
  // Waits until every connection's handler has returned.
  bool WaitIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  std::vector<std::string> Errors() const;

 private:
  struct TState {
    mutable std::mutex Mutex;
    std::deque<TReply> Replies;
    TReply Greeting;
    std::string InitialKey = "40917253";
    bool Trickle = false;
    std::vector<TReceived> Received;
  };
  std::shared_ptr<TState> state_;
  std::unique_ptr<nettest::TLoopbackServer> server_;
};

// ---- Shared test pieces ----

// Bank.ini for protocol tests (UTF-8; written as GBK with CR LF): the [Values] texts,
// captions, [ReturnCode] texts, the formatting lists, and `extraSystem` lines added to
// [system].
std::string TestIniText(std::string_view extraSystem = "");
void WriteTestIni(const std::string& dir, std::string_view utf8Text);

// What a request delivered to its window.
struct TDelivery {
  unsigned Msg = 0;
  std::string Text;
  int Level = 0;
  bool operator==(const TDelivery&) const = default;
};
class TRecordingSink : public ITransferSink {
 public:
  void Deliver(unsigned msg, const std::string& text, int level) override {
    Got.push_back({msg, text, level});
  }
  std::vector<TDelivery> Got;
  std::string AllText() const;
};

// The fixed moment of the tests: 2024-01-31 09:30:05.
LocalDateTime TestMoment();

// A request with a fixed layout that the test sets, and the protected steps opened up.
class TTestTransfer : public TBankTransfer {
 public:
  explicit TTestTransfer(TSession& session);
  std::string TradeCode = "90002";
  std::vector<std::pair<std::string, std::string>> Fields{{"CustTradeID", "A001"},
                                                          {"CustMoneyPwd", "123456"}};
  std::function<void(std::string&)> Patch;
  bool Described = true;

  using TBankTransfer::FillDataSet;
  using TBankTransfer::GetReplyValue;
  using TBankTransfer::SendRequest;

 protected:
  bool Describe(TRequestLayout& layout) override;
};

}  // namespace vantrel::fakemw
