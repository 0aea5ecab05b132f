// A target for the driver's own tests: every input but the seed "ok" meets the fault
// that VANTREL_PROBE_FAULT names (abort, hang, heap-overflow, signed-overflow).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input == "ok") return 0;
  const char* fault = std::getenv("VANTREL_PROBE_FAULT");
  const std::string_view kind = fault != nullptr ? fault : "";
  if (kind == "abort") std::abort();
  if (kind == "hang") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (kind == "heap-overflow") {
    const auto bytes = std::make_unique<volatile char[]>(size + 1);
    return bytes[size + 1 + (size % 2)];  // one or two bytes past the end
  }
  if (kind == "signed-overflow") {
    volatile int big = std::numeric_limits<int>::max();
    return big + static_cast<int>(size % 2 + 1);
  }
  return 0;
}
