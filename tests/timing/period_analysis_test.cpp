// The period analysis over a ring of earlier chirp times.
#include "timing/period_analysis.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/receiver_state.h"

namespace zelvoran {
namespace {

struct Recorder : SounderTable, DetectionLog {
  struct Stat {
    std::string first, last;
    uint16_t period;
    long double phase;
  };
  void AddStat(const std::string& f, const std::string& l, uint16_t p, long double ph) override {
    stats.push_back({f, l, p, ph});
  }
  void AddLogLine(const std::string&) override {}
  void SetLogCaption(const std::string& c) override { caption = c; }
  std::vector<Stat> stats;
  std::string caption;
};

class PeriodAnalysisTest : public ::testing::Test {
 protected:
  PeriodAnalysisTest() {
    s.Periods = {300, 450, 480, 600, 720, 900, 1800, 0, 0, 0};
    s.PpsTime = 43200;
    ClearDetectRing(s);
  }
  // Feeds the earlier chirps, oldest first, then the new one; the new one's result.
  std::string Run(std::initializer_list<long double> earlier, long double chirp) {
    for (long double t : earlier) analysis.Analyse(t);
    record.stats.clear();
    return analysis.Analyse(chirp);
  }

  ReceiverState s;
  Recorder record;
  PeriodAnalysis analysis{s, record, record};
};

TEST_F(PeriodAnalysisTest, EmptyRingFindsNothing) {
  EXPECT_EQ(Run({}, 1000), "");
  EXPECT_TRUE(record.stats.empty());
  EXPECT_EQ(record.caption, "Chirp Detect Log [1]");
}

TEST_F(PeriodAnalysisTest, ToleranceAndLeastDistance) {
  const struct {
    long double age;
    const char* result;
  } cases[] = {
      {600.0015L, "  600 "},  // 300 and 600 tie: the higher slot wins
      {600.0025L, ""},        // misfit not below 2 ms
      {59.0L, ""},            // closer than 60 s never matches
      {7200.0L, "  1800 "},   // on the horizon, counted for every default period
      {7500.0L, "  300 "},    // beyond it, still counted in the pass that drops it
  };
  for (const auto& c : cases) {
    ReceiverState fresh;
    fresh.Periods = s.Periods;
    fresh.PpsTime = 43200;
    ClearDetectRing(fresh);
    PeriodAnalysis a(fresh, record, record);
    a.Analyse(20000 - c.age);
    const std::string result = a.Analyse(20000);
    EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result)
        << static_cast<double>(c.age);
    if (c.result[0] == '\0') {
      EXPECT_EQ(result, "");
    }
  }
}

TEST_F(PeriodAnalysisTest, SixtySecondPeriodMatchesJustUnderAMinute) {
  s.Periods = {60};
  EXPECT_EQ(Run({1000}, 1059.9995L).substr(0, 5), "  60 ");
}

TEST_F(PeriodAnalysisTest, MostMatchesWinAndStatisticsGetTheMeanPhase) {
  s.UsbFrequency = 71500;
  const std::string result = Run({39600.001L, 39900.002L}, 40200);  // 600 s and 300 s old
  EXPECT_EQ(result, "  300 0.000000");
  ASSERT_EQ(record.stats.size(), 1u);
  const Recorder::Stat& stat = record.stats[0];
  EXPECT_EQ(stat.period, 300);
  EXPECT_EQ(stat.first, "11:01");  // the 600 s old chirp as heard: 39600.001 + 71.5 s
  EXPECT_EQ(stat.last, "12:00");
  // Phase 0 less the mean misfit over three chirps: (-0.001 - 0.002 + 0) / 3 ...
  EXPECT_NEAR(static_cast<double>(stat.phase), 0.001, 1e-9);  // ... taken away
}

TEST_F(PeriodAnalysisTest, ChirpsBeforeMidnightAndInTheFuture) {
  EXPECT_EQ(Run({86200}, 100), "  300 100.000000");
  // An entry 100 s in the future is passed over without ending the scan.
  EXPECT_EQ(Run({1000, 1400}, 1300).substr(0, 6), "  300 ");
}

TEST_F(PeriodAnalysisTest, HorizonMovesTheTail) {
  Run({1000, 2000}, 9500);  // 1000 is 8500 s old, 2000 is 7500 s old: the scan stops there
  EXPECT_EQ(s.RingTail, 1);
  EXPECT_EQ(record.caption, "Chirp Detect Log [2]");
  Run({}, 9600);  // 7600 s: 2000 stays the tail until a newer entry passes the horizon
  EXPECT_EQ(s.RingTail, 1);
}

TEST_F(PeriodAnalysisTest, FullRingDropsTheOldest) {
  s.Periods = {};
  for (int i = 0; i < 3999; ++i) analysis.Analyse(1000 + i * 0.5L);
  EXPECT_EQ(record.caption, "Chirp Detect Log [3999]");
  analysis.Analyse(3000);
  EXPECT_EQ(record.caption, "Chirp Detect Log [3999]");
  EXPECT_TRUE(record.stats.empty());
}

TEST_F(PeriodAnalysisTest, ResultTextHasTenSignificantDigits) {
  s.Periods = {20000};
  EXPECT_EQ(Run({12345.6789012L}, 32345.6789012L), "  20000 12345.678900");
  s.Periods = {300};
  EXPECT_EQ(Run({1140.5L}, 1440.5L), "  300 240.500000");
}

TEST_F(PeriodAnalysisTest, MeanPhaseIsNotBroughtBackIntoThePeriod) {
  s.Periods = {300};
  Run({900.001L}, 1199.9995L);  // phase 299.9995; the earlier chirp 1.5 ms later in its period
  ASSERT_EQ(record.stats.size(), 1u);
  EXPECT_NEAR(static_cast<double>(record.stats[0].phase), 300.00025, 1e-9);
}

}  // namespace
}  // namespace zelvoran
