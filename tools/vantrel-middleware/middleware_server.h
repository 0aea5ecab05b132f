#pragma once

// The funds middleware simulator as a server object: listens on a loopback address,
// serves every connection on a thread of its own (any number of requests per
// connection), answers through TSimMarket and frames the replies as the options say:
// scrambled or plain, key packets, packet size, a delay, and injected faults.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/bank_settings.h"
#include "protocol/bank_paras.h"
#include "protocol/wire.h"
#include "scenario.h"
#include "sim_market.h"

namespace vantrel {
class TSocketConnection;
class TTcpListener;
class TTlsServerCredentials;
}  // namespace vantrel

namespace vantrel::middleware {

enum class TKeyPackets {
  None,
  EachReply,       // a key packet before every reply
  EachConnection,  // a key packet before the first reply of each connection
};

enum class TFault {
  None,
  CloseMidReply,   // half the reply's bytes, then the connection is closed
  GarbagePrefix,   // the first packet's length characters are not a number
  LeftPrefix,      // the first packet's length written left-aligned ("150 "), as requests are
  Trickle,         // the reply is written one byte at a time
  NoAnswer,        // the request is read and never answered; the connection stays open
  FailAfterFirst,  // the first packet announces more, then an error packet follows
  HangUp,          // the whole reply, then the connection is closed
  Drop,            // the request is read, not carried out, and the connection is closed
};

struct TServerOptions {
  std::string Host = "127.0.0.1";
  // Where a client without Bank.ini connects; 0 picks a free port.
  int Port = SettingDefaultInteger("system", "Port");
  bool Scramble = false;
  TKeyPackets KeyPackets = TKeyPackets::None;
  bool ScrambleKeyPackets = false;               // key packets in mode "3" instead of "2"
  std::string DefaultKey = BuiltInSessionKey();  // the key of a new connection, as the client's
  std::size_t PacketSize = MaxPacketData;        // largest packet data (header and body)
  int DelayMs = 0;                               // before every reply
  TFault Fault = TFault::None;
  std::string FaultTradeCode;  // trade codes, comma-separated; empty: the fault hits every request
  int FaultTimes = 0;          // 0: every matching request; else only the first N
  int TrickleGapMs = 1;
  // TLS on every connection with this certificate and key (PEM files); empty: plain TCP.
  std::string TlsCertFile;
  std::string TlsKeyFile;
  // One line per request and connection event; never a password. Empty: silent.
  std::function<void(const std::string&)> Log;
};

class TMiddlewareServer {
 public:
  TMiddlewareServer(TScenario scenario, TServerOptions options);
  ~TMiddlewareServer();
  TMiddlewareServer(const TMiddlewareServer&) = delete;
  TMiddlewareServer& operator=(const TMiddlewareServer&) = delete;

  // Binds and starts accepting. Throws TNetError when the address cannot be bound.
  void Start();
  // Ends every connection and waits for all threads; harmless when not running.
  void Stop();

  int Port() const { return port_; }
  const std::string& Host() const { return options_.Host; }
  TSimMarket& Market() { return market_; }

 private:
  struct TWorker {
    std::shared_ptr<TSocketConnection> Connection;
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };

  void AcceptLoop();
  void Serve(TSocketConnection& connection, int id);
  TFault TakeFault(const std::string& tradeCode);
  std::string NewKeyToken();
  // Waits up to ms; false when the server is stopping.
  bool Pause(int ms);
  void Log(const std::string& line);

  TSimMarket market_;
  TServerOptions options_;
  std::unique_ptr<TTcpListener> listener_;
  std::shared_ptr<const TTlsServerCredentials> tls_;
  int port_ = 0;

  std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  bool running_ = false;
  bool stopping_ = false;
  std::vector<TWorker> workers_;
  int faultsUsed_ = 0;
  std::uint64_t keyCounter_ = 0;
  std::uint64_t keySalt_ = 0;
  std::thread acceptor_;
  std::atomic<int> nextConnection_{0};
  std::mutex logMutex_;
};

}  // namespace vantrel::middleware
