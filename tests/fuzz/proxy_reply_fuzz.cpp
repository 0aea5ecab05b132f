// Proxy replies: each handshake reads from a stream that hands out the fuzz input and
// swallows what the client writes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/byte_stream.h"
#include "net/net_error.h"
#include "net/proxy_handshake.h"

namespace {

// Replies are fixed in advance, so what the client sends has no influence on what it reads next.
class TInputStream : public vantrel::IByteStream {
 public:
  explicit TInputStream(std::string input) : input_(std::move(input)) {}
  void WriteAll(std::string_view) override {}
  std::string ReadExact(std::size_t n) override {
    // pos_ never passes the size, so this subtraction cannot wrap, whereas pos_ + n could for a
    // huge n. A short read consumes nothing and throws.
    if (input_.size() - pos_ < n) throw vantrel::TNetError(vantrel::TNetError::TKind::Lost, "end of input");
    std::string out = input_.substr(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  std::string input_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  if (size == 0) return 0;
  // The first byte picks the handshake and the rest is the proxy's reply: 0x06 gives 6 & 3 = 2,
  // SOCKS5, and 6 & 4 turns Authentication on.
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  TSocksInfo info;
  info.Host = "127.0.0.1";
  info.Port = 1080;
  info.Authentication = (data[0] & 4) != 0;
  info.Username = "user";
  info.Password = "secret";
  TInputStream stream(input);
  // A TNetError is an accepted outcome for a malformed or truncated reply; another exception type
  // escapes and ends the run.
  try {
    switch (data[0] & 3) {
      case 0:
        info.Version = TSocksVersion::Socks4;
        SocksHandshake(stream, info, "127.0.0.1", 12345);
        break;
      case 1:
        info.Version = TSocksVersion::Socks4A;
        SocksHandshake(stream, info, "middleware.example", 12345);
        break;
      case 2:
        info.Version = TSocksVersion::Socks5;
        SocksHandshake(stream, info, "middleware.example", 12345);
        break;
      default:
        HttpConnectHandshake(stream, info, "127.0.0.1", 12345);
        break;
    }
  } catch (const TNetError&) {
  }
  return 0;
}
