#pragma once

// The command line of vantrel-middleware:
//   vantrel-middleware [--scenario FILE] [--host 127.0.0.1] [--port N] [options of the replies]

#include <span>
#include <stdexcept>
#include <string>

#include "middleware_server.h"

namespace vantrel::middleware {

struct TCommandLine {
  TServerOptions Server;
  std::string ScenarioPath;  // empty: the shipped scenario
  bool Help = false;
  bool PrintScenario = false;
  bool Quiet = false;
};

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws TUsageError for an unknown option or a bad value.
TCommandLine ParseCommandLine(std::span<const std::string> args);

// The text of --help.
std::string UsageText();

}  // namespace vantrel::middleware
