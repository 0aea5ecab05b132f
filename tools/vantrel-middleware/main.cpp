// vantrel-middleware: the funds middleware simulator.
//   vantrel-middleware [--scenario FILE] [--host 127.0.0.1] [--port N] [options]
// Prints "listening on HOST:PORT" once it accepts connections; stops on SIGINT/SIGTERM
// (Ctrl+C on Windows). Request log lines go to standard error.

#include <exception>
#include <string>
#include <vector>

#include "common/console_text.h"
#include "common/text.h"
#include "middleware_server.h"
#include "scenario.h"
#include "sim_options.h"
#include "stop_signal.h"

namespace {

// Arguments arrive in the system's ANSI code page on Windows (GBK on the target
// systems) and in UTF-8 elsewhere; inside everything is UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
#ifdef _WIN32
    args.push_back(vantrel::GbkToUtf8(argv[i]));
#else
    args.emplace_back(argv[i]);
#endif
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantrel::middleware;
  using vantrel::StdErr, vantrel::StdOut;
  try {
    TCommandLine line = ParseCommandLine(Arguments(argc, argv));
    if (line.Help) {
      StdOut() << UsageText();
      return 0;
    }
    if (line.PrintScenario) {
      StdOut() << ShippedScenarioText();
      return 0;
    }
    TScenario scenario = line.ScenarioPath.empty() ? ShippedScenario() : LoadScenarioFile(line.ScenarioPath);
    if (!line.Quiet) line.Server.Log = [](const std::string& text) { StdErr() << text + "\n" << std::flush; };

    InstallStopHandler();
    TMiddlewareServer server(std::move(scenario), line.Server);
    server.Start();
    StdOut() << "listening on " << server.Host() << ":" << server.Port() << std::endl;
    const std::string why = WaitForStopRequest();
    // Each message is one write: standard error goes out after every write, and a log line
    // of a connection still being served must not land inside it.
    if (!line.Quiet) StdErr() << "收到 " + why + "，正在停止...\n" << std::flush;
    server.Stop();
    if (!line.Quiet) StdErr() << "已停止\n" << std::flush;
    StopFinished();
    return 0;
  } catch (const TUsageError& e) {
    StdErr() << "vantrel-middleware: " + std::string(e.what()) + "\n\n" + UsageText();
    return 2;
  } catch (const std::exception& e) {
    StdErr() << "vantrel-middleware: " + std::string(e.what()) + "\n" << std::flush;
    return 1;
  }
}
