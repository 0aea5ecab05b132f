/*
 * Turns a host string into four IPv4 bytes in network order, asking the system resolver only when
 * the string does not parse as a dotted address.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "net/net_error.h"
#include "net/resolve.h"

namespace vantrel {

std::array<std::uint8_t, 4> ResolveIPv4(const std::string& host) {
  std::array<std::uint8_t, 4> out{};
  if (host.empty()) throw TNetError(TNetError::TKind::Resolve, "未指定主机地址");
  in_addr direct{};
  if (::inet_pton(AF_INET, host.c_str(), &direct) == 1) {
    std::memcpy(out.data(), &direct, out.size());
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  // Frees the result list on return and on throw; a unique_ptr skips its deleter for null.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
  if (rc != 0 || found == nullptr) {
    // With EAI_SYSTEM the cause is in errno, so it is read before other calls can change it.
    const std::string reason = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
    throw TNetError(TNetError::TKind::Resolve, "无法解析主机名 " + host + "：" + reason);
  }
  const auto* sa = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  std::memcpy(out.data(), &sa->sin_addr, out.size());
  return out;
}

}  // namespace vantrel
