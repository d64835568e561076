// Receive-delay calibration: the texts and the delay in force.
#include "stats/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/frames.h"
#include "support/hub_fixture.h"

namespace zelvoran {
namespace {

TEST(CalibrationTest, StepsEditsAndCancel) {
  ReceiverState s;
  Calibration c(s);
  c.Remember();
  std::string text;
  for (int i = 0; i < 3; ++i) text = c.Step(1);
  EXPECT_EQ(text, "0.000003");
  EXPECT_EQ(s.RxDelay, 0.000003L);
  EXPECT_FALSE(c.ApplyDelayText("-").accepted);  // half typed: the value in force stays
  EXPECT_EQ(s.RxDelay, 0.000003L);
  EXPECT_TRUE(c.ApplyDelayText("-0.0125").accepted);
  EXPECT_EQ(s.RxDelay, -0.0125L);
  c.Cancel();
  EXPECT_EQ(s.RxDelay, 0);
  EXPECT_EQ(DelayText(0), "0.000000");
}

TEST(CalibrationTest, ATypedDelayIsTakenWithinItsRange) {
  const std::string range = " The delay is from -0.1 to 0.1 seconds (for example 0.012345).";
  const struct {
    std::string typed;
    bool accepted;
    long double delay;
    const char* text;
    std::string refusal;
  } steps[] = {
      {"0.0123", true, 0.0123L, "0.012300", ""},
      {"0.5", false, 0.0123L, "0.012300", "\"0.5\" is out of range." + range},
      {"-0.1000001", false, 0.0123L, "0.012300", "\"-0.1000001\" is out of range." + range},
      {"abc", false, 0.0123L, "0.012300", "\"abc\" is not a number." + range},
      {"-0.1", true, -0.1L, "-0.100000", ""},
      {std::string(64, '0'), false, -0.1L, "-0.100000",
       "\"" + std::string(64, '0') + "\" is not a number." + range},
  };
  ReceiverState s;
  Calibration c(s);
  for (const auto& step : steps) {
    const DelayEntry e = c.ApplyDelayText(step.typed);
    EXPECT_EQ(e.accepted, step.accepted) << step.typed;
    EXPECT_EQ(s.RxDelay, step.delay) << step.typed;
    EXPECT_EQ(e.text, step.text) << step.typed;
    EXPECT_EQ(e.refusal, step.refusal) << step.typed;
  }
  EXPECT_EQ(c.Step(-1), "-0.100000");  // no step out of the range
  EXPECT_EQ(c.Step(1), "-0.099999");
}

TEST(CalibrationTest, TellsWhichSounderADetectionCameFrom) {
  struct : StatTableObserver {
    void SetStatCaption(const std::string&) override {}
    void StatCellsChanged() override {}
  } quiet;
  StatTable table(quiet);
  table.AddStat("10:00", "10:05", 300, 12.357L);
  table.AddStat("10:00", "10:05", 900, 601.25L);
  ReceiverState s;
  s.UsbFrequency = 71500;  // 71.5 s of sweep from 0 Hz to the dial
  Calibration c(s);
  const struct {
    long double detectTime;
    const char* text;
  } cases[] = {
      {36000 + 71.5L + 12.357L, "from 300:12.357"},
      {36300 + 71.5L + 12.357L + 0.09L, "from 300:12.357"},  // moved by the delay
      {43200 + 71.5L + 601.25L, "from 900:601.250"},
      {36000 + 71.5L + 12.357L + 0.11L, "from no sounder of the table"},
      {71.5L + 12.357L - 0.01L, "from 300:12.357"},  // a little early
  };
  for (const auto& k : cases) EXPECT_EQ(c.SounderText(table, k.detectTime), k.text);
}

TEST(CalibrationTest, DetectionsShowTheirFractionalSecondWhileCalibrating) {
  testing::HubFixture hub;
  hub.view.calibrating = true;
  hub.Feed(testing::Nmea(80, 43200));
  hub.Feed(testing::Pps(0, 0, 200));
  // 43200 - 0.049875 + 6415 / 8000 - 0.002 = 43200.75
  hub.Feed(testing::Detection(6415, 40, 0));
  ASSERT_EQ(hub.view.detected.size(), 1u);
  EXPECT_EQ(DetectedTimeText(hub.view.detected[0]), "0.750000");
}

// The dialog shows the counter's own time; which sounder it was is told on the log's scale,
// counted from the PPS edge's sample as a logged detection is.
TEST(CalibrationTest, ADetectionIsMatchedOnTheLogsScale) {
  long double logged = 0;
  for (bool calibrating : {false, true}) {
    testing::HubFixture hub;
    hub.view.calibrating = calibrating;
    hub.Feed(testing::Nmea(80, 43200));
    hub.Feed(testing::Pps(3200, 100, 200));  // an edge 0.4 s into the counter's second
    hub.Feed(testing::Detection(6415, 40, 0));
    if (!calibrating) {
      const std::string line = hub.view.Last("ChpLog");
      logged = std::stold(line.substr(10));  // the chirp time: with the dial at 0, the detection
      continue;
    }
    ASSERT_EQ(hub.view.detectionTimes.size(), 1u);
    EXPECT_NEAR(static_cast<double>(hub.view.detectionTimes[0]), static_cast<double>(logged), 1e-6);
    // The fraction shown is the counter's, some 0.4 s from the log's.
    EXPECT_NEAR(
        std::fmod(static_cast<double>(hub.view.detected[0] - std::fmod(logged, 1)) + 10, 1.0), 0.4,
        0.01);
  }
}

}  // namespace
}  // namespace zelvoran
