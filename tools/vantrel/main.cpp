// vantrel: the command-line client over the module's core.
//   vantrel [--home DIR] [--format table|csv|json] COMMAND ...   (--help, --version)
// Each command lives in its own file and has one line in the table below.

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "cli.h"
#include "common/console_text.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"

namespace vantrel::cli {
namespace {

const TCliCommand Commands[] = {
    {"config", ConfigCommandUsage, RunConfigCommand},
    {"session", SessionCommandUsage, RunSessionCommand},
    {"probe", ProbeCommandUsage, RunProbeCommand},
    {"requests", RequestsCommandUsage, RunRequestsCommand},
};

// Where a usage error points to, after its one line.
constexpr std::string_view UsageHint = "（vantrel --help 列出命令和选项）";

void PrintUsage(std::ostream& out) {
  out << "用法：vantrel [--home 目录] [--format table|csv|json] [代理选项] 命令 ...\n"
         "选项：\n"
         "  --home 目录      该目录充当模块目录：读其中的 Bank.ini，日志写入其 logs/；默认为本程序所在目录\n"
         "  --format 格式    列表输出的格式：table（默认）、csv、json\n"
         "  --version        显示版本\n"
         "  --help           显示本帮助\n"
         "代理选项（session 和 probe 使用）：\n"
      << ProxyOptionsUsage << "命令：\n";
  for (const auto& command : Commands) out << command.Usage;
  WriteSessionCommands(out);
}

bool ParseFormat(std::string_view text, TOutputFormat& format) {
  if (text == "table")
    format = TOutputFormat::Table;
  else if (text == "csv")
    format = TOutputFormat::Csv;
  else if (text == "json")
    format = TOutputFormat::Json;
  else
    return false;
  return true;
}

// Arguments arrive in the system's ANSI code page on Windows (GBK on the target
// systems) and in UTF-8 elsewhere; inside everything is UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
#ifdef _WIN32
    args.push_back(GbkToUtf8(argv[i]));
#else
    args.emplace_back(argv[i]);
#endif
  }
  return args;
}

int Run(std::span<const std::string> args) {
  std::string home;
  TOutputFormat format = TOutputFormat::Table;
  TProxyOverride proxy;
  size_t i = 0;
  // Takes "--name value" or "--name=value"; false when args[i] is not that option.
  auto option = [&](std::string_view name, std::string& value) {
    const std::string& arg = args[i];
    if (arg == name) {
      if (i + 1 >= args.size()) throw TUsageError{std::string(name) + " 缺少参数"};
      value = args[i + 1];
      i += 2;
      return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
      value = arg.substr(name.size() + 1);
      i += 1;
      return true;
    }
    return false;
  };

  while (i < args.size() && args[i].starts_with("-")) {
    std::string value;
    if (args[i] == "--help" || args[i] == "-h") {
      PrintUsage(StdOut());
      return ExitOk;
    }
    if (args[i] == "--version") {
      StdOut() << "vantrel " << VANTREL_VERSION << "\n";
      return ExitOk;
    }
    if (option("--home", value)) {
      if (value.empty()) throw TUsageError{"--home 的目录不能为空"};
      home = value;
    } else if (option("--format", value)) {
      if (!ParseFormat(value, format)) throw TUsageError{"未知的输出格式：" + value};
    } else if (option("--proxy", value)) {
      ParseProxyKind(value, proxy);
      if (!proxy.Direct) {
        if (i >= args.size()) throw TUsageError{"--proxy 缺少代理地址（主机:端口）"};
        ParseProxyAddress(args[i++], proxy);
      }
    } else if (option("--proxy-user", value)) {
      proxy.User = value;
    } else if (option("--proxy-password", value)) {
      proxy.Password = value;
    } else {
      // Only the name: the value of a mistyped --proxy-password=... must not be shown.
      throw TUsageError{"未知的选项：" + args[i].substr(0, args[i].find('='))};
    }
  }
  if (i >= args.size()) throw TUsageError{"缺少命令"};
  if (args[i] == "help") {
    PrintUsage(StdOut());
    return ExitOk;
  }

  if (!home.empty()) SetAppPath(home);
  // Said once: without the file every setting takes its default and the message texts
  // of the transfer log are empty.
  if (!FileExists(AppPath() + "Bank.ini"))
    StdErr() << "vantrel: " << AppPath() << " 中没有 Bank.ini：各项设置取默认值，日志和消息的文字为空\n";
  // Before any request object exists: each reads Bank.ini from here when it is created.
  TNetState net;
  TCliContext context{AppPath(), format, StdOut(), StdErr(), net, proxy};
  const std::string& name = args[i];
  for (const auto& command : Commands)
    if (command.Name == name) return command.Run(context, args.subspan(i + 1));
  throw TUsageError{"未知的命令：" + name};
}

}  // namespace
}  // namespace vantrel::cli

int main(int argc, char** argv) {
  using namespace vantrel::cli;
  using vantrel::StdErr;
  try {
    const std::vector<std::string> args = Arguments(argc, argv);
    return Run(args);
  } catch (const TUsageError& e) {
    StdErr() << "vantrel: " << e.Message << UsageHint << "\n";
    return ExitUsage;
  } catch (const std::exception& e) {
    StdErr() << "vantrel: " << e.what() << "\n";
    return ExitFailed;
  }
}
