#include "sdr/utc_stamp.h"

#include <gtest/gtest.h>

namespace zelvoran::sdr {
namespace {

TEST(UtcStamp, ReadsTheTimesRecordersWrite) {
  struct Case {
    const char* text;
    int64_t seconds;
    double fraction;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0},
      {"2026-03-20T14:00:00.0032Z", 1774015200, 0.0032},
      {"2024-02-29T23:59:59.999999Z", 1709251199, 0.999999},
      {"2026-03-20T16:00:00.5+02:00", 1774015200, 0.5},
      {"1969-12-31T23:59:59.25Z", -1, 0.25},
  };
  for (const Case& c : cases) {
    const auto stamp = ParseIsoTime(c.text);
    ASSERT_TRUE(stamp) << c.text;
    EXPECT_EQ(stamp->seconds, c.seconds) << c.text;
    EXPECT_NEAR(stamp->fraction, c.fraction, 1e-12) << c.text;
  }
}

TEST(UtcStamp, RefusesWhatIsNotAUtcTime) {
  for (const char* text : {"", "2026-03-20", "2026-03-20T14:00:00", "2026-02-29T00:00:00Z",
                           "2026-13-01T00:00:00Z", "2026-03-20T24:00:00Z", "2026-03-20T14:00:00.Z",
                           "2026-03-20T14:00:00Zjunk", "2026-03-20 14:00:00Z"}) {
    EXPECT_FALSE(ParseIsoTime(text)) << text;
  }
}

TEST(UtcStamp, WritesItsTextRoundedAndCarried) {
  const UtcStamp stamp = *ParseIsoTime("2026-12-31T23:59:59Z");
  EXPECT_EQ(IsoTimeText(stamp.Plus(0.1234564)), "2026-12-31T23:59:59.123456Z");
  EXPECT_EQ(IsoTimeText(stamp.Plus(0.9999996)), "2027-01-01T00:00:00.000000Z");
  EXPECT_EQ(IsoTimeText(stamp, 0), "2026-12-31T23:59:59Z");
  EXPECT_EQ(IsoTimeText(stamp.Plus(-86400.5), 3), "2026-12-30T23:59:58.500Z");
}

TEST(UtcStamp, KeepsAMicrosecondBesideTheDate) {
  const UtcStamp a = *ParseIsoTime("2026-03-20T14:00:00Z");
  const UtcStamp b = a.Plus(3600.000001);
  EXPECT_NEAR(b.Since(a), 3600.000001, 1e-9);
  EXPECT_EQ(b.Midnight(), a.seconds - 14 * 3600);
}

}  // namespace
}  // namespace zelvoran::sdr
