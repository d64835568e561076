#include "dsp/quarter_db_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvoran::dsp {
namespace {

int ByLogarithm(double offset, double ratio) {
  return static_cast<int>(std::clamp(std::lround(offset + 40 * std::log10(ratio)), 0L, 255L));
}

TEST(QuarterDbScaleTest, GivesTheRoundedQuarterDecibelsOverEveryRatio) {
  for (const double offset : {40.0, 0.0, -3.3}) {
    const QuarterDbScale scale(offset);
    // Every few thousandths of a quarter dB from far under the scale to far over it.
    for (double db = -40; db < 90; db += 0.000731) {
      const double ratio = std::pow(10.0, db / 10);
      ASSERT_EQ(scale.Byte(ratio), ByLogarithm(offset, ratio)) << offset << " " << db;
    }
  }
}

TEST(QuarterDbScaleTest, StepsWhereTheRoundingDoesAndHoldsItsEnds) {
  const QuarterDbScale scale(40);
  for (int k = 1; k <= 255; ++k) {
    // Half a quarter dB under byte k's own level, where lround goes up.
    const double step = std::pow(10.0, (k - 0.5 - 40) / 40.0);
    EXPECT_EQ(scale.Byte(step * (1 + 1e-12)), k);
    EXPECT_EQ(scale.Byte(step * (1 - 1e-12)), k - 1);
  }
  EXPECT_EQ(scale.Byte(1), 40);
  EXPECT_EQ(scale.Byte(1e-300), 0);
  EXPECT_EQ(scale.Byte(std::numeric_limits<double>::denorm_min()), 0);
  EXPECT_EQ(scale.Byte(1e300), 255);
  EXPECT_EQ(scale.Byte(std::numeric_limits<double>::infinity()), 255);
  EXPECT_EQ(scale.Byte(std::nan("")), 0);
}

// The envelope's byte comes from the millisecond's peak and the floor without their quotient;
// it must be the quotient's byte to the last bit, most of all where the quotient rounds onto
// or off a step, and where the powers are too small, too large or no numbers at all.
TEST(QuarterDbScaleTest, TwoPowersGiveTheByteOfTheirQuotient) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  const QuarterDbScale scale(40);
  const double floors[] = {1e-30,    3.7e-9,   0.8125,   1,      12345.6, 0x1p-400,
                           0x1p-401, 0x1p+400, 0x1p+401, 1e-310, 1e300};
  for (const double floor : floors) {
    for (int k = 1; k <= 255; ++k) {
      // Across the few units of the last place around each step, where the products are not
      // enough and the quotient decides.
      const double step = std::pow(10.0, (k - 0.5 - 40) / 40.0);
      for (int units = -40; units <= 40; ++units) {
        const double power = floor * step * (1 + units * 0x1p-52);
        ASSERT_EQ(scale.Byte(power, floor), scale.Byte(power / floor))
            << floor << " " << k << " " << units;
      }
    }
    for (double db = -60; db < 80; db += 0.0173) {
      const double power = floor * std::pow(10.0, db / 10);
      ASSERT_EQ(scale.Byte(power, floor), scale.Byte(power / floor)) << floor << " " << db;
    }
  }
  const double ends[] = {0, kTiny, 1e-300, 0x1p-400, 1, 0x1p+400, 1e300, kInf, std::nan("")};
  for (const double power : ends) {
    for (const double floor : ends) {
      EXPECT_EQ(scale.Byte(power, floor), scale.Byte(power / floor)) << power << " " << floor;
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
