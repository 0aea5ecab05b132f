#include "middleware_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "common/clock.h"
#include "common/text.h"
#include "net/net_error.h"
#include "net/socket_connection.h"
#include "net/tls_engine.h"
#include "reply_packets.h"

namespace vantrel::middleware {
namespace {

// Whether the comma-separated `list` names `tradeCode`.
bool ListsTradeCode(std::string_view list, std::string_view tradeCode) {
  for (std::size_t begin = 0; begin <= list.size();) {
    const std::size_t end = std::min(list.find(',', begin), list.size());
    if (list.substr(begin, end - begin) == tradeCode) return true;
    begin = end + 1;
  }
  return false;
}

constexpr int AcceptSliceMs = 200;
constexpr int TlsHandshakeMs = 10000;

// What the log shows of a reply packet stream's first bytes when they are not text.
std::string Printable(std::string_view bytes) {
  std::string out;
  // The unsigned type matters: a signed byte 0xB5 would be widened and print as \xFFFFFFB5,
  // overrunning the four characters meant for it.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

TMiddlewareServer::TMiddlewareServer(TScenario scenario, TServerOptions options)
    : market_(std::move(scenario)), options_(std::move(options)) {
  keySalt_ = std::random_device{}();
}

TMiddlewareServer::~TMiddlewareServer() { Stop(); }

void TMiddlewareServer::Log(const std::string& line) {
  if (!options_.Log) return;
  // A lock apart from mutex_ keeps lines from different connections whole without holding up the
  // server's state.
  std::lock_guard lock(logMutex_);
  options_.Log(FormatTimeColons(NowLocal()) + " " + line);
}

void TMiddlewareServer::Start() {
  std::lock_guard lock(mutex_);
  if (running_) return;
  // A certificate that cannot be read stops the start, before anyone connects.
  if (!options_.TlsCertFile.empty() || !options_.TlsKeyFile.empty())
    tls_ = LoadTlsServerCredentials(options_.TlsCertFile, options_.TlsKeyFile);
  listener_ = std::make_unique<TTcpListener>(options_.Port, 64, options_.Host);
  port_ = listener_->Port();
  running_ = true;
  stopping_ = false;
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

void TMiddlewareServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Makes repeated calls harmless, including the destructor's after an explicit Stop.
    if (!running_ || stopping_) return;
    stopping_ = true;
  }
  // The lock is released by now: the accept loop and paused connections need it to see stopping_,
  // and joining them while holding it would deadlock.
  wake_.notify_all();
  listener_->Abort();
  // Once the accept thread has ended no worker can be added, so the list taken below is final.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<TWorker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // All connections are aborted before any join, so blocked reads end together, not one after
  // another.
  for (auto& worker : workers) worker.Connection->Abort();
  for (auto& worker : workers)
    if (worker.Thread.joinable()) worker.Thread.join();
  listener_->Close();
  std::lock_guard lock(mutex_);
  running_ = false;
}

bool TMiddlewareServer::Pause(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void TMiddlewareServer::AcceptLoop() {
  for (;;) {
    std::unique_ptr<TSocketConnection> accepted;
    try {
      accepted = listener_->Accept(AcceptSliceMs);
    } catch (const std::exception& e) {
      Log(std::string("接受连接失败：") + e.what());
      if (!Pause(AcceptSliceMs)) return;
      continue;
    }
    // Checked under the lock that Stop uses to set the flag; a connection accepted just as the
    // server stops is dropped here without a thread.
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Threads that have finished are joined here, so a long run keeps no dead ones.
    for (auto it = workers_.begin(); it != workers_.end();) {
      // Done is set as the thread's last step, after its last use of mutex_, so joining with the
      // lock held cannot deadlock.
      if (it->Done->load()) {
        it->Thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    if (!accepted) continue;
    TWorker worker;
    worker.Connection = std::move(accepted);
    worker.Done = std::make_shared<std::atomic<bool>>(false);
    const int id = ++nextConnection_;
    // The thread captures its own shared copies, since worker is moved into the list, while Stop
    // can still reach the same connection to abort it. An exception must not leave the lambda, as
    // that would end the whole process.
    worker.Thread = std::thread([this, connection = worker.Connection, done = worker.Done, id] {
      try {
        Serve(*connection, id);
      } catch (const TNetError&) {
        // The peer went away or the server is stopping: nothing to answer.
      } catch (const std::exception& e) {
        Log(std::string("#").append(std::to_string(id)).append(" 出错：").append(e.what()));
      }
      connection->Close();
      done->store(true);
    });
    workers_.push_back(std::move(worker));
  }
}

TFault TMiddlewareServer::TakeFault(const std::string& tradeCode) {
  std::lock_guard lock(mutex_);
  if (options_.Fault == TFault::None) return TFault::None;
  if (!options_.FaultTradeCode.empty() && !ListsTradeCode(options_.FaultTradeCode, tradeCode))
    return TFault::None;
  if (options_.FaultTimes > 0 && faultsUsed_ >= options_.FaultTimes) return TFault::None;
  ++faultsUsed_;
  return options_.Fault;
}

std::string TMiddlewareServer::NewKeyToken() {
  std::lock_guard lock(mutex_);
  char token[40];
  // Gives KEY and two groups of at least eight hex digits, 19 characters at first, starting with
  // KEY00000001. The counter makes tokens differ within a run, the salt between runs.
  std::snprintf(token, sizeof token, "KEY%08llX%08llX", static_cast<unsigned long long>(++keyCounter_),
                static_cast<unsigned long long>(keySalt_ & 0xFFFFFFFFull));
  return token;
}

void TMiddlewareServer::Serve(TSocketConnection& connection, int id) {
  const std::string tag = std::string("#").append(std::to_string(id)).append(" ");
  std::string key = options_.DefaultKey;
  bool keySent = false;
  if (tls_) {
    try {
      connection.StartTls(tls_->NewSession(), TConnectBound(TlsHandshakeMs));
    } catch (const TNetError& e) {
      Log(tag + "TLS 握手失败，断开连接：" + e.what());
      return;
    }
    Log(tag + "TLS 会话：" + connection.TlsProtocol());
  }
  for (;;) {
    std::string prefix;
    try {
      prefix = connection.ReadExact(PrefixSize, 0);
    } catch (const TNetError&) {
      return;  // closed between requests: the ordinary end of a connection
    }
    const auto length = ParseRequestLength(prefix);
    if (!length) {
      Log(tag + "长度前缀无效（\"" + Printable(prefix) + "\"），断开连接");
      return;
    }
    const std::string data = connection.ReadExact(*length, 0);
    const TParsedRequest parsed = ParseRequest(prefix, data);
    const TSimRequest& request = parsed.Request;
    const TFault fault = TakeFault(request.TradeCode);
    if (fault == TFault::Drop) {
      Log(tag + Printable(request.TradeCode) + " 故障：读完请求后断开，未办理");
      return;
    }
    TSimReply reply = parsed.Error ? *parsed.Error : market_.Handle(request);

    std::vector<std::string> packets;
    try {
      packets = ReplyPackets(reply, request, options_.PacketSize);
    } catch (const std::exception& e) {
      Log(tag + "应答无法编码：" + e.what());
      reply = TSimReply::Error(codes::SystemError, "系统错误：应答无法编码");
      packets = ReplyPackets(reply, request, options_.PacketSize);
    }
    std::string code = request.TradeCode;
    if (!request.SubCode.empty() && request.SubCode != "  ") code += "/" + request.SubCode;
    const std::string& trader = request.Value("CustTradeID");
    Log(tag + Printable(code) + (trader.empty() ? "" : " " + trader) + " -> " + reply.ReturnCode + " " +
        reply.Note + (packets.size() > 1 ? "（" + std::to_string(packets.size()) + " 个数据包）" : ""));

    if (options_.DelayMs > 0 && !Pause(options_.DelayMs)) return;
    if (fault == TFault::NoAnswer) {
      Log(tag + "故障：不应答");
      while (!connection.ReadSome(4096, 0).empty()) {
      }
      return;
    }
    if (fault == TFault::FailAfterFirst) {
      SetMorePackets(packets.front(), true);
      packets.resize(1);
      packets.push_back(ReplyPackets(TSimReply::Error(codes::BankBusy, "银行系统繁忙，请稍后再试"), request,
                                     options_.PacketSize)
                            .front());
      Log(tag + "故障：首包之后返回错误");
    }

    std::string bytes;
    if (options_.KeyPackets == TKeyPackets::EachReply ||
        (options_.KeyPackets == TKeyPackets::EachConnection && !keySent)) {
      const std::string keyData = KeyPacketData(request, NewKeyToken());
      std::string wire = keyData;
      if (options_.ScrambleKeyPackets) Scramble(wire, key);
      bytes += ReplyPrefix(wire.size(),
                           options_.ScrambleKeyPackets ? TPacketMode::KeyScrambled : TPacketMode::KeyPlain);
      bytes += wire;
      key = keyData;
      keySent = true;
    }
    for (auto& packet : packets) {
      if (options_.Scramble) Scramble(packet, key);
      bytes += ReplyPrefix(packet.size(), options_.Scramble ? TPacketMode::Scrambled : TPacketMode::Plain);
      bytes += packet;
    }

    switch (fault) {
      case TFault::CloseMidReply:
        Log(tag + "故障：应答中途断开");
        connection.WriteAll(std::string_view(bytes).substr(0, bytes.size() / 2));
        return;
      case TFault::GarbagePrefix:
        Log(tag + "故障：无效的长度前缀");
        bytes.replace(0, 4, "x#?!");
        break;
      case TFault::LeftPrefix: {
        // A length of four digits has no room for a trailing blank and stays as it is.
        std::string digits = bytes.substr(0, 4);
        const std::size_t first = digits.find_first_not_of('0');
        digits = first == std::string::npos ? "0" : digits.substr(first);
        digits.resize(4, ' ');
        Log(tag + "故障：长度前缀左对齐（\"" + digits + "\"）");
        bytes.replace(0, 4, digits);
        break;
      }
      case TFault::Trickle:
        Log(tag + "故障：逐字节发送");
        for (char c : bytes) {
          connection.WriteAll(std::string_view(&c, 1));
          if (options_.TrickleGapMs > 0 && !Pause(options_.TrickleGapMs)) return;
        }
        continue;
      default:
        break;
    }
    connection.WriteAll(bytes);
    if (fault == TFault::HangUp) {
      // Logged once closed, so a reader of the log knows the close is on its way.
      connection.Close();
      Log(tag + "故障：应答之后断开连接");
      return;
    }
  }
}

}  // namespace vantrel::middleware
