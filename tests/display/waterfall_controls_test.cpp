// The rules behind a waterfall window's controls.
#include "display/waterfall_controls.h"

#include <gtest/gtest.h>

#include "app/receiver_state.h"

namespace zelvoran {
namespace {

struct Quiet : WaterfallObserver {
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string&) override {}
};

class WaterfallControlsTest : public ::testing::Test {
 protected:
  WaterfallControlsTest() {
    s.Periods = {300, 900, 0, 0, 0, 0, 0, 0, 0, 600};
    w.Reset();
  }
  ReceiverState s;
  Quiet quiet;
  Waterfall w{s, quiet, 0};
};

TEST_F(WaterfallControlsTest, ChirpTimeEntry) {
  const struct {
    const char* typed;
    bool accepted;
    int32_t chirpMs;
    const char* text;
  } steps[] = {
      {"abc", false, -1, ""},  // idle: the box shows the waterfall idle
      {"123.45", true, 123450, "123.450"},
      {"300", false, 123450, "123.450"},  // the period itself is refused
      {"x", false, 123450, "123.450"},    // the chirp time in force comes back
      {"0", true, 0, "0.000"},
      {"0.0005", true, 0, "0.000"},  // 0.5 ms goes to the even 0
      {"-5", true, -5000, "-5"},     // negative: idle
      // Negative beyond 32 bits of milliseconds: idle, never a wrapped chirp time.
      {"-2147483.648", true, INT32_MIN, "-2147483.648"},
      {"-2147483.649", true, -1, "-2147483.649"},
      {"-3000000", true, -1, "-3000000"},
      {"-1e30", true, -1, "-1e30"},
      {"", true, -1, ""},
  };
  for (const auto& step : steps) {
    const ChirpEntry e = ApplyChirpTime(w, step.typed);
    EXPECT_EQ(e.accepted, step.accepted) << step.typed;
    EXPECT_EQ(w.ChirpMs, step.chirpMs) << step.typed;
    EXPECT_EQ(e.text, step.text) << step.typed;
  }
}

TEST_F(WaterfallControlsTest, ARefusedChirpTimeSaysWhyAndGivesTheRange) {
  const std::string range =
      " The chirp time is in seconds from 0 up to but not including the period, 300 s; a "
      "negative time or an empty box makes the waterfall idle.";
  const std::pair<const char*, std::string> cases[] = {
      {"400", "\"400\" is not below the period." + range},
      {"300", "\"300\" is not below the period." + range},
      {"12,5", "\"12,5\" is not a number." + range},
      {"12.5", ""},
      {"", ""},
  };
  for (const auto& [typed, refusal] : cases) EXPECT_EQ(ApplyChirpTime(w, typed).refusal, refusal);
}

TEST_F(WaterfallControlsTest, CaptionsAndTheSpinButtonsIdleTest) {
  w.ChirpMs = 123450;
  EXPECT_EQ(WaterfallCaption(w, "900", "123.450", false), "Waterfall Display 900:123.450");
  w.ChirpMs = -5000;
  EXPECT_EQ(WaterfallCaption(w, "300", "-5", false), "Waterfall Display");
  EXPECT_EQ(WaterfallCaption(w, "300", "-5", true), "Waterfall Display 300:-5");
  w.ChirpMs = kIdle;
  EXPECT_EQ(WaterfallCaption(w, "300", "", true), "Waterfall Display");
}

TEST_F(WaterfallControlsTest, PeriodStepsStopAtTheEnds) {
  EXPECT_FALSE(PeriodDown(w));
  EXPECT_TRUE(PeriodUp(w));
  EXPECT_EQ(w.Period(), 900);
  EXPECT_FALSE(PeriodUp(w));  // the next slot is empty
  EXPECT_EQ(w.PeriodIndex, 1);
  w.PeriodIndex = 9;
  EXPECT_FALSE(PeriodUp(w));
  w.ChirpMs = 600'000;
  EXPECT_TRUE(ChirpBeyondPeriod(w));  // 600 s is not below the 600 s period
  w.PeriodIndex = 1;
  EXPECT_FALSE(ChirpBeyondPeriod(w));
}

TEST_F(WaterfallControlsTest, ReadoutUnderTheCursor) {
  w.ChirpMs = 123450;
  EXPECT_EQ(ReadoutText(w, 100, 170), "123.440 at 0 dB");  // white: no signal
  EXPECT_EQ(ReadoutText(w, 100, 10), "123.600 at 0 dB");
  EXPECT_EQ(ReadoutText(w, 100, 160), "123.450 at 0 dB");
  const uint8_t black = 255;
  w.ChirpMs = 10;
  w.AddSample(black, 0);  // row 0 of a capture at x = 30
  EXPECT_EQ(ReadoutText(w, 30, 170), "0.000 at 63.75 dB");
  EXPECT_EQ(ReadoutText(w, 29, 100), "");
  EXPECT_EQ(ReadoutText(w, 318, 100), "");
  EXPECT_EQ(ReadoutText(w, 100, 171), "");
  w.ChirpMs = kIdle;
  EXPECT_EQ(ReadoutText(w, 100, 100), "");
}

TEST_F(WaterfallControlsTest, SelectionListTexts) {
  EXPECT_EQ(WaterfallListText(w), "1  idle");
  w.ChirpMs = 123450;
  EXPECT_EQ(WaterfallListText(w), "1  300:123.450");
  w.ChirpMs = -5000;
  EXPECT_EQ(WaterfallListText(w), "1  300:-5.000");
  w.ChirpMs = 1'799'999;
  EXPECT_EQ(WaterfallListText(w), "1  300:1799.999");
  w.PeriodIndex = 1;
  EXPECT_EQ(WaterfallListText(w), "1  900:1799.999");
}

// A sounder goes to the waterfall already showing it, else to the first idle one.
TEST(SounderWaterfallTest, ChoosesAWaterfallAndSetsItToTheSounder) {
  ReceiverState s;
  s.Periods = {300, 900, 0, 0, 0, 0, 0, 0, 0, 0};
  Quiet quiet;
  std::vector<Waterfall> windows;
  for (int i = 0; i < kWaterfalls; ++i) windows.emplace_back(s, quiet, i);
  const auto waterfall = [&](int i) -> Waterfall& { return windows[static_cast<size_t>(i)]; };
  windows[0].ChirpMs = 5000;
  const struct {
    uint16_t period;
    long double phase;
    int index;
    const char* refusal;
  } steps[] = {
      {900, 123.4567L, 1, ""},  // the first idle one
      {900, 123.4567L, 1, ""},  // already shown there
      {300, 12.357L, 2, ""},
      {450, 12.0L, -1, "The period 450 s is not in the list of periods the waterfalls fold at."},
  };
  for (const auto& step : steps) {
    const SounderWaterfall chosen =
        SetWaterfallToSounder(waterfall, s.Periods, step.period, step.phase);
    EXPECT_EQ(chosen.index, step.index) << step.period;
    EXPECT_EQ(chosen.refusal, step.refusal);
  }
  EXPECT_EQ(windows[1].Period(), 900);
  EXPECT_EQ(windows[1].ChirpMs, 123457);
  EXPECT_EQ(windows[2].ChirpMs, 12357);
  for (auto& w : windows) w.ChirpMs = 1000;
  EXPECT_EQ(SetWaterfallToSounder(waterfall, s.Periods, 300, 12.357L).refusal,
            "All eight waterfalls are in use: make one idle first.");
}

TEST_F(WaterfallControlsTest, DigitKeysChooseTheWaterfallsNumberedSo) {
  const std::pair<char, std::optional<int>> cases[] = {
      {'1', 0}, {'8', 7}, {'0', std::nullopt}, {'9', std::nullopt}, {'a', std::nullopt}};
  for (const auto& [key, index] : cases) EXPECT_EQ(WaterfallOfKey(key), index) << key;
}

TEST_F(WaterfallControlsTest, SaveOffersANameOfPeriodChirpTimeAndDate) {
  EXPECT_EQ(PictureFileName(w, "2026-12-24"), "waterfall-300-idle-2026-12-24.bmp");
  w.ChirpMs = 12357;
  EXPECT_EQ(PictureFileName(w, "2026-12-24"), "waterfall-300-12.357-2026-12-24.bmp");
  EXPECT_EQ(PictureFileName(w, "2026-12-24", "Akrotiri 240/b"),
            "waterfall-300-12.357-Akrotiri_240_b-2026-12-24.bmp");
}

}  // namespace
}  // namespace zelvoran
