#pragma once

// What a proxy handshake needs of a connection: blocking whole writes and exact reads.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

class IByteStream {
 public:
  virtual ~IByteStream() = default;
  // Writes every byte or throws TNetError (Lost).
  virtual void WriteAll(std::string_view bytes) = 0;
  // Returns exactly n bytes or throws TNetError (Lost, ReadTimeout).
  virtual std::string ReadExact(std::size_t n) = 0;
};

}  // namespace vantrel
