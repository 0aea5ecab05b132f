// A whole reply as the middleware's bytes reach the client: the send/receive cycle of a
// request reads the fuzz input from a loopback server and walks its framing (length
// prefixes, modes, key packets, scrambling, the header's more-packets flag, return code
// and field count) into a record set. The first byte picks the request and how it
// decodes; the rest is what the server answers before it closes its side.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/ini_file.h"
#include "common/paths.h"
#include "net/net_error.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "protocol/bank_paras.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "protocol/wire.h"
#include "scratch_file.h"

namespace {

using namespace vantrel;

// Answers each connection with the reply set last: reads one request (prefix and data),
// writes the reply, stops sending, and waits for the client to close.
class TReplyServer {
 public:
  TReplyServer() : thread_([this] { Serve(); }) {}
  ~TReplyServer() {
    stop_ = true;
    listener_.Abort();
    thread_.join();
  }
  int Port() const { return listener_.Port(); }
  void SetReply(std::string reply) {
    const std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
  }

 private:
  void Serve() {
    while (!stop_) {
      const std::unique_ptr<TSocketConnection> connection = listener_.Accept(200);
      if (!connection) continue;
      std::string reply;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        reply = reply_;
      }
      try {
        const std::string prefix = connection->ReadExact(PrefixSize, 5000);
        const auto length = ParseRequestPrefixLength(prefix);
        if (length) (void)connection->ReadExact(*length, 5000);
        connection->WriteAll(reply);
        connection->ShutdownSend();
        while (!connection->ReadSome(4096, 5000).empty()) {
        }
      } catch (const TNetError&) {
        // The client gave up first (a broken reply closes its side): nothing to do.
      }
    }
  }

  TTcpListener listener_;
  std::mutex mutex_;
  std::string reply_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::unique_ptr<TBankTransfer> MakeRequest(TSession& session, std::uint8_t choice) {
  switch (choice % 3) {
    case 0: {
      auto request = std::make_unique<TQuerySysParam>(session);
      return request;
    }
    case 1: {
      // Moves money: a broken reply after success keeps the request a success.
      auto request = std::make_unique<TVantrel>(session);
      request->CustTradeID = "A001";
      request->CustMoneyPwd = "123456";
      request->CustBankAcctNo = "6222020012345678";
      request->ChangeMoney = "10000";
      request->BankID = "002";
      return request;
    }
    default: {
      auto request = std::make_unique<TQueryTransferMore>(session);
      return request;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The sections of the shipped Bank.ini that requests read: its texts are the
  // messages, its field lists the decoding. The rest would only slow every request.
  static const fuzz::TScratchDir dir;
  static const bool configured = [] {
    const TIniFile from(VANTREL_SOURCE_DIR "/config/Bank.ini");
    if (!from.Exists()) std::abort();
    TIniFile to(dir.Path() + "Bank.ini");
    for (const char* section : {"system", "OptionKind", "Values", "ReturnCode", "DataFieldsList",
                                "TimeFieldsList", "MoneyFieldsList"}) {
      for (const TIniEntry& entry : from.ReadSectionEntries(section))
        to.WriteString(section, entry.Key, from.ReadString(section, entry.Key, ""));
    }
    SetAppPath(dir.Path());
    return true;
  }();
  (void)configured;
  static TReplyServer server;
  static TNetState net;
  static TSession session(net);

  const std::uint8_t options = data[0];
  server.SetReply(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  session.LoginInfo.Host = "127.0.0.1";
  session.LoginInfo.Port = server.Port();
  session.LoginInfo.TimeOut = 5000;
  session.SessionKey = BuiltInSessionKey();

  const std::unique_ptr<TBankTransfer> request = MakeRequest(session, options & 3);
  request->LogEnabled = false;
  request->FileLogEnabled = false;
  request->Quiet = (options & 4) != 0;
  request->DecodeMode = (options & 8) != 0 ? 1 : 0;
  request->Paras.ReadTimeOut = 5000;
  session.KeepConnection = false;

  const bool ok = request->Execute();
  // Every failure says why.
  if (!ok && request->LastMsg.empty()) std::abort();
  TRecordSet& rows = request->DataSet;
  if (rows.Active()) {
    for (rows.First(); !rows.Eof(); rows.Next())
      for (int i = 0; i < rows.FieldCount(); ++i) (void)rows.GetText(i);
  }
  return 0;
}
