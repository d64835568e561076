// Detection messages through the hub: bytes in, log lines and calibration readings out.
#include "timing/detection.h"

#include <gtest/gtest.h>

#include "support/frames.h"
#include "support/hub_fixture.h"

namespace zelvoran {
namespace {

using testing::Detection;
using testing::Nmea;
using testing::Pps;

class DetectionTest : public ::testing::Test, public testing::HubFixture {
 protected:
  // A time base at `second` with the PPS edge at codec sample `index`, `fraction`/256 in.
  void SecondAt(uint32_t second, uint16_t index, uint8_t fraction) {
    Feed(Nmea(80, second));
    Feed(Pps(index, fraction, 200));
  }
  std::vector<std::string> Lines() const { return view.All("ChpLog"); }
};

TEST_F(DetectionTest, DetectionTimeChirpTimeAndLevelMakeTheLine) {
  s().UsbFrequency = 70000;
  SecondAt(43200, 100, 64);
  Feed(Detection(100, 0x50, 0x00));
  ASSERT_EQ(Lines().size(), 1u);
  // 43200 - 0.049875 - (0.25 - 18) / 8000 = 43199.95234375; the UTC seconds are cut.
  EXPECT_EQ(Lines()[0], "11:59:59  43129.952344  20.00");
  EXPECT_EQ(s().RxState, kRxRaw);
}

TEST_F(DetectionTest, SampleIndexWrapsOncePastThePpsEdge) {
  SecondAt(1000, 7950, 0);
  Feed(Detection(50, 0, 0));                              // 100 samples, 12.5 ms after the edge
  EXPECT_EQ(Lines().at(0).substr(10, 10), "999.964875");  // -0.049875 + 0.0125 + 0.00225
}

TEST_F(DetectionTest, SubSampleCorrectionIsSigned) {
  // 1000 - 0.049875 + 0.00225 - (1/256) / 8000 = 999.95237451171875, plus byte / 2048000.
  const std::pair<uint8_t, const char*> cases[] = {
      {0x80, "999.952312"}, {0x7F, "999.952437"}, {0xFF, "999.952374"}};
  uint16_t index = 0;
  for (const auto& [correction, chirp] : cases) {
    SecondAt(1000, index, 1);
    Feed(Detection(index, 0, correction));
    EXPECT_EQ(Lines().back().substr(10, 10), chirp);
    ++index;  // a new second each time, so no detection repeats the last one
  }
}

TEST_F(DetectionTest, DetectionAndChirpTimesAreBroughtIntoTheDay) {
  SecondAt(0, 0, 0);
  Feed(Detection(399, 0, 0));  // 0 - 0.049875 + 0.049875 + 0.00225
  SecondAt(0, 0, 0);
  Feed(Detection(319, 0, 0));  // -0.00775 s, before midnight
  s().NmeaOffset = 1;
  SecondAt(86399, 0, 0);
  Feed(Detection(541, 0, 0));  // 86400 - 0.049875 + 0.067625 + 0.00225 = 86400.02
  ASSERT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Lines()[0].substr(0, 20), "00:00:00  000.002250");
  EXPECT_EQ(Lines()[1].substr(0, 22), "23:59:59  86399.992250");
  EXPECT_EQ(Lines()[2].substr(0, 20), "00:00:00  000.020000");
  s().NmeaOffset = 0;

  s().UsbFrequency = 70000;
  SecondAt(30, 0, 0);
  Feed(Detection(381, 0, 0));  // 30 s after midnight: 30 - 70 + 86400
  EXPECT_EQ(Lines().back().substr(10, 12), "86360.000000");
}

TEST_F(DetectionTest, LevelColumn) {
  SecondAt(500, 0, 0);
  Feed(Detection(1000, 0, 0));
  Feed(Detection(2000, 255, 0));
  EXPECT_EQ(Lines().at(0).substr(22), "00.00");
  EXPECT_EQ(Lines().at(1).substr(22), "63.75");
}

TEST_F(DetectionTest, RepeatsAndDetectionsWithoutTimeBaseAreDropped) {
  SecondAt(500, 0, 0);
  Feed(Detection(1000, 40, 0));
  Feed(Detection(1000, 40, 0));  // the same time again: no line, no period analysis
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(view.All("LogBox"), (std::vector<std::string>{"Chirp Detect Log [1]"}));

  Feed(Pps(0, 0, 200));  // no NMEA second before it: no time base
  Feed(Detection(3000, 40, 0));
  EXPECT_EQ(Lines().size(), 1u);
  view.calibrating = true;
  Feed(Detection(3000, 40, 0));
  EXPECT_EQ(view.detected.size(), 1u);  // the calibration dialog still gets its reading
}

TEST_F(DetectionTest, WhileCalibratingOnlyTheFractionalSecondIsShown) {
  s().RxDelay = 0.1L;
  SecondAt(43200, 7000, 200);  // the PPS index and fraction play no part
  view.calibrating = true;
  Feed(Detection(400, 40, 0));
  ASSERT_EQ(view.detected.size(), 1u);
  EXPECT_NEAR(static_cast<double>(view.detected[0]), 0.898125, 1e-12);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(view.All("LogBox").empty());
  EXPECT_EQ(receiver.stats().StatCount(), 0);
}

TEST_F(DetectionTest, AFrameStartAbandonsTheDetectionInProgress) {
  SecondAt(500, 0, 0);
  testing::Bytes torn = Detection(1000, 40, 0);
  torn.resize(4);
  Feed(torn);
  Feed(Detection(2000, 40, 0));
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].substr(10, 10), "500.202375");
}

}  // namespace
}  // namespace zelvoran
