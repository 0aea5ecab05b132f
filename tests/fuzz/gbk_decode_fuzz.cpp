// GBK text from files and the wire: decoding never fails, and what decodes re-encodes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = GbkToUtf8(input);
  // Without U+FFFD every decoded character has a GBK form again.
  if (utf8.find("\xEF\xBF\xBD") == std::string::npos && !TryUtf8ToGbk(utf8)) std::abort();
  (void)TryUtf8ToGbk(input);  // arbitrary bytes as UTF-8 are refused, never crash
  (void)Utf8ToGbkEscaped(input);
  return 0;
}
