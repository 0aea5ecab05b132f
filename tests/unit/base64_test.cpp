/*
 * Checks Base64Encode and Base64Decode against fixed pairs in both directions, and decoding
 * against text it must refuse.
 */
#include "net/base64.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(Base64, KnownVectorsBothWays) {
  // RFC 4648 section 10, plus bytes above 0x7F.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\x00", 3), "+/8A"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
}

// Refusal shows as an empty optional. Zh== and Zm9= are refused because their unused low bits are
// not zero.
TEST(Base64, DecodeRefusesMalformedText) {
  for (const char* bad :
       {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zh==", "Zm9=", "====", "Zm9v!A=="}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace vantrel
