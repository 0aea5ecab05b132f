// The TLS session of a TSocketConnection: the handshake on the open socket, then every
// write sealed and every read opened by the engine.

#include <algorithm>
#include <array>

#include "net/net_error.h"
#include "net/socket_connection.h"
#include "net/socket_tls_state.h"
#include "net/tls_engine.h"

namespace vantrel {

namespace {

constexpr std::size_t RecordBuffer = 32 * 1024;

}  // namespace

// The peer learns why the handshake ended, if the connection still takes it.
void TSocketConnection::SendAlert(TTlsEngine& engine, const TConnectBound& bound) noexcept {
  try {
    const std::string alert = engine.TakeAlert();
    std::size_t written = 0;
    if (!alert.empty()) WriteRaw(alert, written, bound);
  } catch (...) {
  }
}

namespace {}  // namespace

void TSocketConnection::StartTls(std::unique_ptr<TTlsEngine> engine, const TConnectBound& bound) {
  if (!IsOpen()) throw TNetError(TNetError::TKind::Lost, "网络连接未打开");
  std::string received;
  std::array<char, RecordBuffer> buffer;
  try {
    for (;;) {
      const std::string out = engine->Handshake(received);
      received.clear();
      std::size_t written = 0;
      if (!out.empty()) WriteRaw(out, written, bound);
      if (engine->Established()) break;
      const long got = ReceiveOnce(buffer.data(), buffer.size(), 0, bound);
      if (got == 0) throw TNetError(TNetError::TKind::Tls, "对方在 TLS 握手中关闭了连接（对方未启用 TLS？）");
      received.assign(buffer.data(), static_cast<std::size_t>(got));
    }
  } catch (const TNetError& e) {
    if (e.Kind() == TNetError::TKind::Tls) SendAlert(*engine, bound);
    if (e.Kind() != TNetError::TKind::Timeout) throw;
    throw TNetError(TNetError::TKind::Timeout,
                    std::string("TLS 握手超时（对方未以 TLS 应答？）：") + e.what());
  }
  tls_ = std::make_unique<TTlsState>();
  tls_->Engine = std::move(engine);
}

std::string TSocketConnection::TlsProtocol() const {
  return tls_ ? tls_->Engine->ProtocolName() : std::string();
}

const TTlsEngine* TSocketConnection::Tls() const { return tls_ ? tls_->Engine.get() : nullptr; }

void TSocketConnection::WriteTls(std::string_view bytes, std::size_t& written, const TConnectBound& bound) {
  written = 0;
  std::string records = std::move(tls_->Answer);
  tls_->Answer.clear();
  records += tls_->Engine->Seal(bytes);
  std::size_t sent = 0;
  try {
    WriteRaw(records, sent, bound);
  } catch (const TNetError&) {
    // Part of the records left: the peer may have part of the data, so it counts as taken.
    written = std::min(sent, bytes.size());
    throw;
  }
  written = bytes.size();
}

std::size_t TSocketConnection::RefillTls(int timeoutMs, const TConnectBound& bound) {
  std::array<char, RecordBuffer> buffer;
  while (tls_->Plain.empty()) {
    if (tls_->Closed) return 0;
    const long got = ReceiveOnce(buffer.data(), buffer.size(), timeoutMs, bound);
    if (got == 0) return 0;
    std::string answer;
    tls_->Closed = !tls_->Engine->Open(std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                                       tls_->Plain, answer);
    if (!answer.empty()) {
      std::size_t sent = 0;
      WriteRaw(answer, sent, bound);
    }
  }
  const std::size_t n = std::min(tls_->Plain.size(), ReadAheadSize);
  std::copy_n(tls_->Plain.data(), n, readAhead_.get());
  tls_->Plain.erase(0, n);
  aheadStart_ = 0;
  aheadEnd_ = n;
  return n;
}

TIdleState TSocketConnection::DrainTls(socket_os::THandle handle) const {
  if (!tls_->Plain.empty()) return TIdleState::Pending;
  if (tls_->Closed) return TIdleState::Closed;
  int error = 0;
  TIdleState state = socket_os::PeekIdle(handle, error);
  std::array<char, RecordBuffer> buffer;
  while (state == TIdleState::Pending) {
    bool wouldBlock = false;
    const long got = socket_os::Receive(handle, buffer.data(), buffer.size(), error, wouldBlock);
    if (got < 0) return wouldBlock ? TIdleState::Quiet : TIdleState::Failed;
    if (got == 0) return TIdleState::Closed;
    try {
      tls_->Closed = !tls_->Engine->Open(std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                                         tls_->Plain, tls_->Answer);
    } catch (const TNetError&) {
      return TIdleState::Failed;
    }
    if (!tls_->Plain.empty()) return TIdleState::Pending;
    if (tls_->Closed) return TIdleState::Closed;
    state = socket_os::PeekIdle(handle, error);
  }
  return state;
}

}  // namespace vantrel
