#include "common/secret.h"

namespace vantrel {

void WipeBytes(void* data, std::size_t n) noexcept {
  // Stores through a volatile pointer are observable behaviour: they stay even right
  // before the memory is freed.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) p[i] = 0;
}

void WipeString(std::string& text) noexcept {
  // Growing to the capacity never reallocates and makes the spare bytes part of the text.
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace vantrel
