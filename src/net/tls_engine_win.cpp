// The TLS engine over Schannel through SSPI, on memory buffers: the socket layer moves
// the bytes. Only the client side exists here; our own servers serve TLS natively.

#define SECURITY_WIN32
#include <windows.h>
// after windows.h
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <cstdio>
#include <memory>

#include "common/wide_text.h"
#include "net/net_error.h"
#include "net/tls_engine.h"

namespace vantrel {
namespace {

[[noreturn]] void ThrowTls(const std::string& message) { throw TNetError(TNetError::TKind::Tls, message); }

std::string StatusText(SECURITY_STATUS status) {
  const std::string message = SystemMessageText(static_cast<unsigned long>(status));
  char code[16];
  // The cast to unsigned gives a negative status its eight hex digits; with "0x" and the
  // terminator that is 11 of the 16 bytes.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  return (message.empty() ? std::string() : message + " ") + "(" + code + ")";
}

// Why the handshake ended, in the words the OpenSSL half uses.
std::string HandshakeFailure(SECURITY_STATUS status, const std::string& serverName) {
  switch (status) {
    case SEC_E_CERT_EXPIRED:
      return "服务器证书已过期";
    case SEC_E_WRONG_PRINCIPAL:
      return "服务器证书与服务器名称“" + serverName + "”不符";
    case SEC_E_UNTRUSTED_ROOT:
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
      return "服务器证书不受信任（颁发者不在系统的受信任证书中）";
    // Bytes that do not parse as TLS end here. The status is added because damaged records from a
    // real TLS server can give the same codes.
    case SEC_E_ILLEGAL_MESSAGE:
    case SEC_E_INVALID_TOKEN:
    case SEC_E_MESSAGE_ALTERED:
      return "服务器的应答不是 TLS（服务器未启用 TLS？）：" + StatusText(status);
    default:
      return "TLS 握手失败：" + StatusText(status);
  }
}

// Why the certificate chain policy refused the server's certificate.
std::string CertificateFailure(long error, const std::string& serverName) {
  switch (static_cast<HRESULT>(error)) {
    case CERT_E_EXPIRED:
      return "服务器证书已过期";
    case CERT_E_CN_NO_MATCH:
      return "服务器证书与服务器名称“" + serverName + "”不符";
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case TRUST_E_CERT_SIGNATURE:
      return "服务器证书不受信任（颁发者不在系统的受信任证书中）";
    case CERT_E_WRONG_USAGE:
      return "服务器证书不能用于服务器身份验证";
    case CRYPT_E_REVOKED:
      return "服务器证书已被吊销";
    default:
      return "服务器证书验证失败：" + StatusText(static_cast<SECURITY_STATUS>(error));
  }
}

// Drives one client session with input_ as the store of received bytes: Handshake and Open append
// to it, let Schannel take what it can and keep the rest for the next call. Handshake must reach
// Established before Seal or Open is used, since it makes the context and fills sizes_. Copying is
// off because two objects would release the same handles.
class TSchannelClient : public TTlsEngine {
 public:
  explicit TSchannelClient(const TTlsClientSetup& setup)
      : serverName_(setup.ServerName), target_(WidenUtf8(setup.ServerName)), verify_(setup.VerifyChain) {
    SCHANNEL_CRED cred{};
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    // The certificate is checked here after the handshake, not left to Schannel: Wine's
    // Schannel accepts any certificate even when asked to validate it.
    cred.dwFlags = SCH_CRED_NO_DEFAULT_CREDS | SCH_CRED_MANUAL_CRED_VALIDATION;
    // TLS 1.2 and 1.3; a system that knows no 1.3 is asked for 1.2 alone.
    cred.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
    SECURITY_STATUS status = Acquire(cred);
    // Whatever made the first try fail, TLS 1.2 is tried alone, and the status of that second try
    // is the one reported.
    if (status != SEC_E_OK) {
      cred.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
      status = Acquire(cred);
    }
    if (status != SEC_E_OK) ThrowTls("无法建立 TLS 环境：" + StatusText(status));
    haveCred_ = true;
  }

  ~TSchannelClient() override {
    // The flags tell which handles exist: a session whose handshake was not started has
    // credentials but no context. The context goes first, as it was made from the credentials.
    if (haveContext_) DeleteSecurityContext(&context_);
    if (haveCred_) FreeCredentialsHandle(&cred_);
  }
  TSchannelClient(const TSchannelClient&) = delete;
  TSchannelClient& operator=(const TSchannelClient&) = delete;

  std::string Handshake(std::string_view received) override {
    input_.append(received);
    std::string out;
    for (;;) {
      // The second, empty buffer is where Schannel reports how many bytes at the end it did not
      // take; KeepExtra reads it.
      SecBuffer inBuffers[2] = {{static_cast<unsigned long>(input_.size()), SECBUFFER_TOKEN, input_.data()},
                                {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc inDesc{SECBUFFER_VERSION, 2, inBuffers};
      // ISC_REQ_ALLOCATE_MEMORY makes Schannel allocate these, so they start as null and
      // TakeBuffer has to free them.
      SecBuffer outBuffers[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
      SecBufferDesc outDesc{SECBUFFER_VERSION, 2, outBuffers};
      const unsigned long flags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                  ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_EXTENDED_ERROR |
                                  ISC_REQ_MANUAL_CRED_VALIDATION;
      unsigned long attributes = 0;
      const bool first = !haveContext_;
      // The first call passes neither a context nor input and yields the client's opening message.
      // Later calls continue context_ with the bytes in input_.
      const SECURITY_STATUS status = InitializeSecurityContextW(
          &cred_, first ? nullptr : &context_, target_.empty() ? nullptr : target_.data(), flags, 0, 0,
          first ? nullptr : &inDesc, 0, &context_, &outDesc, &attributes, nullptr);
      // Set only when the first call really made a context; otherwise the destructor would delete
      // a handle that does not exist.
      if (first) haveContext_ = status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED;
      std::string token = TakeBuffer(outBuffers[0]);
      std::string alert = TakeBuffer(outBuffers[1]);
      // input_ is left untouched here. If 1500 bytes of a 4000-byte record are in, the next call
      // appends the other 2500 and offers all 4000 again.
      if (status == SEC_E_INCOMPLETE_MESSAGE) return out;  // the rest of a record is on its way
      if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED && status != SEC_I_INCOMPLETE_CREDENTIALS) {
        // Kept before the throw, because the return value is lost with it; the caller can still
        // fetch the alert through TakeAlert.
        alert_ = token + alert;
        ThrowTls(HandshakeFailure(status, serverName_));
      }
      out += token;
      KeepExtra(inBuffers[1], first);
      if (status == SEC_E_OK) {
        // Seal needs these sizes to lay out its records, so the session does not count as
        // established without them.
        const SECURITY_STATUS sizes = QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
        if (sizes != SEC_E_OK) ThrowTls("TLS 会话无法使用：" + StatusText(sizes));
        // Runs before established_ is set, so a refused certificate throws while Established still
        // gives false. With verify_ off the check is left to the caller, who has PeerKeyDigest for
        // it.
        if (verify_ && !verified_) {
          VerifyPeer();
          verified_ = true;  // a post-handshake message of TLS 1.3 passes here again
        }
        established_ = true;
        return out;
      }
      // A client certificate asked for: none is sent, the server decides.
      if (status == SEC_I_INCOMPLETE_CREDENTIALS) continue;
      // Bytes left over may hold the next handshake message, so they are tried at once; with none
      // left it is the peer's turn.
      if (input_.empty()) return out;
    }
  }

  bool Established() const override { return established_; }

  std::string TakeAlert() override { return std::move(alert_); }

  std::string Seal(std::string_view plain) override {
    std::string records;
    while (!plain.empty()) {
      // One record holds at most cbMaximumMessage bytes. With a limit of 16384, a text of 40000
      // bytes becomes records of 16384, 16384 and 7232.
      const std::size_t n = std::min<std::size_t>(plain.size(), sizes_.cbMaximumMessage);
      // Schannel encrypts in place, so header, data and trailer lie side by side in one string and
      // the three buffers point into it.
      std::string record(sizes_.cbHeader + n + sizes_.cbTrailer, '\0');
      plain.copy(record.data() + sizes_.cbHeader, n);
      SecBuffer buffers[4] = {
          {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
          {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + sizes_.cbHeader},
          {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + n},
          {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
      const SECURITY_STATUS status = EncryptMessage(&context_, 0, &desc, 0);
      if (status != SEC_E_OK) ThrowTls("TLS 加密失败：" + StatusText(status));
      // The trailer may come out shorter than cbTrailer. With a header of 5, 100 bytes of data and
      // a trailer of 16 out of 36, the record shrinks from 141 to 121 bytes.
      record.resize(buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
      records += record;
      plain.remove_prefix(n);
    }
    return records;
  }

  bool Open(std::string_view received, std::string& plain, std::string& reply) override {
    input_.append(received);
    while (!input_.empty()) {
      SecBuffer buffers[4] = {{static_cast<unsigned long>(input_.size()), SECBUFFER_DATA, input_.data()},
                              {0, SECBUFFER_EMPTY, nullptr},
                              {0, SECBUFFER_EMPTY, nullptr},
                              {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
      const SECURITY_STATUS status = DecryptMessage(&context_, &desc, 0, nullptr);
      // Part of a record stays in input_ until a later call brings the rest.
      if (status == SEC_E_INCOMPLETE_MESSAGE) break;
      // Data from the records before it has already been appended to `plain`.
      if (status == SEC_I_CONTEXT_EXPIRED) return false;  // the peer's close_notify
      if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE)
        ThrowTls("TLS 数据无法解密：" + StatusText(status));
      // DecryptMessage works inside input_ and its buffers point there, so the remainder is copied
      // out before input_ is replaced.
      std::string extra;
      // Schannel rewrites the buffer types and their order is not fixed, so they are searched by
      // type and not by position.
      for (const SecBuffer& b : buffers) {
        if (b.BufferType == SECBUFFER_DATA) plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
        if (b.BufferType == SECBUFFER_EXTRA) extra.assign(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
      }
      input_ = std::move(extra);
      // TLS 1.3 after the handshake (a session ticket, a key update): the handshake
      // machinery takes the records that follow.
      if (status == SEC_I_RENEGOTIATE) {
        established_ = false;
        // No new bytes are passed: the records to handle are already in input_, which is why it is
        // replaced before this step. What the handshake wants to send goes out through `reply`.
        reply += Handshake({});
        established_ = true;
      }
    }
    return true;
  }

  std::string PeerKeyDigest() const override {
    const TCertificate owned = PeerCertificate();
    PCCERT_CONTEXT cert = owned.get();
    DWORD size = 0;
    CERT_PUBLIC_KEY_INFO* info = &cert->pCertInfo->SubjectPublicKeyInfo;
    // The first call only asks for the size and the second writes the bytes. That size may be an
    // upper bound, so the string is cut to the length really written before it is hashed.
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, nullptr, &size))
      ThrowTls("无法读出服务器证书的公钥");
    std::string der(size, '\0');
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, reinterpret_cast<BYTE*>(der.data()),
                           &size))
      ThrowTls("无法读出服务器证书的公钥");
    der.resize(size);
    std::string digest(32, '\0');
    DWORD digestSize = static_cast<DWORD>(digest.size());
    // Despite its name the function hashes any block of bytes; here it gets the encoded public
    // key, the same input the OpenSSL half hashes, so one pin fits both.
    if (!CryptHashCertificate(0, CALG_SHA_256, 0, reinterpret_cast<const BYTE*>(der.data()),
                              static_cast<DWORD>(der.size()), reinterpret_cast<BYTE*>(digest.data()),
                              &digestSize) ||
        digestSize != digest.size())
      ThrowTls("无法计算服务器公钥的指纹");
    return digest;
  }

  std::string ProtocolName() const override {
    SecPkgContext_ConnectionInfo info{};
    if (QueryContextAttributesW(const_cast<CtxtHandle*>(&context_), SECPKG_ATTR_CONNECTION_INFO, &info) !=
        SEC_E_OK)
      return "TLS";
    if (info.dwProtocol & SP_PROT_TLS1_3_CLIENT) return "TLSv1.3";
    if (info.dwProtocol & SP_PROT_TLS1_2_CLIENT) return "TLSv1.2";
    return "TLS";
  }

 private:
  using TCertificate = std::unique_ptr<const CERT_CONTEXT, decltype(&CertFreeCertificateContext)>;

  // The query hands over a certificate context that the caller must free, so it is wrapped at
  // once.
  TCertificate PeerCertificate() const {
    PCCERT_CONTEXT cert = nullptr;
    if (QueryContextAttributesW(const_cast<CtxtHandle*>(&context_), SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) !=
            SEC_E_OK ||
        cert == nullptr)
      ThrowTls("服务器没有出示证书");
    return TCertificate(cert, &CertFreeCertificateContext);
  }

  // The chain to a root of the system's store, the validity and the server name, as the
  // SSL policy of CryptoAPI checks them; the certificates the server sent help build it.
  void VerifyPeer() const {
    const TCertificate cert = PeerCertificate();
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH),
                      const_cast<LPSTR>(szOID_SERVER_GATED_CRYPTO), const_cast<LPSTR>(szOID_SGC_NETSCAPE)};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 3;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // Success means only that a chain was built, not that it is trusted. The certificate's own
    // store is passed in because it holds the others the server sent.
    if (!CertGetCertificateChain(nullptr, cert.get(), nullptr, cert->hCertStore, &chainPara, 0, nullptr,
                                 &chain))
      ThrowTls("服务器证书验证失败：" + StatusText(static_cast<SECURITY_STATUS>(GetLastError())));
    const std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> owned(
        chain, &CertFreeCertificateChain);
    // The policy structure wants a pointer to writable text, which a const method cannot take from
    // target_, hence the copy.
    std::wstring name = target_;
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policyPara{};
    policyPara.cbSize = sizeof policyPara;
    policyPara.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // The return value tells whether the policy could be applied at all; the verdict on the
    // certificate is in status.dwError, where 0 means accepted.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &status))
      ThrowTls("服务器证书验证失败：" + StatusText(static_cast<SECURITY_STATUS>(GetLastError())));
    if (status.dwError != 0) ThrowTls(CertificateFailure(static_cast<long>(status.dwError), serverName_));
  }

  SECURITY_STATUS Acquire(SCHANNEL_CRED& cred) {
    // The package name parameter is not const, so the literal is copied into an array.
    wchar_t package[] = UNISP_NAME_W;
    TimeStamp expiry{};
    return AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &cred, nullptr, nullptr,
                                     &cred_, &expiry);
  }

  static std::string TakeBuffer(SecBuffer& buffer) {
    std::string bytes;
    if (buffer.pvBuffer != nullptr) {
      bytes.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
      FreeContextBuffer(buffer.pvBuffer);
      // Cleared so that the freed memory cannot be reached through the buffer again.
      buffer.pvBuffer = nullptr;
    }
    return bytes;
  }

  // What the last call did not take stays for the next one.
  void KeepExtra(const SecBuffer& extra, bool first) {
    if (first) return;  // the first call takes no input
    // The bytes not taken are the tail of input_: with 900 bytes offered and 200 extra, the first
    // 700 are erased. Without an extra buffer the whole input was used.
    if (extra.BufferType == SECBUFFER_EXTRA && extra.cbBuffer > 0 && extra.cbBuffer <= input_.size())
      input_.erase(0, input_.size() - extra.cbBuffer);
    else
      input_.clear();
  }

  // The name is kept twice: as given for the error messages, and widened in target_ for Schannel
  // and the chain policy.
  std::string serverName_;
  std::wstring target_;
  bool verify_;
  CredHandle cred_{};
  CtxtHandle context_{};
  bool haveCred_ = false;
  bool haveContext_ = false;
  bool established_ = false;
  bool verified_ = false;
  // All zero until the handshake completes. Seal relies on them: with cbMaximumMessage at 0 its
  // loop would take no bytes and not end.
  SecPkgContext_StreamSizes sizes_{};
  std::string input_;  // received and not yet taken
  std::string alert_;
};

}  // namespace

std::unique_ptr<TTlsEngine> MakeTlsClient(const TTlsClientSetup& setup) {
  return std::make_unique<TSchannelClient>(setup);
}

std::shared_ptr<const TTlsServerCredentials> LoadTlsServerCredentials(const std::string&,
                                                                      const std::string&) {
  // Throws whatever the arguments are, so a server asked for TLS here fails at loading and not at
  // its first connection.
  ThrowTls("这一版本不能以 TLS 服务（--tls-cert、--tls-key 只用于 Linux 版）");
}

}  // namespace vantrel
