// Random integers from the system's cryptographic source: every value of a range and
// nothing outside it, also at the ends of the integer range, and two sources that do
// not repeat each other.

#include "common/secure_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

namespace vantrel {
namespace {

TEST(SecureRandom, RangeGivesEveryValueAndNothingOutside) {
  struct Case {
    int Low;
    int High;
  };
  TSecureRandom random;
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{0, 7}, Case{0, 13}, Case{-3, 3}, Case{5, 9},
                       Case{INT_MAX - 2, INT_MAX}, Case{INT_MIN, INT_MIN + 2}}) {
    SCOPED_TRACE(testing::Message() << c.Low << " .. " << c.High);
    std::set<int> seen;
    // 2000 draws leave a value of a 14-wide range unseen with a chance of about 1e-64.
    for (int i = 0; i < 2000; ++i) {
      const int v = random.Range(c.Low, c.High);
      ASSERT_GE(v, c.Low);
      ASSERT_LE(v, c.High);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.High) - c.Low + 1);
  }
  // The whole integer range: both halves come up.
  bool negative = false;
  bool positive = false;
  for (int i = 0; i < 200; ++i) {
    const int v = random.Range(INT_MIN, INT_MAX);
    negative = negative || v < 0;
    positive = positive || v > 0;
  }
  EXPECT_TRUE(negative && positive);
  EXPECT_THROW(random.Range(2, 1), std::invalid_argument);
  EXPECT_THROW(random.Below(0), std::invalid_argument);
}

TEST(SecureRandom, IndependentSourcesDoNotRepeatEachOther) {
  // Two generators made at the same moment: a clock seed would give both one sequence.
  TSecureRandom a;
  TSecureRandom b;
  std::vector<std::uint32_t> fromA;
  std::vector<std::uint32_t> fromB;
  for (int i = 0; i < 16; ++i) {
    fromA.push_back(a.Below(0xFFFFFFFFu));
    fromB.push_back(b.Below(0xFFFFFFFFu));
  }
  EXPECT_NE(fromA, fromB);
}

}  // namespace
}  // namespace vantrel
