// The fuzz driver of every build without a fuzzing engine: replays the corpus of a
// target, then, when given a budget, runs mutants of its entries for at most that many
// seconds and runs. Each input is kept where a fatal signal, a sanitizer's report or the
// watchdog of a stuck input can reach it, and is saved to a file the output names, so
// that it can join the corpus once the fault is mended.
//
//   <target>_replay [--seconds S] [--runs N] [--seed X] [--crash-dir DIR]
//                   [--input-seconds T] [--name NAME] corpus-dir-or-file...
//
// VANTREL_FUZZ_SECONDS, VANTREL_FUZZ_RUNS, VANTREL_FUZZ_SEED, VANTREL_FUZZ_CRASH_DIR and
// VANTREL_FUZZ_INPUT_SECONDS override the options, for longer runs by hand.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mutator.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_FUZZ_ASAN 1
#endif
#endif
#ifdef VANTREL_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDefaultSeed = 20240131;
constexpr std::uint64_t kDefaultRuns = 5'000'000;
constexpr std::uint64_t kDefaultInputSeconds = 10;
constexpr std::size_t kMinMaxSize = 4096;
constexpr std::size_t kMaxMaxSize = 1 << 20;

// What the handlers of a fatal end need, set up before any input runs: they may only
// use what is safe in a signal handler.
struct TCurrentInput {
  const char* Data = nullptr;
  std::size_t Size = 0;
  std::uint64_t Index = 0;
  bool Mutant = false;  // false: a corpus file, named in CorpusFile
};
TCurrentInput gCurrent;
char gCrashPrefix[4096];  // "<dir>/crash-<seed>-", the index follows
char gCorpusFile[4096];
std::atomic<bool> gSaved{false};
std::atomic<std::int64_t> gInputStart{0};  // steady clock ns of the running input, 0 when none

void WriteText(const char* text) {
  const std::size_t n = std::strlen(text);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(STDERR_FILENO, text + done, n - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

// Signal-safe: the running input to its crash file, and where it went to stderr.
void SaveCurrentInput() {
  if (gSaved.exchange(true)) return;
  if (!gCurrent.Mutant) {
    WriteText("\nfuzz: the failing input is the corpus file ");
    WriteText(gCorpusFile);
    WriteText("\n");
    return;
  }
  char path[sizeof gCrashPrefix + 24];
  std::size_t len = std::strlen(gCrashPrefix);
  std::memcpy(path, gCrashPrefix, len);
  char digits[24];
  std::size_t nd = 0;
  std::uint64_t v = gCurrent.Index;
  do {
    digits[nd++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (nd > 0) path[len++] = digits[--nd];
  path[len] = '\0';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    WriteText("\nfuzz: the failing input could not be saved as ");
    WriteText(path);
    WriteText("\n");
    return;
  }
  std::size_t done = 0;
  while (done < gCurrent.Size) {
    const ssize_t w = ::write(fd, gCurrent.Data + done, gCurrent.Size - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
  WriteText("\nfuzz: the failing input is saved as ");
  WriteText(path);
  WriteText("\nfuzz: once the fault is mended, add it to the target's corpus (tests/fuzz/corpus/)\n");
}

#ifdef VANTREL_FUZZ_ASAN
// UBSan's runtime is a library of its own with its own death callback; this hook of it
// runs before each of its reports (and, as the build treats them, its exit).
extern "C" void __ubsan_on_report() { SaveCurrentInput(); }
#endif

void OnFatalSignal(int sig) {
  SaveCurrentInput();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallHandlers() {
#ifdef VANTREL_FUZZ_ASAN
  // ASan reports memory faults, SEGV included, and UBSan's findings end here too.
  __sanitizer_set_death_callback(SaveCurrentInput);
  const int signals[] = {SIGABRT};
#else
  const int signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
  // A stack overflow needs a stack of its own to report on.
  static std::vector<char> altStack(1 << 16);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  ::sigaltstack(&ss, nullptr);
#endif
  for (const int sig : signals) {
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void RunInput(const std::string& input) {
  gCurrent.Data = input.data();
  gCurrent.Size = input.size();
  gInputStart.store(NowNs(), std::memory_order_relaxed);
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  gInputStart.store(0, std::memory_order_relaxed);
}

// Ends the process, the input saved, when one input runs longer than the limit.
class TWatchdog {
 public:
  explicit TWatchdog(std::uint64_t limitSeconds)
      : limitNs_(static_cast<std::int64_t>(limitSeconds) * 1'000'000'000) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~TWatchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
      const std::int64_t start = gInputStart.load(std::memory_order_relaxed);
      if (start != 0 && NowNs() - start > limitNs_) {
        std::fprintf(stderr, "\nfuzz: an input ran longer than %lld s\n",
                     static_cast<long long>(limitNs_ / 1'000'000'000));
        SaveCurrentInput();
        std::_Exit(1);
      }
    }
  }
  std::int64_t limitNs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

struct TOptions {
  std::string Name;
  std::uint64_t Seconds = 0;
  std::uint64_t Runs = kDefaultRuns;
  std::uint64_t Seed = kDefaultSeed;
  std::uint64_t InputSeconds = kDefaultInputSeconds;
  std::string CrashDir = "fuzz-crashes";
  std::vector<std::string> Paths;
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr,
               "%s\nusage: <target>_replay [--seconds S] [--runs N] [--seed X] [--crash-dir DIR] "
               "[--input-seconds T] [--name NAME] corpus...\n",
               why.c_str());
  std::exit(2);
}

std::uint64_t ParseNumber(std::string_view what, const std::string& text) {
  std::size_t used = 0;
  std::uint64_t value = 0;
  try {
    value = std::stoull(text, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || text[0] == '-')
    Usage(std::string(what) + ": not a number: " + text);
  return value;
}

void FromEnv(const char* variable, std::uint64_t& value) {
  if (const char* text = std::getenv(variable); text != nullptr && *text != '\0')
    value = ParseNumber(variable, text);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  o.Name = fs::path(argv[0]).filename().string();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--seconds") {
      o.Seconds = ParseNumber(arg, value());
    } else if (arg == "--runs") {
      o.Runs = ParseNumber(arg, value());
    } else if (arg == "--seed") {
      o.Seed = ParseNumber(arg, value());
    } else if (arg == "--input-seconds") {
      o.InputSeconds = ParseNumber(arg, value());
    } else if (arg == "--crash-dir") {
      o.CrashDir = value();
    } else if (arg == "--name") {
      o.Name = value();
    } else if (arg.starts_with("--")) {
      Usage("unknown option " + std::string(arg));
    } else {
      o.Paths.emplace_back(arg);
    }
  }
  FromEnv("VANTREL_FUZZ_SECONDS", o.Seconds);
  FromEnv("VANTREL_FUZZ_RUNS", o.Runs);
  FromEnv("VANTREL_FUZZ_SEED", o.Seed);
  FromEnv("VANTREL_FUZZ_INPUT_SECONDS", o.InputSeconds);
  if (const char* dir = std::getenv("VANTREL_FUZZ_CRASH_DIR"); dir != nullptr && *dir != '\0')
    o.CrashDir = dir;
  if (o.InputSeconds == 0) o.InputSeconds = kDefaultInputSeconds;
  return o;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Corpus files in name order, so that a seed always meets the same pool.
std::vector<fs::path> CorpusFiles(const std::vector<std::string>& paths) {
  std::vector<fs::path> files;
  for (const auto& path : paths) {
    if (fs::is_directory(path)) {
      std::vector<fs::path> inDir;
      for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file()) inDir.push_back(entry.path());
      std::sort(inDir.begin(), inDir.end());
      files.insert(files.end(), inDir.begin(), inDir.end());
    } else {
      files.emplace_back(path);
    }
  }
  return files;
}

void CopyText(char* dest, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  InstallHandlers();
  TWatchdog watchdog(options.InputSeconds);

  std::vector<std::string> pool;
  std::size_t largest = 0;
  for (const auto& file : CorpusFiles(options.Paths)) {
    pool.push_back(ReadFile(file));
    largest = std::max(largest, pool.back().size());
    CopyText(gCorpusFile, sizeof gCorpusFile, file.string());
    RunInput(pool.back());
  }
  std::printf("%s: replayed %zu inputs\n", options.Name.c_str(), pool.size());
  if (pool.empty()) return 1;
  if (options.Seconds == 0 || options.Runs == 0) return 0;

  std::error_code ec;
  fs::create_directories(options.CrashDir, ec);
  const std::string crashDir = fs::absolute(options.CrashDir).lexically_normal().string();
  CopyText(gCrashPrefix, sizeof gCrashPrefix, crashDir + "/crash-" + std::to_string(options.Seed) + "-");
  std::printf(
      "%s: fuzzing for at most %llu s or %llu runs, seed %llu (set by VANTREL_FUZZ_SECONDS, _RUNS, _SEED); "
      "a failing input is saved in %s\n",
      options.Name.c_str(), static_cast<unsigned long long>(options.Seconds),
      static_cast<unsigned long long>(options.Runs), static_cast<unsigned long long>(options.Seed),
      crashDir.c_str());
  std::fflush(stdout);

  const std::size_t maxSize = std::clamp(2 * largest, kMinMaxSize, kMaxMaxSize);
  vantrel::fuzz::TMutator mutator(options.Seed, pool, maxSize);
  gCurrent.Mutant = true;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(options.Seconds);
  Clock::duration slowest{};
  std::uint64_t runs = 0;
  while (runs < options.Runs && Clock::now() < deadline) {
    const std::string input = mutator.Next();
    gCurrent.Index = runs++;
    const auto before = Clock::now();
    RunInput(input);
    slowest = std::max(slowest, Clock::now() - before);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s: %llu mutants in %.1f s, none failed; the slowest took %lld ms\n", options.Name.c_str(),
              static_cast<unsigned long long>(runs), seconds,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
  return 0;
}
