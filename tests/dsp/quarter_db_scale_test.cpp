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

}  // namespace
}  // namespace zelvoran::dsp
