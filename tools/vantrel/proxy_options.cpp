// The proxy options of the command line, laid over [SocksParam] of Bank.ini.

#include <charconv>

#include "cli.h"
#include "common/text.h"
#include "net/socks_param.h"

namespace vantrel::cli {

const std::string_view ProxyOptionsUsage =
    "  --proxy 类型 主机:端口  经代理连接，代替 Bank.ini 的 [SocksParam]；类型为 socks4、socks4a、socks5 或 "
    "http\n"
    "  --proxy none            不用代理，不论 Bank.ini 如何设置\n"
    "  --proxy-user 用户名     代理的用户名（同时给出 --proxy-password；二者使代理要求身份验证）\n"
    "  --proxy-password 密码   代理的密码（不会显示或写入日志）\n";

void ParseProxyKind(std::string_view kind, TProxyOverride& proxy) {
  const std::string lower = AsciiLower(kind);
  proxy.Given = true;
  // Reset first, so that a kind given after none turns the proxy back on.
  proxy.Direct = false;
  if (lower == "none") {
    proxy.Direct = true;
  } else if (lower == "socks4") {
    proxy.SocksType = 0;
  } else if (lower == "socks4a") {
    proxy.SocksType = 1;
  } else if (lower == "socks5") {
    proxy.SocksType = 2;
  } else if (lower == "http") {
    proxy.SocksType = 3;
  } else {
    throw TUsageError{"未知的代理类型：" + std::string(kind) +
                      "（应为 socks4、socks4a、socks5、http 或 none）"};
  }
}

// Splits at the last colon, so a host may hold colons itself: ::1:1080 gives host ::1 and port
// 1080. The proxy is written only after the tests pass, so a bad address leaves it as it was.
void ParseProxyAddress(std::string_view address, TProxyOverride& proxy) {
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0) throw TUsageError{"代理地址应写作 主机:端口"};
  const std::string_view portText = address.substr(colon + 1);
  int port = 0;
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // from_chars stops at the first character it cannot use, so the end test is what rejects 80x; an
  // empty or overflowing port sets the error.
  if (error != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
    throw TUsageError{"代理端口应为 1 到 65535 之间的整数"};
  proxy.Host = std::string(address.substr(0, colon));
  proxy.Port = port;
}

void ApplyProxySettings(TCliContext& context) {
  const std::string problem = context.Net.LoadSocksSettings("Bank.ini");
  context.Net.LoadTlsSettings("Bank.ini");
  TSocksParam settings = context.Net.SocksSettings();
  const TProxyOverride& proxy = context.Proxy;
  if (proxy.Given) {
    settings.UseSocks = !proxy.Direct;
    if (!proxy.Direct) {
      settings.SocksType = proxy.SocksType;
      settings.SocksHost = proxy.Host;
      settings.SocksPort = proxy.Port;
      // A proxy named here asks for no log-in unless the options give one.
      settings.SocksAuth = false;
      settings.SocksUsername.clear();
      settings.SocksPassword.clear();
    }
  }
  if (proxy.User || proxy.Password) {
    settings.SocksAuth = true;
    settings.SocksUsername = proxy.User.value_or("");
    settings.SocksPassword = proxy.Password.value_or("");
  }
  context.Net.SetSocksSettings(settings);
  // The password stored in Bank.ini matters only when it is the one used.
  if (!problem.empty() && !proxy.Given && !proxy.User && !proxy.Password)
    context.Err << "vantrel: 无法读出 Bank.ini 中保存的代理密码（" << problem << "），将不带密码连接代理\n";
}

}  // namespace vantrel::cli
