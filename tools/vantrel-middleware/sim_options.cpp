/*
 * Turns the program's arguments into a TCommandLine and builds the help text. ParseCommandLine
 * walks the arguments once and hands numeric and fault values to two local converters, which check
 * them before anything is stored. The first problem throws TUsageError, so a caller receives
 * either a complete result or none. Settings the arguments don't mention keep the defaults of
 * TCommandLine and TServerOptions.
 */
#include "sim_options.h"

#include <algorithm>

namespace vantrel::middleware {
namespace {

// Only plain ASCII digits pass, so a sign, a blank or a hex prefix is refused. The limit of nine
// characters keeps std::stoi in range, since 999999999 still fits a 32-bit int; leading zeros
// count towards it.
int Number(const std::string& option, const std::string& text, int low, int high) {
  const bool digits = !text.empty() && text.size() <= 9 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // std::stoi runs only on text already known to be digits, so its own exceptions never replace
  // the TUsageError below.
  const int value = digits ? std::stoi(text) : -1;
  if (!digits || value < low || value > high)
    throw TUsageError(option + " 应为 " + std::to_string(low) + " 到 " + std::to_string(high) +
                      " 之间的整数：" + text);
  return value;
}

// Names match exactly, including case. "none" lets a later --fault cancel an earlier one.
TFault FaultNamed(const std::string& name) {
  if (name == "none") return TFault::None;
  if (name == "close") return TFault::CloseMidReply;
  if (name == "garbage") return TFault::GarbagePrefix;
  if (name == "left") return TFault::LeftPrefix;
  if (name == "trickle") return TFault::Trickle;
  if (name == "silent") return TFault::NoAnswer;
  if (name == "fail-after-first") return TFault::FailAfterFirst;
  if (name == "hangup") return TFault::HangUp;
  if (name == "drop") return TFault::Drop;
  throw TUsageError("未知的故障：" + name +
                    "（可用：close、garbage、left、trickle、silent、fail-after-first、hangup、drop）");
}

}  // namespace

std::string UsageText() {
  // The port and key shown in the help come from a default-constructed TServerOptions and follow
  // any change there. The other defaults are written out in the text and must be kept in step by
  // hand.
  const TServerOptions defaults;
  return "用法：vantrel-middleware [--scenario 文件] [--host 127.0.0.1] [--port N] [选项]\n"
         "资金中间件模拟器：按场景文件中的交易商、签约账户、余额和系统参数应答资金划转模块的请求。\n"
         "启动后在标准输出打印 \"listening on 地址:端口\"；Ctrl+C、SIGINT 或 SIGTERM 使其停止。\n"
         "\n"
         "  --scenario 文件        场景文件（UTF-8；非 UTF-8 的文件按 GBK 读取）；默认使用内置场景\n"
         "  --host 地址            监听地址，默认 127.0.0.1\n"
         "  --port N               监听端口，默认 " +
         std::to_string(defaults.Port) +
         "；0 表示任选一个空闲端口\n"
         "  --scramble             应答数据包加密（前缀方式 1），密钥为当前会话密钥\n"
         "  --key-packets 时机     发送密钥包：reply 每个应答之前，connection 每个连接的第一个应答之前\n"
         "  --scramble-key         密钥包本身用当前密钥加密（前缀方式 3，默认方式 2）\n"
         "  --default-key 密钥     连接开始时的会话密钥，默认 " +
         defaults.DefaultKey +
         "（与 Bank.ini [system] DefaultKey "
         "一致）\n"
         "  --packet-size 字节     每个数据包（报文头加报文体）的最大字节数，100 到 9999，默认 9999；\n"
         "                         记录多的应答分成多个数据包，每个数据包都重复字段名\n"
         "  --delay 毫秒           每个应答之前等待的时间\n"
         "  --fault 故障           注入故障：close 应答写到一半时断开连接；garbage 长度前缀不是数字；\n"
         "                         left 长度前缀左对齐、以空格补足（如 \"150 \"，客户端应拒收）；\n"
         "                         trickle 逐字节发送应答；silent 读完请求后不应答；\n"
         "                         fail-after-first 首个数据包之后返回错误包（90001）；\n"
         "                         hangup 应答发送完毕后断开连接（如中间件空闲超时或重启）\n"
         "                         drop 读完请求后不办理，直接断开连接（业务没有办理、也没有应答）\n"
         "  --fault-on 交易代码    只对这些交易代码（以逗号分隔，如 90003,90011）的请求注入故障\n"
         "                         （默认所有请求）\n"
         "  --fault-times N        只对前 N 个符合的请求注入故障（默认每一个）\n"
         "  --trickle-gap 毫秒     逐字节发送时每个字节之间的间隔，默认 1\n"
         "  --tls-cert 文件        以 TLS（1.2 或 1.3）服务每个连接，用这个证书（PEM，可含证书链）；\n"
         "                         须同时给出 --tls-key\n"
         "  --tls-key 文件         与 --tls-cert 配套的私钥（PEM，不加密）\n"
         "  --quiet                不在标准错误输出请求日志\n"
         "  --print-scenario       把内置场景输出到标准输出后退出（可作为自定义场景的起点）\n"
         "  --help                 显示本说明\n";
}

// A repeated option overwrites its earlier value. --help doesn't end the parsing, so a bad
// argument after it still throws.
TCommandLine ParseCommandLine(std::span<const std::string> args) {
  TCommandLine line;
  TServerOptions& server = line.Server;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    // The split is at the first '=', so "--default-key=a=b" gives the value "a=b".
    const auto eq = name.find('=');
    if (name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    // Yields the text after '=' or else consumes the next argument, advancing i so the loop
    // doesn't read it as an option. That argument is taken as it stands, even if it starts with
    // dashes. The reference points to a local of this iteration, so callers must copy what they
    // keep.
    auto take = [&]() -> const std::string& {
      if (!hasValue) {
        if (i + 1 >= args.size()) throw TUsageError(name + " 缺少参数");
        value = args[++i];
        hasValue = true;
      }
      return value;
    };
    auto flag = [&] {
      // "--quiet=" is refused too, because hasValue records the '=' and not whether text follows.
      if (hasValue) throw TUsageError(name + " 不带参数");
    };
    if (name == "--help" || name == "-h") {
      flag();
      line.Help = true;
    } else if (name == "--scenario") {
      line.ScenarioPath = take();
      // An empty path means the shipped scenario, so "--scenario=" must not slip through as one.
      if (line.ScenarioPath.empty()) throw TUsageError("--scenario 的文件名不能为空");
    } else if (name == "--host") {
      server.Host = take();
      if (server.Host.empty()) throw TUsageError("--host 不能为空");
    } else if (name == "--port") {
      server.Port = Number(name, take(), 0, 65535);
    } else if (name == "--scramble") {
      flag();
      server.Scramble = true;
    } else if (name == "--key-packets") {
      const std::string& when = take();
      if (when == "reply")
        server.KeyPackets = TKeyPackets::EachReply;
      else if (when == "connection")
        server.KeyPackets = TKeyPackets::EachConnection;
      else if (when == "none")
        server.KeyPackets = TKeyPackets::None;
      else
        throw TUsageError("--key-packets 应为 reply、connection 或 none：" + when);
    } else if (name == "--scramble-key") {
      flag();
      server.ScrambleKeyPackets = true;
    } else if (name == "--default-key") {
      server.DefaultKey = take();
      if (server.DefaultKey.empty()) throw TUsageError("--default-key 不能为空");
    } else if (name == "--packet-size") {
      server.PacketSize = static_cast<std::size_t>(Number(name, take(), 100, 9999));
    } else if (name == "--delay") {
      server.DelayMs = Number(name, take(), 0, 600000);
    } else if (name == "--fault") {
      server.Fault = FaultNamed(take());
    } else if (name == "--fault-on") {
      // The comma-separated list is stored unsplit, and its codes are not checked here.
      server.FaultTradeCode = take();
    } else if (name == "--fault-times") {
      server.FaultTimes = Number(name, take(), 1, 1000000);
    } else if (name == "--trickle-gap") {
      server.TrickleGapMs = Number(name, take(), 0, 10000);
    } else if (name == "--tls-cert") {
      server.TlsCertFile = take();
      if (server.TlsCertFile.empty()) throw TUsageError("--tls-cert 的文件名不能为空");
    } else if (name == "--tls-key") {
      server.TlsKeyFile = take();
      if (server.TlsKeyFile.empty()) throw TUsageError("--tls-key 的文件名不能为空");
    } else if (name == "--quiet") {
      flag();
      line.Quiet = true;
    } else if (name == "--print-scenario") {
      flag();
      line.PrintScenario = true;
    } else {
      // Quotes the argument as typed, because name has already lost any "=value" part.
      throw TUsageError("未知的选项：" + args[i]);
    }
  }
  // Checked after the loop so the two options may come in either order. The emptiness differs only
  // when exactly one was given.
  if (server.TlsCertFile.empty() != server.TlsKeyFile.empty())
    throw TUsageError("--tls-cert 与 --tls-key 须同时给出");
  return line;
}

}  // namespace vantrel::middleware
