// TLS to the middleware simulator serving TLS with certificates this test makes: login
// and a transfer with the key pinned or the chain and name verified, through a real
// SOCKS 5 proxy, and every refusal (wrong pin, expired, unknown issuer, other name, a
// plain server, a TLS server spoken to in plain) as a clear failure with nothing sent.
// A recording relay shows that the bytes on the wire are TLS records only.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/message_sink.h"
#include "common/paths.h"
#include "fake_middleware.h"
#include "net/net_error.h"
#include "net/proxy_tcp_client.h"
#include "net/socket_connection.h"
#include "net/socks_param.h"
#include "net/tls_pin.h"
#include "net_test_support.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "servers/host_check.h"
#include "session_support.h"
#include "test_support.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"

namespace vantrel {
namespace {

using middleware::TMiddlewareServer;
using middleware::TServerOptions;
using namespace nettest;

constexpr const char* kTrader = "A001";
constexpr const char* kFundsPwd = "123456";
constexpr const char* kAccount = "6222020012345678";
constexpr const char* kBank = "002";
constexpr const char* kBankPwd = "654321";
constexpr const char* kNothingSent = "请求未发送，资金没有变动。";

// ---- certificates made here ----

struct TKeyFree {
  void operator()(EVP_PKEY* p) const noexcept { EVP_PKEY_free(p); }
};
struct TCertFree {
  void operator()(X509* p) const noexcept { X509_free(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TCertFree>;

TKey NewKey() { return TKey(EVP_EC_gen("P-256")); }

struct TCertProfile {
  std::string CommonName;
  std::string AltNames;  // "DNS:localhost,IP:127.0.0.1"; empty: none
  long NotBeforeDays = -1;
  long NotAfterDays = 30;
  bool Authority = false;
};

// Signed by `issuer` with `issuerKey`, or by itself when there is no issuer.
TCert MakeCert(const TCertProfile& profile, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  TCert cert(X509_new());
  X509_set_version(cert.get(), 2);
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), profile.NotBeforeDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), profile.NotAfterDays * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(profile.CommonName.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  const auto add = [&](int nid, const std::string& value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  };
  add(NID_basic_constraints, profile.Authority ? "critical,CA:TRUE" : "CA:FALSE");
  if (!profile.AltNames.empty()) add(NID_subject_alt_name, profile.AltNames);
  X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  if (cert) PEM_write_X509(f, cert);
  if (key) PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

std::string PinOf(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int size = i2d_PUBKEY(key, &der);
  std::string digest(32, '\0');
  unsigned int n = 0;
  EVP_Digest(der, static_cast<size_t>(size), reinterpret_cast<unsigned char*>(digest.data()), &n,
             EVP_sha256(), nullptr);
  OPENSSL_free(der);
  return TlsPinOf(digest);
}

// A test CA and server certificates issued by it (or by themselves), as PEM files in `dir`.
class TTestPki {
 public:
  explicit TTestPki(std::string dir) : dir_(std::move(dir)) {
    caKey_ = NewKey();
    ca_ = MakeCert({"Vantrel Test CA", "", -1, 365, true}, caKey_.get(), nullptr, nullptr);
    WritePem(CaFile(), ca_.get(), nullptr);
    WritePem(dir_ + "other-ca.pem",
             MakeCert({"Other CA", "", -1, 365, true}, NewKey().get(), nullptr, nullptr).get(), nullptr);
  }
  std::string CaFile() const { return dir_ + "ca.pem"; }
  std::string OtherCaFile() const { return dir_ + "other-ca.pem"; }

  // Writes NAME-cert.pem and NAME-key.pem; the key's pin.
  std::string Issue(const std::string& name, const TCertProfile& profile, bool selfSigned = false) {
    TKey key = NewKey();
    TCert cert = selfSigned ? MakeCert(profile, key.get(), nullptr, nullptr)
                            : MakeCert(profile, key.get(), ca_.get(), caKey_.get());
    WritePem(CertFile(name), cert.get(), nullptr);
    WritePem(KeyFile(name), nullptr, key.get());
    return PinOf(key.get());
  }
  std::string CertFile(const std::string& name) const { return dir_ + name + "-cert.pem"; }
  std::string KeyFile(const std::string& name) const { return dir_ + name + "-key.pem"; }

 private:
  std::string dir_;
  TKey caKey_;
  TCert ca_;
};

// The trust store OpenSSL reads (SSL_CERT_FILE) for one test; the old value comes back.
class TTrustStore {
 public:
  explicit TTrustStore(const std::string& file) {
    if (const char* old = std::getenv("SSL_CERT_FILE")) old_ = old;
    setenv("SSL_CERT_FILE", file.c_str(), 1);
  }
  ~TTrustStore() {
    if (old_)
      setenv("SSL_CERT_FILE", old_->c_str(), 1);
    else
      unsetenv("SSL_CERT_FILE");
  }

 private:
  std::optional<std::string> old_;
};

// A relay between the client and the simulator that keeps what the client sent.
class TRecordingRelay {
 public:
  explicit TRecordingRelay(int targetPort)
      : server_([this, targetPort](TTestSocket& client) {
          TTestSocket target = TTestSocket::ConnectLoopback(targetPort);
          if (!target.Valid()) return;
          std::thread back([&] {
            for (std::string b; !(b = target.RecvSome()).empty();)
              if (!client.SendAll(b)) break;
            client.ShutdownBoth();
          });
          for (std::string b; !(b = client.RecvSome()).empty();) {
            {
              std::lock_guard lock(mutex_);
              sent_ += b;
            }
            if (!target.SendAll(b)) break;
          }
          target.ShutdownBoth();
          back.join();
        }) {}
  int Port() const { return server_.Port(); }
  std::string Sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  std::mutex mutex_;
  std::string sent_;
  TLoopbackServer server_;  // last: its threads stop before the rest goes
};

// Whether `bytes` is a sequence of whole TLS records (handshake, alert, cipher change,
// application data) of TLS 1.0 to 1.3 record versions.
bool OnlyTlsRecords(const std::string& bytes, std::string& why) {
  std::size_t at = 0;
  int records = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 5) {
      why = "a cut record header at " + std::to_string(at);
      return false;
    }
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (b(0) < 20 || b(0) > 23 || b(1) != 3 || b(2) > 4) {
      why = "no record header at " + std::to_string(at);
      return false;
    }
    at += 5 + (std::size_t{b(3)} << 8 | b(4));
    ++records;
  }
  why = std::to_string(records) + " records";
  return at == bytes.size() && records > 0;
}

class TlsSimTest : public testing::Test, public TSessionFixture {
 protected:
  TlsSimTest() : oldAppPath_(AppPath()), pki_(home_.Path()) {
    localhostPin_ = pki_.Issue("localhost", {"localhost", "DNS:localhost,IP:127.0.0.1"});
  }

  void TearDown() override {
    SharedClient().Disconnect();
    SetAppPath(oldAppPath_);
  }

  // TLS with the certificate NAME made by the PKI; empty: plain TCP.
  void StartSimulator(const std::string& certName, middleware::TFault fault = middleware::TFault::None,
                      const std::string& faultOn = "") {
    TServerOptions options;
    options.Port = 0;
    options.Fault = fault;
    options.FaultTradeCode = faultOn;
    if (!certName.empty()) {
      options.TlsCertFile = pki_.CertFile(certName);
      options.TlsKeyFile = pki_.KeyFile(certName);
    }
    options.Log = [this](const std::string& line) {
      std::lock_guard lock(logMutex_);
      simLog_.push_back(line);
    };
    sim_ = std::make_unique<TMiddlewareServer>(middleware::ShippedScenario(), std::move(options));
    sim_->Start();
    ASSERT_GT(sim_->Port(), 0);
  }

  // The shipped Bank.ini aimed at `port` with the TLS keys given; the settings loaded as
  // the login dialog loads them.
  void WriteBankIni(const std::string& host, int port, bool useTls, const std::string& pin,
                    const std::string& serverName = "", bool keepConnection = false) {
    const auto shipped = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini");
    ASSERT_TRUE(shipped.has_value());
    WriteFileAtomic(home_.Path() + "Bank.ini", *shipped);
    TIniFile ini(home_.Path() + "Bank.ini");
    ini.WriteString("system", "Host", host);
    ini.WriteInteger("system", "Port", port);
    ini.WriteBool("system", "ConnectStyle", keepConnection);
    ini.WriteInteger("system", "ReadTimeOut", 10000);
    ini.WriteBool("system", "UseTls", useTls);
    ini.WriteString("system", "TlsPin", pin);
    ini.WriteString("system", "TlsServerName", serverName);
    SetAppPath(home_.Path());
    Net().LoadTlsSettings("Bank.ini");
  }

  std::vector<std::string> RequestLines() {
    std::lock_guard lock(logMutex_);
    std::vector<std::string> requests;
    for (const auto& line : simLog_)
      if (line.find(" -> ") != std::string::npos) requests.push_back(line);
    return requests;
  }
  std::string SimLog() {
    std::lock_guard lock(logMutex_);
    std::string all;
    for (const auto& line : simLog_) all += line + "\n";
    return all;
  }

  std::int64_t Funds() const { return sim_->Market().Trader(kTrader).value().MarketFunds; }

  // Login, a transfer in and a query on the session; the funds moved in the simulator.
  void LoginAndTransfer() {
    TBankLogin login(Session());
    login.Paras.CustTradeID = kTrader;
    login.Paras.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(login.Execute()) << login.LastMsg << "\n" << SimLog();
    const std::int64_t before = Funds();
    TVantrel transfer(Session());
    FillTransfer(transfer);
    ASSERT_TRUE(transfer.Execute()) << transfer.LastMsg;
    EXPECT_EQ(Funds(), before + 10000);
    TQueryMarketMoney market(Session());
    market.CustTradeID = kTrader;
    market.CustMoneyPwd = kFundsPwd;
    ASSERT_TRUE(market.Execute()) << market.LastMsg;
  }

  static void FillTransfer(TVantrel& transfer) {
    transfer.CustBankAcctNo = kAccount;
    transfer.CustTradeID = kTrader;
    transfer.CustBankPass = kBankPwd;
    transfer.CustMoneyPwd = kFundsPwd;
    transfer.ChangeMoney = "10000";
    transfer.Memo = "追加保证金";
    transfer.BankID = kBank;
    transfer.Direction = 1;
  }

  TempDir home_;
  std::unique_ptr<TMiddlewareServer> sim_;
  std::string oldAppPath_;
  TTestPki pki_;
  std::string localhostPin_;
  std::mutex logMutex_;
  std::vector<std::string> simLog_;
};

// ---- what verifies ----

struct TVerifyCase {
  const char* Name;
  const char* Host;
  bool Pinned;        // TlsPin is the server's pin; else the trust store holds the test CA
  const char* Name2;  // TlsServerName
  bool Keep;          // ConnectStyle: the requests share one TLS session
};

const TVerifyCase kVerifying[] = {
    {"PinnedByAddress", "127.0.0.1", true, "", false},
    {"PinnedKeptConnection", "127.0.0.1", true, "", true},
    {"ChainAndAddress", "127.0.0.1", false, "", false},
    {"ChainAndName", "127.0.0.1", false, "localhost", true},
    {"ChainAndHostName", "localhost", false, "", false},
};

class TlsSimVerify : public TlsSimTest, public testing::WithParamInterface<TVerifyCase> {};

TEST_P(TlsSimVerify, LoginAndTransferOverTls) {
  const TVerifyCase& c = GetParam();
  const TTrustStore store(c.Pinned ? pki_.OtherCaFile() : pki_.CaFile());
  ASSERT_NO_FATAL_FAILURE(StartSimulator("localhost"));
  // A list of pins: any one of them matches.
  const std::string pin = c.Pinned ? PinOf(NewKey().get()) + ";" + localhostPin_ : "";
  ASSERT_NO_FATAL_FAILURE(WriteBankIni(c.Host, sim_->Port(), true, pin, c.Name2, c.Keep));
  ASSERT_NO_FATAL_FAILURE(LoginAndTransfer());
  EXPECT_EQ(RequestLines().size(), 3u) << SimLog();
  if (c.Keep) {
    EXPECT_TRUE(SharedClient().Connected());  // the session tickets left it usable
  }
}

INSTANTIATE_TEST_SUITE_P(TlsSim, TlsSimVerify, testing::ValuesIn(kVerifying),
                         [](const testing::TestParamInfo<TVerifyCase>& info) { return info.param.Name; });

// ---- what is refused ----

struct TRefusalCase {
  const char* Name;
  const char* Cert;  // the simulator's certificate; nullptr: plain TCP
  bool UseTls;
  bool Pinned;  // the pin of another key; else the trust store's CA decides
  const char* ServerName;
  const char* TrustStore;  // "ca" or "other"
  const char* Reason;      // in the trader's message
};

TEST_F(TlsSimTest, EachRefusalIsAClearConnectFailureAndNothingIsSent) {
  pki_.Issue("expired", {"localhost", "DNS:localhost,IP:127.0.0.1", -30, -1});
  pki_.Issue("self", {"localhost", "DNS:localhost,IP:127.0.0.1"}, true);
  const TRefusalCase cases[] = {
      {"wrong pin", "localhost", true, true, "", "ca", "证书公钥与 TlsPin 不符"},
      {"expired", "expired", true, false, "", "ca", "服务器证书已过期"},
      {"unknown issuer", "self", true, false, "", "ca", "服务器证书不受信任"},
      {"not in the trust store", "localhost", true, false, "", "other", "服务器证书不受信任"},
      {"other name", "localhost", true, false, "middleware.example", "ca",
       "服务器证书与服务器名称“middleware.example”不符"},
      {"plain server", nullptr, true, true, "", "ca", "对方在 TLS 握手中关闭了连接"},
  };
  for (const TRefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTrustStore store(std::string(c.TrustStore) == "ca" ? pki_.CaFile() : pki_.OtherCaFile());
    ASSERT_NO_FATAL_FAILURE(StartSimulator(c.Cert ? c.Cert : ""));
    ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", sim_->Port(), c.UseTls,
                                         c.Pinned ? PinOf(NewKey().get()) : "", c.ServerName));
    const std::int64_t before = Funds();

    TBankLogin login(Session());
    login.Paras.CustTradeID = kTrader;
    login.Paras.CustMoneyPwd = kFundsPwd;
    EXPECT_FALSE(login.Execute());
    EXPECT_NE(login.LastMsg.find("连接资金中间件失败："), std::string::npos) << login.LastMsg;
    EXPECT_NE(login.LastMsg.find(c.Reason), std::string::npos) << login.LastMsg;

    // A session whose login had gone through: the transfer connects anew.
    LoginInfo() = {"127.0.0.1", sim_->Port(), kTrader, 5000};
    TVantrel transfer(Session());
    FillTransfer(transfer);
    fakemw::TRecordingSink sink;
    transfer.Quiet = false;
    transfer.NotifyWnd = &sink;
    EXPECT_FALSE(transfer.Execute());
    // Logged as a failed connect, with its reason.
    EXPECT_NE(sink.AllText().find(std::string("连接资金中间件失败：") + c.Reason), std::string::npos)
        << sink.AllText();
    EXPECT_NE(transfer.LastMsg.find(c.Reason), std::string::npos) << transfer.LastMsg;
    EXPECT_NE(transfer.LastMsg.find(kNothingSent), std::string::npos) << transfer.LastMsg;
    EXPECT_EQ(transfer.Outcome().Kind, TExecuteOutcome::NotSent);
    EXPECT_FALSE(SharedClient().Connected());

    sim_->Stop();
    EXPECT_EQ(Funds(), before);
    EXPECT_TRUE(RequestLines().empty()) << SimLog();
    simLog_.clear();
  }
}

// A kept TLS connection that the middleware closed after a reply (an idle time-out, a
// restart) is seen closed before the next request, which connects anew and goes through.
TEST_F(TlsSimTest, AKeptTlsConnectionTheMiddlewareClosedIsReplacedForTheNextRequest) {
  ASSERT_NO_FATAL_FAILURE(StartSimulator("localhost", middleware::TFault::HangUp, "90001"));
  ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", sim_->Port(), true, localhostPin_, "", true));
  TBankLogin login(Session());
  login.Paras.CustTradeID = kTrader;
  login.Paras.CustMoneyPwd = kFundsPwd;
  ASSERT_TRUE(login.Execute()) << login.LastMsg;
  // The transfer starts only once the middleware has closed the kept connection.
  const auto closed = [&] { return SimLog().find("故障：应答之后断开连接") != std::string::npos; };
  for (int i = 0; i < 500 && !closed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(closed()) << SimLog();
  const std::int64_t before = Funds();
  TVantrel transfer(Session());
  FillTransfer(transfer);
  ASSERT_TRUE(transfer.Execute()) << transfer.LastMsg;
  EXPECT_EQ(Funds(), before + 10000);
  EXPECT_NE(SimLog().find("#2 TLS 会话"), std::string::npos) << SimLog();
  EXPECT_NE(SimLog().find("#2 90004 A001 -> 00000"), std::string::npos) << SimLog();
}

// A server that accepts and never answers the handshake ends the login as a server that
// never accepts does: within the connect time-out, saying that the handshake timed out.
TEST_F(TlsSimTest, AHandshakeThatIsNeverAnsweredEndsAtTheConnectTimeOut) {
  TTcpListener silent(0, 16);
  ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", silent.Port(), true, localhostPin_));
  TIniFile(home_.Path() + "Bank.ini").WriteInteger("system", "TimeOut", 300);
  TBankLogin login(Session());
  login.Paras.CustTradeID = kTrader;
  login.Paras.CustMoneyPwd = kFundsPwd;
  fakemw::TRecordingSink sink;
  login.Quiet = false;
  login.NotifyWnd = &sink;
  EXPECT_FALSE(login.Execute());
  EXPECT_NE(login.LastMsg.find("连接资金中间件失败："), std::string::npos) << login.LastMsg;
  EXPECT_NE(sink.AllText().find("连接资金中间件失败：TLS 握手超时"), std::string::npos) << sink.AllText();
}

// A client that does not speak TLS gets nowhere with a TLS server: the simulator takes
// nothing of it for a request. A TLS server closes without a word (as OpenSSL's does), so
// the client, whose bytes went out, cannot tell it from a middleware that broke off and
// says that the outcome is unknown.
TEST_F(TlsSimTest, APlainClientIsNotServedByATlsServer) {
  ASSERT_NO_FATAL_FAILURE(StartSimulator("localhost"));
  ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", sim_->Port(), false, ""));
  LoginInfo() = {"127.0.0.1", sim_->Port(), kTrader, 5000};
  const std::int64_t before = Funds();
  TVantrel transfer(Session());
  FillTransfer(transfer);
  EXPECT_FALSE(transfer.Execute());
  EXPECT_EQ(transfer.Outcome().Kind, TExecuteOutcome::Unknown);
  EXPECT_NE(transfer.LastMsg.find("本笔业务的结果未知"), std::string::npos) << transfer.LastMsg;
  sim_->Stop();
  EXPECT_EQ(Funds(), before);
  EXPECT_TRUE(RequestLines().empty()) << SimLog();
  EXPECT_NE(SimLog().find("TLS 握手失败"), std::string::npos) << SimLog();
}

// What leaves the client is TLS records from the first byte, and no password in the clear.
TEST_F(TlsSimTest, TheBytesOnTheWireAreTlsRecords) {
  ASSERT_NO_FATAL_FAILURE(StartSimulator("localhost"));
  TRecordingRelay relay(sim_->Port());
  ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", relay.Port(), true, localhostPin_));
  ASSERT_NO_FATAL_FAILURE(LoginAndTransfer());
  SharedClient().Disconnect();
  sim_->Stop();
  const std::string wire = relay.Sent();
  std::string why;
  EXPECT_TRUE(OnlyTlsRecords(wire, why)) << why;
  EXPECT_EQ(wire.find(kFundsPwd), std::string::npos);
  EXPECT_EQ(wire.find(kBankPwd), std::string::npos);
  EXPECT_EQ(wire.find(kTrader), std::string::npos);
}

// Through a real SOCKS 5 proxy: the TLS session starts once the tunnel is open.
TEST_F(TlsSimTest, LoginAndTransferOverTlsThroughSocks5) {
  VANTREL_REQUIRE_PROGRAMS("microsocks");
  ASSERT_NO_FATAL_FAILURE(StartSimulator("localhost"));
  ASSERT_NO_FATAL_FAILURE(WriteBankIni("localhost", sim_->Port(), true, localhostPin_));
  const TStartedDaemon proxy = StartMicrosocks(home_.Path());
  TSocksParam settings;
  settings.UseSocks = true;
  settings.SocksType = 2;
  settings.SocksHost = "127.0.0.1";
  settings.SocksPort = proxy.Port;
  Net().SetSocksSettings(settings);
  ASSERT_NO_FATAL_FAILURE(LoginAndTransfer());
  EXPECT_EQ(RequestLines().size(), 3u) << SimLog();
}

// The server check's probes speak TLS too: a server counts as connected only when its
// key matches, and a server that accepts but speaks no TLS is no connected one.
TEST_F(TlsSimTest, TheServerChecksProbesConnectOnlyWhereTheTlsSessionIsAccepted) {
  ASSERT_NO_FATAL_FAILURE(StartSimulator("localhost"));
  TTcpListener plain(0, 16);  // accepts and never answers a handshake
  struct TCase {
    const char* Name;
    std::string Pin;
    bool SimConnects;
  };
  const TCase cases[] = {{"right pin", localhostPin_, true}, {"wrong pin", PinOf(NewKey().get()), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(WriteBankIni("127.0.0.1", sim_->Port(), true, c.Pin));
    TQueueMessageSink sink;
    THostRespondCheck check(Net());
    check.SetNotifyWnd(&sink);
    check.TimeOut = 1;
    check.AddHost(1, "127.0.0.1", sim_->Port());
    check.AddHost(2, "127.0.0.1", plain.Port());
    check.Start(2, false);
    const auto final = [&](const std::deque<TPostedMessage>& queued, int id) {
      for (const TPostedMessage& m : queued)
        if (m.Msg == WM_HOSTSTATE && m.LParam == id &&
            (StateOfParam(m.WParam) == host_state::Connected ||
             StateOfParam(m.WParam) == host_state::TimedOut))
          return true;
      return false;
    };
    ASSERT_TRUE(sink.WaitUntil([&](const auto& queued) { return final(queued, 1) && final(queued, 2); },
                               std::chrono::seconds(60)));
    EXPECT_EQ(check.FindHost(1)->State == host_state::Connected, c.SimConnects);
    EXPECT_EQ(check.FindHost(2)->State, host_state::TimedOut);
    check.Stop();
  }
  sim_->Stop();
  EXPECT_TRUE(RequestLines().empty()) << SimLog();
}

// The settings come from Bank.ini as the table gives them: off by default.
TEST_F(TlsSimTest, TheTlsSettingsLoadFromBankIniWithTheTablesDefaults) {
  SetAppPath(home_.Path());
  WriteFileAtomic(home_.Path() + "Bank.ini", "[system]\r\nHost=127.0.0.1\r\n");
  Net().LoadTlsSettings("Bank.ini");
  EXPECT_FALSE(Net().TlsSettings().UseTls);
  EXPECT_EQ(Net().TlsSettings().TlsPin, "");
  EXPECT_EQ(Net().TlsSettings().TlsServerName, "");
  WriteFileAtomic(home_.Path() + "Bank.ini",
                  "[system]\r\nUseTls=1\r\nTlsPin= " + localhostPin_ + " \r\nTlsServerName=mw.example\r\n");
  Net().LoadTlsSettings("Bank.ini");
  EXPECT_TRUE(Net().TlsSettings().UseTls);
  EXPECT_EQ(Net().TlsSettings().TlsPin, localhostPin_);
  EXPECT_EQ(Net().TlsSettings().TlsServerName, "mw.example");
}

}  // namespace
}  // namespace vantrel
