// Time-of-day texts and zero padding.
#include "texts/time_text.h"

#include <gtest/gtest.h>

#include "platform/regional.h"

namespace zelvoran {
namespace {

TEST(TimeTextTest, HoursMinutesAndRoundedSeconds) {
  EXPECT_EQ(TimeText(3725.5L), "01:02:05.5000");
  EXPECT_EQ(TimeText(45296), "12:34:56.0000");
  EXPECT_EQ(TimeText(0), "00:00:00.0000");
  EXPECT_EQ(TimeText(86399), "23:59:59.0000");
  EXPECT_EQ(TimeText(86400), "24:00:00.0000");
  EXPECT_EQ(TimeText(86399.99996L), "23:59:60.0000");  // the seconds round on their own
  EXPECT_EQ(TimeText(360000), "100:00:00.0000");       // a field is never cut
}

TEST(TimeTextTest, SecondsAlwaysUseAPoint) {
  SetDecimalSeparator(',');
  EXPECT_EQ(TimeText(3725.5L), "01:02:05.5000");
  SetDecimalSeparator('.');
}

TEST(ZeroPadTest, PadsToTheWidthOnly) {
  EXPECT_EQ(ZeroPad("5.000000", 10), "005.000000");
  EXPECT_EQ(ZeroPad("12345.678901", 10), "12345.678901");
  EXPECT_EQ(ZeroPad("20.00", 5), "20.00");
  EXPECT_EQ(ZeroPad("", 2), "00");
}

}  // namespace
}  // namespace zelvoran
