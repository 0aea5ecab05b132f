/*
 * Table-driven checks of the conversions between decimal text, whole fen and a currency value with
 * four decimals. A text row pairs an input with the exact number expected, or with nullopt where
 * the parser has to refuse it. The parsers treat extra decimals differently: YuanToFen rounds at
 * the third, ExactYuanToFen refuses it, and DecimalToWhole rounds the fraction away. The tests
 * keep no state between them and can run in any order.
 */
#include "common/money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace vantrel {
namespace {

// DecimalTextToWholeNumber reuses this row, and there Fen holds a plain whole number, not fen.
struct YuanCase {
  const char* Text;
  std::optional<std::int64_t> Fen;
};

TEST(Money, YuanTextToFen) {
  // Sixteen whole digits are the most accepted here: 9999999999999999.99 becomes
  // 999999999999999999 fen, which still fits in 64 bits. Blanks are dropped at the ends but
  // refused between digits, and a sign or point without a digit is no number.
  const YuanCase cases[] = {
      {"1234.50", 123450},
      {"2.5", 250},
      {"0.01", 1},
      {"0", 0},
      {"100000", 10000000},
      {" 12.30 ", 1230},
      {"-2.50", -250},
      {"+3", 300},
      {".5", 50},
      {"7.", 700},
      {"0.004", 0},    // below half a fen
      {"0.005", 1},    // half rounds up
      {"1.995", 200},  // carries into the yuan
      {"-0.005", -1},  // symmetric for negatives
      {"1.2345678", 123},
      {"9999999999999999.99", 999999999999999999},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1,000.00", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12a", std::nullopt},
      {"1 000", std::nullopt},
      {"--1", std::nullopt},
      {"1e3", std::nullopt},
      {"99999999999999999", std::nullopt},  // 17 whole digits would not fit in fen
  };
  for (const auto& c : cases) EXPECT_EQ(YuanToFen(c.Text), c.Fen) << '"' << c.Text << '"';
}

TEST(Money, ExactYuanTextToFenRefusesMoreThanTwoDecimals) {
  // The count of decimals decides, not their value: 2.500 is refused although it equals 2.50,
  // while "7." has no decimals and passes.
  const YuanCase cases[] = {
      {"2.5", 250},
      {"0.01", 1},
      {"12345678.99", 1234567899},
      {" 100 ", 10000},
      {"7.", 700},
      {"0.004", std::nullopt},
      {"0.005", std::nullopt},  // never rounded, as YuanToFen would
      {"2.500", std::nullopt},
      {" 1.234 ", std::nullopt},
      {"", std::nullopt},
      {"1,000.00", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExactYuanToFen(c.Text), c.Fen) << '"' << c.Text << '"';
}

TEST(Money, ExactYuanTextToFenTakesThousandsCommasOnlyWhereAGroupedDisplayPutsThem) {
  struct TCase {
    const char* Text;
    std::optional<std::int64_t> Plain;    // TGrouping::None
    std::optional<std::int64_t> Grouped;  // TGrouping::Thousands
  };
  // With grouping, a comma needs one to three digits before the first one and exactly three after
  // each: 1,00 has two after it, 1234,567 has four before it.
  const TCase cases[] = {
      {"1234.50", 123450, 123450},  // the separators may be left out
      {"1,234.50", std::nullopt, 123450},
      {"12,345,678.99", std::nullopt, 1234567899},
      {"-1,234", std::nullopt, -123400},
      {"999,999", std::nullopt, 99999900},
      {"1,00", std::nullopt, std::nullopt},  // a decimal comma, not a separator
      {"1,0000", std::nullopt, std::nullopt},
      {"1234,567", std::nullopt, std::nullopt},
      {"1,234,56", std::nullopt, std::nullopt},
      {",123", std::nullopt, std::nullopt},
      {"1,,234", std::nullopt, std::nullopt},
      {"1,234,", std::nullopt, std::nullopt},
      {"1.234,5", std::nullopt, std::nullopt},
      {"-,123", std::nullopt, std::nullopt},
      {"1,234.567", std::nullopt, std::nullopt},  // a third decimal stays refused
      {"1,2a4", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // No grouping is passed, so this also pins the default to the strict reading.
    EXPECT_EQ(ExactYuanToFen(c.Text), c.Plain) << '"' << c.Text << '"';
    EXPECT_EQ(ExactYuanToFen(c.Text, TGrouping::Thousands), c.Grouped) << '"' << c.Text << '"';
  }
}

TEST(Money, FenToYuanText) {
  // -5 checks that the sign survives a zero yuan part. The smallest int64 has no positive
  // counterpart, so negating it before formatting would overflow.
  const std::pair<std::int64_t, const char*> cases[] = {
      {12345, "123.45"},       {5, "0.05"},
      {-250, "-2.50"},         {0, "0.00"},
      {100, "1.00"},           {-5, "-0.05"},
      {10000000, "100000.00"}, {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
  };
  for (const auto& [fen, text] : cases) EXPECT_EQ(FenToYuan(fen), text) << fen;
}

TEST(Money, DecimalTextToWholeNumber) {
  // Halves go away from zero, 12.5 to 13 and -0.5 to -1. The twenty nines exceed the int64 range
  // and must be refused, not wrapped.
  const YuanCase cases[] = {
      {"250", 250},
      {" 7 ", 7},
      {"12.5", 13},
      {"12.49", 12},
      {"-0.5", -1},
      {"-12.4", -12},
      {".5", 1},
      {"5.", 5},
      {"+3", 3},
      {"", std::nullopt},
      {"1,000", std::nullopt},
      {"1e3", std::nullopt},
      {"abc", std::nullopt},
      {".", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalToWhole(c.Text), c.Fen) << '"' << c.Text << '"';
}

TEST(Money, RoundTripIsExact) {
  // Floating point would lose some of these; whole fen must not.
  for (std::int64_t fen : {1LL, 10LL, 29LL, 57LL, 115LL, 123456789012LL, -99LL, 999999999999999999LL})
    EXPECT_EQ(YuanToFen(FenToYuan(fen)), fen);
}

TEST(Money, CurrencyHoldsFourDecimalsAndRoundsToFenHalfAwayFromZero) {
  EXPECT_EQ(TCurrency::FromFen(123450), TCurrency{12345000});
  EXPECT_EQ(TCurrency::FromFen(-5), TCurrency{-500});
  // The largest fen amount that still fits once multiplied by 100; one more fen on either side
  // would overflow, so FromFen returns nullopt.
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 100;
  EXPECT_EQ(TCurrency::FromFen(limit), TCurrency{limit * 100});
  EXPECT_EQ(TCurrency::FromFen(limit + 1), std::nullopt);
  EXPECT_EQ(TCurrency::FromFen(-limit - 1), std::nullopt);

  // One fen is 100 units, so 149 gives 1 and 150 gives 2. The int64 limits end in 07 and 08 units
  // and round towards zero; adding 50 to the maximum before dividing would overflow.
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 0},
      {49, 0},
      {50, 1},
      {149, 1},
      {150, 2},
      {-49, 0},
      {-50, -1},
      {-150, -2},
      {19950, 200},
      {12345000, 123450},
      {std::numeric_limits<std::int64_t>::max(), 92233720368547758},
      {std::numeric_limits<std::int64_t>::min(), -92233720368547758},
  };
  for (const auto& [value, fen] : cases) EXPECT_EQ(TCurrency{value}.ToFen(), fen) << value;
}

}  // namespace
}  // namespace vantrel
