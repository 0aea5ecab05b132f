/*
 * Expands a format text in one left-to-right pass, so inserted arguments are not scanned again for
 * "%" sequences.
 */
#include "protocol/format_text.h"

namespace vantrel {

std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A "%" as the last character has nothing after it to inspect, so it is copied.
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const char kind = format[i + 1];
    if (kind == '%') {
      out += '%';
      ++i;
    } else if ((kind == 's' || kind == 'd') && next < args.size()) {
      out += args[next++];
      ++i;
    } else {
      out += c;  // the specifier that follows is copied as ordinary text
    }
  }
  return out;
}

}  // namespace vantrel
