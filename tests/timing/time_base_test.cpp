// The time base through the hub: message bytes in, status texts and sample times out.
#include "timing/time_base.h"

#include <gtest/gtest.h>

#include "platform/regional.h"
#include "support/frames.h"
#include "support/hub_fixture.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

using testing::Nmea;
using testing::Pps;

class TimeBaseTest : public ::testing::Test, public testing::HubFixture {};

TEST_F(TimeBaseTest, LevelByteShowsDecibelsOrOverload) {
  const std::pair<uint8_t, const char*> cases[] = {
      {255, "O/L"}, {254, "63.50"}, {0, "0.00"}, {61, "15.25"}};
  for (const auto& [level, text] : cases) {
    Feed(Nmea(level, 100));
    EXPECT_EQ(view.Last("dBEdit"), text);
  }
}

// The level texts are made once per separator: a changed regional setting is not missed.
TEST_F(TimeBaseTest, LevelFollowsTheRegionalSeparator) {
  const std::pair<char, const char*> cases[] = {{'.', "15.25"}, {',', "15,25"}, {'.', "15.25"}};
  for (const auto& [separator, text] : cases) {
    SetDecimalSeparator(separator);
    Feed(Nmea(61, 100));
    EXPECT_EQ(view.Last("dBEdit"), text);
  }
  SetDecimalSeparator('.');
}

TEST_F(TimeBaseTest, PpsLevelAndTimingTexts) {
  struct Case {
    uint8_t fraction, level;
    const char* levelText;
    const char* timingText;
  };
  const Case cases[] = {{128, 32, "PPS level=12%", "PPS timing=63\u00B5S"},
                        {0, 96, "PPS level=38%", "PPS timing=0\u00B5S"},
                        {255, 255, "PPS level=100%", "PPS timing=125\u00B5S"}};
  for (const Case& c : cases) {
    Feed(Pps(0, c.fraction, c.level));
    EXPECT_EQ(view.Last("Label1"), c.levelText);
    EXPECT_EQ(view.Last("Label2"), c.timingText);
    EXPECT_EQ(s().RxState, kRxRaw);
  }
}

TEST_F(TimeBaseTest, NmeaSecondBecomesThePpsTime) {
  Feed({0xC0, 0x00, 0x28, 0x01, 0x51, 0x7F});
  EXPECT_EQ(s().NmeaTime, 86399);
  Feed(Pps(0x1234, 64, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "23:59:59");
  EXPECT_EQ(s().PpsTime, 86399);
  EXPECT_EQ(s().NmeaTime, -1);
  EXPECT_EQ(s().PpsSampleOffset, 0x1234);
  EXPECT_EQ(s().PpsFraction, 0.25L);
}

TEST_F(TimeBaseTest, OffsetPastMidnightShowsHour24AndSamplesWrapIntoTheDay) {
  s().NmeaOffset = 1;
  Feed(Nmea(80, 86399));
  Feed(Pps(0, 0, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "24:00:00");
  Feed({0x10});
  EXPECT_EQ(receiver.lastTimeMs(), 86'399'969);
  Feed(std::vector<uint8_t>(31, 0x10));
  EXPECT_EQ(receiver.lastTimeMs(), 0);
}

TEST_F(TimeBaseTest, NoNmeaBeforePpsStopsTheTiming) {
  Feed(Pps(0, 0, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "NO NMEA");
  EXPECT_EQ(view.Last("dBEdit"), "");
  EXPECT_EQ(s().PpsTime, -1);
  Feed({0x10, 0x11});
  EXPECT_EQ(receiver.lastTimeMs(), kNoTime);
  EXPECT_EQ(s().SampleCount, 0);
}

TEST_F(TimeBaseTest, NegativeOffsetCanMakeTheNoneValue) {
  s().NmeaOffset = -1;
  Feed(Nmea(80, 0));
  Feed(Pps(0, 0, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "NO NMEA");
}

TEST_F(TimeBaseTest, TwoNmeaInARowShowNoPpsAndTheNewerSecondWins) {
  Feed(Nmea(80, 100));
  Feed(Nmea(80, 101));
  EXPECT_EQ(view.Last("TimeEdit"), "NO PPS");
  Feed(Pps(0, 0, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "00:01:41");
}

TEST_F(TimeBaseTest, TwoPpsInARowShowNoNmeaUntilTheNextGoodPair) {
  Feed(Nmea(80, 100));
  Feed(Pps(0, 0, 200));
  Feed(Pps(0, 0, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "NO NMEA");
  EXPECT_EQ(s().PpsTime, -1);
  Feed(Nmea(80, 102));
  Feed(Pps(0, 0, 200));
  EXPECT_EQ(view.Last("TimeEdit"), "00:01:42");
}

TEST_F(TimeBaseTest, RawSamplesAreTimedOnTheChirpScale) {
  s().UsbFrequency = 70000;
  Feed(Nmea(80, 43200));
  Feed(Pps(0, 0, 200));
  Feed({0x20});
  EXPECT_EQ(receiver.lastTimeMs(), 43'129'969);
  Feed({0x21});
  EXPECT_EQ(receiver.lastTimeMs(), 43'129'970);
  s().RxDelay = 0.0625L;  // takes effect at once: 43199937.5 ms rounds to the even 43199938
  Feed({0x22});
  EXPECT_EQ(receiver.lastTimeMs(), 43'199'938 - 70'000 + 2 - 31);
}

// Whole seconds and a delay of a power of two differ only in the high bytes of a wide
// extended real: each new value must still retime the samples.
TEST_F(TimeBaseTest, EveryNewPpsSecondAndDelayRetimesTheSamples) {
  for (int32_t second : {43200, 43201, 43202}) {
    Feed(Nmea(80, second));
    Feed(Pps(0, 0, 200));
    Feed({0x20});
    EXPECT_EQ(receiver.lastTimeMs(), second * 1000 - 31) << second;
  }
  s().RxDelay = 0.5L;
  Feed({0x20});
  EXPECT_EQ(receiver.lastTimeMs(), 43'202'000 - 500 + 1 - 31);
}

TEST_F(TimeBaseTest, SampleBeforeMidnightWrapsForward) {
  s().UsbFrequency = 70000;
  Feed(Nmea(80, 0));
  Feed(Pps(0, 0, 200));
  Feed({0x20});
  EXPECT_EQ(receiver.lastTimeMs(), 86'329'969);
}

TEST_F(TimeBaseTest, LostPpsKeepsCountingFromTheLastEdge) {
  Feed(Nmea(80, 1000));
  Feed(Pps(0, 0, 200));
  Feed({1, 2, 3});
  Feed(Nmea(80, 1001));
  Feed({4});
  EXPECT_EQ(receiver.lastTimeMs(), 1'000'000 + 3 - 31);
}

}  // namespace
}  // namespace zelvoran
