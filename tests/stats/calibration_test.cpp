// Receive-delay calibration: the texts and the delay in force.
#include "stats/calibration.h"

#include <gtest/gtest.h>

#include "support/frames.h"
#include "support/hub_fixture.h"

namespace zelvoran {
namespace {

TEST(CalibrationTest, StepsEditsAndCancel) {
  ReceiverState s;
  Calibration c(s);
  c.Remember();
  std::string text;
  for (int i = 0; i < 3; ++i) c.SetDelayFromText(text = c.Step(1));  // the edit reports its change
  EXPECT_EQ(text, "0.000003");
  EXPECT_EQ(s.RxDelay, 0.000003L);
  c.SetDelayFromText("-");  // half typed: the value in force stays
  EXPECT_EQ(s.RxDelay, 0.000003L);
  c.SetDelayFromText("-0.0125");
  EXPECT_EQ(s.RxDelay, -0.0125L);
  c.Cancel();
  EXPECT_EQ(s.RxDelay, 0);
  EXPECT_EQ(DelayText(0), "0.000000");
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

}  // namespace
}  // namespace zelvoran
