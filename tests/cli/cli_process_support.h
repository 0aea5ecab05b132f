#pragma once

// The built vantrel driven as a process against the built vantrel-middleware: a child
// process with a script on standard input and both outputs in files, JSON lines read
// back, and a fixture with a simulator on a free port and a home holding the sample
// Bank.ini aimed at it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "json_reader.h"
#include "net_test_support.h"
#include "test_support.h"

namespace vantrel {
namespace {

using clitest::ParseJson;
using clitest::TJson;

struct TProcessRun {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Starts a program with `in` as its standard input and both outputs in files.
pid_t Spawn(const std::vector<std::string>& argv, int in, const std::string& outPath,
            const std::string& errPath) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the program's end and collects what it wrote.
TProcessRun Collect(pid_t pid, const std::string& outPath, const std::string& errPath) {
  TProcessRun run;
  if (pid < 0) return run;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = ReadWholeFile(outPath).value_or("");
  run.Err = ReadWholeFile(errPath).value_or("");
  return run;
}

// Runs a program with `input` on its standard input and both outputs caught in files.
TProcessRun RunWithInput(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& dir) {
  const std::string inPath = dir + "stdin.txt", outPath = dir + "stdout.txt", errPath = dir + "stderr.txt";
  WriteFileAtomic(inPath, input);
  const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
  const pid_t pid = Spawn(argv, in, outPath, errPath);
  if (in >= 0) ::close(in);
  return Collect(pid, outPath, errPath);
}

// A program whose standard input the test writes bit by bit, so it can act between lines.
class TPipedRun {
 public:
  TPipedRun(const std::vector<std::string>& argv, const std::string& dir)
      : outPath_(dir + "stdout.txt"), errPath_(dir + "stderr.txt") {
    // A program that ends early makes a write fail instead of killing the test.
    ::signal(SIGPIPE, SIG_IGN);
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = Spawn(argv, fds[0], outPath_, errPath_);
    ::close(fds[0]);
    in_ = fds[1];
  }
  ~TPipedRun() { Finish(); }
  TPipedRun(const TPipedRun&) = delete;
  TPipedRun& operator=(const TPipedRun&) = delete;

  bool Write(std::string_view text) {
    while (!text.empty() && in_ >= 0) {
      const ssize_t n = ::write(in_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      text.remove_prefix(static_cast<size_t>(n));
    }
    return text.empty();
  }
  // Ends the program at once, as a crash or the task manager does.
  void Kill(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  // Ends the input and waits for the program to end.
  TProcessRun Finish() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
    TProcessRun run = Collect(pid_, outPath_, errPath_);
    pid_ = -1;
    return run;
  }

 private:
  std::string outPath_, errPath_;
  int in_ = -1;
  pid_t pid_ = -1;
};

std::vector<TJson> JsonLines(const std::string& out) {
  std::vector<TJson> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) {
    try {
      lines.push_back(ParseJson(line));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << " in the line: " << line;
    }
  }
  return lines;
}

// Each occurrence of `digits` in `text` is part of a longer run of digits (an account
// number), never a value of its own.
[[maybe_unused]] bool OnlyInsideLongerNumbers(const std::string& text, const std::string& digits) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1)) {
    const bool before = at > 0 && isDigit(text[at - 1]);
    const bool after = at + digits.size() < text.size() && isDigit(text[at + digits.size()]);
    if (!before && !after) return false;
  }
  return true;
}

// The row of `grid` (fields and rows of one result) as name -> value.
[[maybe_unused]] std::string Cell(const TJson& result, size_t row, const std::string& field) {
  const auto fields = result["fields"].Strings();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == field) return result["rows"].Items.at(row).Items.at(i).String;
  ADD_FAILURE() << "no field " << field;
  return {};
}

class CliProcessTest : public ::testing::Test {
 protected:
  CliProcessTest() : CliProcessTest(std::string()) {}
  // The simulator serves `scenario` (the text of a scenario file), or its shipped one
  // when that is empty.
  explicit CliProcessTest(const std::string& scenario) : scenario_(scenario) { StartSimulator({}); }

  // (Re)starts the simulator with `options` and writes the sample Bank.ini into the home
  // with its [system] Port on the simulator and `connectStyle` as ConnectStyle.
  // `systemKeys` sets more [system] keys that the sample has.
  void StartSimulator(const std::vector<std::string>& options, const std::string& connectStyle = "0",
                      const std::vector<std::pair<std::string, std::string>>& systemKeys = {}) {
    std::vector<std::string> argv{VANTREL_MIDDLEWARE_EXE, "--port", "0"};
    if (!scenario_.empty()) {
      WriteFileAtomic(work_.Path() + "scenario.ini", scenario_);
      argv.insert(argv.end(), {"--scenario", work_.Path() + "scenario.ini"});
    }
    argv.insert(argv.end(), options.begin(), options.end());
    simulator_.reset();
    port_ = 0;
    // A log of its own: the marker below must be this simulator's.
    simulator_ = std::make_unique<nettest::TDaemon>(
        argv, work_.Path() + "simulator" + std::to_string(++simulatorStarts_) + ".log");
    // "listening on 127.0.0.1:PORT" once it accepts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string marker = "listening on 127.0.0.1:";
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline && simulator_->Running()) {
      const std::string log = simulator_->Log();
      const size_t at = log.find(marker);
      if (at != std::string::npos && log.find('\n', at) != std::string::npos)
        port_ = std::stoi(log.substr(at + marker.size()));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::string ini = ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini").value_or("");
    const size_t system = ini.find("[system]");
    const auto setSystemKey = [&](const std::string& key, const std::string& value) {
      const size_t at = ini.find("\n" + key + "=", system);
      if (system == std::string::npos || at == std::string::npos) return;
      const size_t start = at + key.size() + 2;
      ini.replace(start, ini.find('\r', start) - start, value);
    };
    setSystemKey("Port", std::to_string(port_));
    setSystemKey("ConnectStyle", connectStyle);
    for (const auto& [key, value] : systemKeys) setSystemKey(key, value);
    WriteFileAtomic(home_.Path() + "Bank.ini", ini);
  }

  // Waits until the simulator's log holds `text`.
  bool WaitForSimulatorLog(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (simulator_->Log().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  void SetUp() override { ASSERT_NE(port_, 0) << simulator_->Log(); }

  TProcessRun Session(const std::string& script, const std::string& format = "json") {
    return RunWithInput({VANTREL_CLI_EXE, "--home", home_.Path(), "--format", format, "session"}, script,
                        work_.Path());
  }

  std::string AllLogFiles() const {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(home_.Path() + "logs"))
      all += GbkToUtf8(ReadWholeFile(entry.path().string()).value_or(""));
    return all;
  }

  TempDir home_;
  TempDir work_;
  std::unique_ptr<nettest::TDaemon> simulator_;
  std::string scenario_;
  int simulatorStarts_ = 0;
  int port_ = 0;
};

}  // namespace
}  // namespace vantrel
