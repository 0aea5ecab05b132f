#pragma once

// A strict reader of one JSON text, for checking what the client prints: it refuses
// anything RFC 8259 does not allow (raw control characters in strings, bad escapes,
// trailing text), so a test that reads an output also checks that it is proper JSON.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::clitest {

struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object };
  TKind Kind = TKind::Null;
  bool Bool = false;
  double Number = 0;
  std::string String;  // UTF-8
  std::vector<TJson> Items;
  std::vector<std::pair<std::string, TJson>> Members;  // in order

  bool IsNull() const { return Kind == TKind::Null; }
  // The member of that name; throws std::runtime_error when this is no object or lacks it.
  const TJson& operator[](std::string_view key) const;
  // Member names in order.
  std::vector<std::string> Keys() const;
  // An array of strings as a vector; throws when it is something else.
  std::vector<std::string> Strings() const;
};

// Throws std::runtime_error, naming the offset, for text that is not exactly one JSON value.
TJson ParseJson(std::string_view text);

}  // namespace vantrel::clitest
