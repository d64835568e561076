// Number texts as the displays, the log and the settings file show them.
#include "texts/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/regional.h"

namespace zelvoran {
namespace {

struct FixedCase {
  long double value;
  int precision;
  int decimals;
  const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
  *os << c.text;
}

class FixedTextTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedTextTest, WritesTheValue) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(FixedText(c.value, c.precision, c.decimals), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedTextTest,
    ::testing::Values(FixedCase{62.5L, 6, 0, "63"},  // a half goes away from zero
                      FixedCase{-62.5L, 6, 0, "-63"},
                      FixedCase{0.5L, 4, 2, "0.50"},  // a digit before the separator
                      FixedCase{15, 10, 2, "15.00"}, FixedCase{0.0123L, 10, 6, "0.012300"},
                      FixedCase{61 / 4.0L, 4, 2, "15.25"}, FixedCase{254 / 4.0L, 4, 2, "63.50"},
                      FixedCase{0, 4, 2, "0.00"},
                      FixedCase{-0.004L, 10, 2, "0.00"},  // rounds to zero: no sign
                      FixedCase{-0.005L, 10, 2, "-0.01"}, FixedCase{7150, 10, 1, "7150.0"},
                      FixedCase{43129.95234375L, 12, 6, "43129.952344"},
                      FixedCase{123456.789L, 4, 2,
                                "123456.789"},  // integer part too long: general text
                      FixedCase{123.456789L, 4, 3, "123.500"},  // digits past the precision are 0
                      FixedCase{9.999L, 3, 2, "10.00"},         // a carry adds a digit
                      FixedCase{1.005L, 10, 2, "1.01"},         // the decimal value is what rounds
                      FixedCase{2.5L, 1, 0, "3"},               // precision held at 2 or more
                      FixedCase{1.0L / 3, 30, 20, "0.333333333333333333"},  // ... and at 18 at most
                      FixedCase{124.51171875L, 6, 0, "125"}));

TEST(GeneralTextTest, ShortestWithoutTrailingZeros) {
  EXPECT_EQ(GeneralText(0), "0");
  EXPECT_EQ(GeneralText(1.5L), "1.5");
  EXPECT_EQ(GeneralText(22.5L), "22.5");
  EXPECT_EQ(GeneralText(0.25L), "0.25");
  EXPECT_EQ(GeneralText(3), "3");
  EXPECT_EQ(GeneralText(-7.5L), "-7.5");
  EXPECT_EQ(GeneralText(0.1L), "0.1");
  EXPECT_EQ(GeneralText(1e20L), "1E20");
  EXPECT_EQ(GeneralText(0.000001L), "1E-6");
}

TEST(RoundTest, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(Round(12.5L), 12);
  EXPECT_EQ(Round(13.5L), 14);
  EXPECT_EQ(Round(-12.5L), -12);
  EXPECT_EQ(Round(-13.5L), -14);
  EXPECT_EQ(Round(71502.5L), 71502);
  EXPECT_EQ(Round(2.4999L), 2);
  EXPECT_EQ(Round(1e30L), INT64_MAX);
  EXPECT_EQ(Round(-1e30L), INT64_MIN);
  EXPECT_EQ(Round(std::numeric_limits<long double>::quiet_NaN()), 0);
  // Around 2^53, where a double stops holding every whole value
  EXPECT_EQ(Round(9007199254740990.5L), 9007199254740990);
  EXPECT_EQ(Round(9007199254740991.5L), 9007199254740992);
  EXPECT_EQ(Round(-9007199254740993.0L), -9007199254740993);
  EXPECT_EQ(Round(9007199254740994.5L), 9007199254740994);
  EXPECT_EQ(Trunc(-2.7L), -2);
  EXPECT_DOUBLE_EQ(static_cast<double>(Frac(-2.75L)), -0.75);
}

TEST(TextToRealTest, RegionalConversionTakesBlanksSignAndExponent) {
  EXPECT_EQ(RegionalTextToReal(" 7150.25 "), 7150.25L);
  EXPECT_EQ(RegionalTextToReal("-1.5e2"), -150.0L);
  EXPECT_EQ(RegionalTextToReal("+3"), 3.0L);
  EXPECT_EQ(RegionalTextToReal(".5"), 0.5L);
  for (const char* bad : {"", "  ", "abc", "1,5", "1e", "1.2.3", "0x10", "inf", "12 3", "-"}) {
    EXPECT_FALSE(RegionalTextToReal(bad)) << bad;
  }
}

TEST(TextToRealTest, FixedConversionUsesPointAndRefusesLeftovers) {
  EXPECT_EQ(FixedTextToReal("2.6"), 2.6L);
  EXPECT_EQ(FixedTextToReal("1e0"), 1.0L);
  EXPECT_EQ(FixedTextToReal(" -2.5"), -2.5L);
  EXPECT_FALSE(FixedTextToReal("2.6 "));
  EXPECT_FALSE(FixedTextToReal("0,5"));
}

TEST(RegionalSeparatorTest, CommaIsWrittenAndRead) {
  SetDecimalSeparator(',');
  EXPECT_EQ(FixedText(15, 6, 2), "15,00");
  EXPECT_EQ(GeneralText(4.5L), "4,5");
  EXPECT_EQ(RegionalTextToReal("7150,5"), 7150.5L);
  EXPECT_FALSE(RegionalTextToReal("7150.5"));
  EXPECT_FALSE(FixedTextToReal("15,00"));
  SetDecimalSeparator('.');
}

}  // namespace
}  // namespace zelvoran
