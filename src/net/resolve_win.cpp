/*
 * Turns a UTF-8 host string into four IPv4 bytes in network order, asking the Windows resolver
 * only when the string does not parse as a dotted address.
 */
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>

#include "common/wide_text.h"
#include "net/net_error.h"
#include "net/resolve.h"
#include "net/socket_connection.h"

namespace vantrel {

std::array<std::uint8_t, 4> ResolveIPv4(const std::string& host) {
  std::array<std::uint8_t, 4> out{};
  if (host.empty()) throw TNetError(TNetError::TKind::Resolve, "未指定主机地址");
  // Declared before owner, so it is destroyed last, after the result list has been freed.
  const socket_os::TStartup startup;
  const std::wstring wideHost = WidenUtf8(host);
  in_addr direct{};
  if (InetPtonW(AF_INET, wideHost.c_str(), &direct) == 1) {
    std::memcpy(out.data(), &direct, out.size());
    return out;
  }
  ADDRINFOW hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* found = nullptr;
  const int rc = GetAddrInfoW(wideHost.c_str(), nullptr, &hints, &found);
  const std::unique_ptr<ADDRINFOW, decltype(&FreeAddrInfoW)> owner(found, &FreeAddrInfoW);
  if (rc != 0 || found == nullptr) {
    // A lookup that reports success but yields no entry has no error code, so it is reported as
    // host not found.
    throw TNetError(TNetError::TKind::Resolve,
                    "无法解析主机名 " + host + "：" + socket_os::ErrorText(rc != 0 ? rc : WSAHOST_NOT_FOUND));
  }
  const auto* sa = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  std::memcpy(out.data(), &sa->sin_addr, out.size());
  return out;
}

}  // namespace vantrel
