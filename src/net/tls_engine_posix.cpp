// The TLS engine over OpenSSL, on memory BIOs: the socket layer moves the bytes.

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <memory>

#include "net/net_error.h"
#include "net/tls_engine.h"

namespace vantrel {
namespace {

// Deleters for unique_ptr, so OpenSSL objects are also released when ThrowTls leaves a function
// halfway.
struct TSslCtxFree {
  void operator()(SSL_CTX* p) const noexcept { SSL_CTX_free(p); }
};
struct TSslFree {
  void operator()(SSL* p) const noexcept { SSL_free(p); }
};
struct TX509Free {
  void operator()(X509* p) const noexcept { X509_free(p); }
};
using TSslCtx = std::unique_ptr<SSL_CTX, TSslCtxFree>;
using TSsl = std::unique_ptr<SSL, TSslFree>;

[[noreturn]] void ThrowTls(const std::string& message) { throw TNetError(TNetError::TKind::Tls, message); }

// The first reason OpenSSL queued, as text; the queue is emptied.
std::string TakeErrorText() {
  // Takes the oldest entry, usually the one closest to the cause. Clearing the rest keeps them
  // from being taken for the error of a later call.
  const unsigned long first = ERR_get_error();
  ERR_clear_error();
  if (first == 0) return "未知错误";
  char text[256];
  ERR_error_string_n(first, text, sizeof text);
  return text;
}

bool IsIPv4(const std::string& name) {
  in_addr address{};
  return inet_pton(AF_INET, name.c_str(), &address) == 1;
}

TSslCtx NewContext(const SSL_METHOD* method) {
  TSslCtx ctx(SSL_CTX_new(method));
  if (!ctx) ThrowTls("无法建立 TLS 环境：" + TakeErrorText());
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  return ctx;
}

// Why the certificate was refused, from the verify result.
std::string CertificateFailure(long result, const std::string& serverName) {
  switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "服务器证书已过期";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "服务器证书尚未生效";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "服务器证书与服务器名称“" + serverName + "”不符";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "服务器证书不受信任（颁发者不在系统的受信任证书中）";
    default:
      return std::string("服务器证书验证失败：") + X509_verify_cert_error_string(result);
  }
}

// Drives one SSL object, for either side, through two memory BIOs: Feed puts received bytes into
// in_, OpenSSL works on them, and Drain takes what it left in out_ for sending. Nothing waits on a
// socket, since an empty in_ makes OpenSSL report WANT_READ. Handshake is repeated with new bytes
// until Established; Seal and Open come after that.
class TOpenSslEngine : public TTlsEngine {
 public:
  TOpenSslEngine(SSL_CTX* ctx, bool server, std::string serverName)
      : ssl_(SSL_new(ctx)), server_(server), serverName_(std::move(serverName)) {
    if (!ssl_) ThrowTls("无法建立 TLS 会话：" + TakeErrorText());
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // Until SSL_set_bio neither BIO has an owner, so both are freed by hand; BIO_free accepts the
    // null one.
    if (in == nullptr || out == nullptr) {
      BIO_free(in);
      BIO_free(out);
      ThrowTls("无法建立 TLS 会话：内存不足");
    }
    SSL_set_bio(ssl_.get(), in, out);  // the session owns them from here
    in_ = in;
    out_ = out;
    if (server)
      SSL_set_accept_state(ssl_.get());
    else
      SSL_set_connect_state(ssl_.get());
  }

  SSL* Ssl() { return ssl_.get(); }

  std::string Handshake(std::string_view received) override {
    Feed(received);
    // SSL_get_error also looks at the thread's error queue, so a leftover entry could turn a plain
    // WANT_READ into a failure.
    ERR_clear_error();
    const int rc = SSL_do_handshake(ssl_.get());
    if (rc != 1) {
      const int error = SSL_get_error(ssl_.get(), rc);
      // WANT_READ is normal while the peer's next message is outstanding, and what was produced so
      // far is still returned. On a real failure the throw comes before Drain, so the alert stays
      // in out_ for TakeAlert.
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) HandshakeFailed();
    }
    return Drain();
  }

  bool Established() const override { return SSL_is_init_finished(ssl_.get()) == 1; }

  std::string TakeAlert() override { return Drain(); }

  std::string Seal(std::string_view plain) override {
    while (!plain.empty()) {
      ERR_clear_error();
      size_t written = 0;
      if (SSL_write_ex(ssl_.get(), plain.data(), plain.size(), &written) != 1)
        ThrowTls("TLS 加密失败：" + TakeErrorText());
      plain.remove_prefix(written);
    }
    return Drain();
  }

  bool Open(std::string_view received, std::string& plain, std::string& reply) override {
    Feed(received);
    std::array<char, 16 * 1024> buffer;
    bool open = true;
    for (;;) {
      ERR_clear_error();
      size_t got = 0;
      // The input may hold several records or part of one. Reading goes on until OpenSSL wants
      // more; an unfinished record waits in the session until a later Feed completes it.
      if (SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &got) == 1) {
        plain.append(buffer.data(), got);
        continue;
      }
      const int error = SSL_get_error(ssl_.get(), 0);
      if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) break;
      // The peer's close_notify. Data from the records before it is already in `plain`, so it
      // counts even when the result is false.
      if (error == SSL_ERROR_ZERO_RETURN) {
        open = false;
        break;
      }
      ThrowTls("TLS 数据无法解密：" + TakeErrorText());
    }
    // Reading can itself produce output, which would otherwise wait in out_ until the next Seal.
    reply += Drain();
    return open;
  }

  std::string PeerKeyDigest() const override {
    const std::unique_ptr<X509, TX509Free> cert(SSL_get1_peer_certificate(ssl_.get()));
    if (!cert) ThrowTls("服务器没有出示证书");
    // With a null pointer i2d allocates the buffer. It is freed before the digest result is
    // checked, so that throw does not leak it.
    unsigned char* der = nullptr;
    const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert.get()), &der);
    if (size <= 0) ThrowTls("无法读出服务器证书的公钥");
    std::string digest(32, '\0');
    unsigned int digestSize = 0;
    const bool ok =
        EVP_Digest(der, static_cast<size_t>(size), reinterpret_cast<unsigned char*>(digest.data()),
                   &digestSize, EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    if (!ok || digestSize != digest.size()) ThrowTls("无法计算服务器公钥的指纹");
    return digest;
  }

  std::string ProtocolName() const override { return SSL_get_version(ssl_.get()); }

 private:
  void Feed(std::string_view received) {
    if (!received.empty() && BIO_write(in_, received.data(), static_cast<int>(received.size())) !=
                                 static_cast<int>(received.size()))
      ThrowTls("TLS 缓冲区写入失败");
  }

  std::string Drain() {
    std::string bytes;
    std::array<char, 16 * 1024> buffer;
    for (;;) {
      const int got = BIO_read(out_, buffer.data(), static_cast<int>(buffer.size()));
      if (got <= 0) break;
      bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return bytes;
  }

  [[noreturn]] void HandshakeFailed() {
    // Peeked, not taken, so the entry is still there for TakeErrorText if no case below matches.
    const unsigned long first = ERR_peek_error();
    const int reason = ERR_GET_REASON(first);
    if (!server_ && reason == SSL_R_CERTIFICATE_VERIFY_FAILED) {
      ERR_clear_error();
      ThrowTls(CertificateFailure(SSL_get_verify_result(ssl_.get()), serverName_));
    }
    // Bytes that are no TLS record: a plain server (or none that speaks TLS) answered.
    if (reason == SSL_R_WRONG_VERSION_NUMBER || reason == SSL_R_PACKET_LENGTH_TOO_LONG ||
        reason == SSL_R_HTTP_REQUEST || reason == SSL_R_HTTPS_PROXY_REQUEST) {
      ERR_clear_error();
      ThrowTls(server_ ? "客户端没有以 TLS 连接" : "服务器的应答不是 TLS（服务器未启用 TLS？）");
    }
    ThrowTls("TLS 握手失败：" + TakeErrorText());
  }

  TSsl ssl_;
  BIO* in_ = nullptr;   // owned by ssl_
  BIO* out_ = nullptr;  // owned by ssl_
  bool server_;
  std::string serverName_;
};

// A client engine owns its context: each connection has settings of its own.
class TOpenSslClient : public TOpenSslEngine {
 public:
  // The base is initialized first, so it makes its SSL from the raw pointer before ctx is moved
  // into ctx_. SSL_new takes its own reference to the context, so ctx_ may be destroyed ahead of
  // the base's ssl_.
  TOpenSslClient(TSslCtx ctx, const TTlsClientSetup& setup)
      : TOpenSslEngine(ctx.get(), false, setup.ServerName), ctx_(std::move(ctx)) {}

 private:
  TSslCtx ctx_;
};

class TOpenSslServerCredentials : public TTlsServerCredentials {
 public:
  explicit TOpenSslServerCredentials(TSslCtx ctx) : ctx_(std::move(ctx)) {}
  std::unique_ptr<TTlsEngine> NewSession() const override {
    // The session holds its own reference to the context and may outlive these credentials. The
    // name is empty because HandshakeFailed uses it for clients only.
    return std::make_unique<TOpenSslEngine>(ctx_.get(), true, std::string());
  }

 private:
  TSslCtx ctx_;
};

}  // namespace

std::unique_ptr<TTlsEngine> MakeTlsClient(const TTlsClientSetup& setup) {
  TSslCtx ctx = NewContext(TLS_client_method());
  if (setup.VerifyChain) {
    // The system's store, or the file and folder SSL_CERT_FILE and SSL_CERT_DIR name.
    if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1)
      ThrowTls("无法读入系统的受信任证书：" + TakeErrorText());
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  } else {
    // The handshake then goes through whatever certificate is shown, so the caller has to compare
    // PeerKeyDigest with its pins before it sends data.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
  }
  // SSL_new copies the verify mode from the context, so the mode must be set before the engine is
  // made.
  auto engine = std::make_unique<TOpenSslClient>(std::move(ctx), setup);
  SSL* ssl = engine->Ssl();
  const bool numeric = IsIPv4(setup.ServerName);
  if (!numeric && !setup.ServerName.empty() && SSL_set_tlsext_host_name(ssl, setup.ServerName.c_str()) != 1)
    ThrowTls("服务器名称“" + setup.ServerName + "”无法用于 TLS");
  if (setup.VerifyChain) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // A wildcard must fill its whole label: "*.example.com" can match, "www*.example.com" cannot.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const int ok = numeric ? X509_VERIFY_PARAM_set1_ip_asc(param, setup.ServerName.c_str())
                           : X509_VERIFY_PARAM_set1_host(param, setup.ServerName.c_str(), 0);
    if (ok != 1) ThrowTls("服务器名称“" + setup.ServerName + "”无法用于 TLS");
  }
  return engine;
}

std::shared_ptr<const TTlsServerCredentials> LoadTlsServerCredentials(const std::string& certFile,
                                                                      const std::string& keyFile) {
  TSslCtx ctx = NewContext(TLS_server_method());
  // The file holds the server's own certificate first, then the intermediates to send with it.
  if (SSL_CTX_use_certificate_chain_file(ctx.get(), certFile.c_str()) != 1)
    ThrowTls("无法读入证书 " + certFile + "：" + TakeErrorText());
  if (SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    ThrowTls("无法读入私钥 " + keyFile + "：" + TakeErrorText());
  if (SSL_CTX_check_private_key(ctx.get()) != 1) ThrowTls("私钥与证书不配套：" + TakeErrorText());
  return std::make_shared<TOpenSslServerCredentials>(std::move(ctx));
}

}  // namespace vantrel
