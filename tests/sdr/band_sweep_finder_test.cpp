// Sweeps found across a synthetic band with carriers, impulses, PPS clicks and a sample clock
// 20 ppm fast: every sweep that crossed, timed where it passed the dial by its strongest mode;
// nothing where none was sent.
#include "sdr/band_sweep_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "sdr/band_synth.h"
#include "sdr/band_truth.h"

namespace zelvoran::sdr {
namespace {

constexpr double kDial = 7.15e6;

BandScenario Band() {
  BandScenario b = DefaultBandScenario();
  b.sampleRate = 240e3;
  b.centreHz = 7.16e6;
  b.seconds = 50;
  // As many carriers for the width of the band as at 40 m in 2.4 MHz.
  b.carriers = {{7.12e6, 30, 0.6}, {7.245e6, 38, 0.5}, {7.0742e6, 12, 0}};
  b.sounders.clear();
  // Short periods, so that a short recording holds many sweeps. The modes stand more than
  // four of this narrow band's bins apart.
  const double snrs[] = {10, 3, -3, -8, 0, 6};
  const char* names[] = {"s0", "s1", "s2", "s3", "s4", "s5"};
  for (int i = 0; i < 6; ++i) {
    Sounder s;
    s.name = names[i];
    s.periodS = 25 + i;
    s.chirpS = 3.1 * i + 0.123456;
    s.modes = {{"E", 1.1e-3, 0.04e-3, 7.6e6, snrs[i] - 4, 0.05, 0.07, 0.3},
               {"1F2o", 2.05e-3, 0.25e-3, 9.4e6, snrs[i], 0.2, 0.11, 0.5},
               {"1F2x", 2.5e-3, 0.25e-3, 10.1e6, snrs[i] - 5, 0.25, 0.13, 0.5}};
    b.sounders.push_back(s);
  }
  return b;
}

std::vector<BandSweep> Find(const BandScenario& b) {
  BandSynth synth(b);
  SampleClock clock({b.sampleRate, true, nullptr});
  std::vector<BandSweep> found;
  BandSweepFinder finder({b.sampleRate, 100e3, kDial},
                         [&found](const BandSweep& s) { found.push_back(s); });
  IqBlock block;
  while (synth.Read(block, 1 << 15)) {
    clock.Take(block);
    finder.Take(block, clock);
  }
  return found;
}

TEST(BandSweepFinder, FindsEverySweepThatCrossedAndTimesItAtTheDial) {
  const BandScenario b = Band();
  const std::vector<BandSweep> found = Find(b);
  const double startOfDay = StartOfDay(b);
  int crossed = 0;
  for (const TruthSweep& t : SweepsOf(b, kDial)) {
    // The last crossings end too late to be decided within the recording.
    if (!t.crosses || t.leaveS > b.seconds - 1) continue;
    ++crossed;
    const double atDial = t.zeroS + kDial / 100e3 + t.delayS;
    const BandSweep* match = nullptr;
    for (const BandSweep& s : found) {
      if (std::abs(s.atDialSeconds - atDial) < 0.02) match = &s;
    }
    ASSERT_NE(match, nullptr) << b.sounders[t.sounder].name << " at " << atDial - startOfDay;
    EXPECT_TRUE(match->timedAtDial);
    // A bin here is 7.3 Hz, 73 us of delay: the tone is placed to a small part of it, that of
    // one of the sweep's modes (the strongest, unless two are near alike).
    double nearest = 1;
    for (const TruthModeAtDial& m : t.modes) {
      const double miss = match->zeroSeconds - (t.zeroS + m.delayS);
      if (m.carries && std::abs(miss) < std::abs(nearest)) nearest = miss;
    }
    EXPECT_NEAR(nearest, 0, 15e-6) << b.sounders[t.sounder].name;
    EXPECT_NEAR(match->atDialSeconds - match->zeroSeconds, kDial / 100e3, 1e-9);
    EXPECT_NEAR(match->snrDb, t.snrDb, 6) << b.sounders[t.sounder].name;
  }
  EXPECT_GE(crossed, 8);
  EXPECT_EQ(found.size(), static_cast<size_t>(crossed));
}

// Sounders whose modes are `modes`, in the band's carriers, clicks and impulses: the worst miss of
// a chirp time against the truth's strongest mode at the dial, over the sweeps that crossed at 0 dB
// or more.
double WorstMiss(const std::vector<PropagationMode>& modes) {
  BandScenario b = Band();
  b.sounders.clear();
  for (int i = 0; i < 5; ++i) {
    Sounder s;
    s.name = "s" + std::to_string(i);
    s.periodS = 20 + i;
    s.chirpS = 2.9 * i + 0.5;
    s.modes = modes;
    b.sounders.push_back(s);
  }
  const std::vector<BandSweep> found = Find(b);
  double worst = 0;
  int timed = 0;
  for (const TruthSweep& t : SweepsOf(b, kDial)) {
    if (!t.crosses || t.leaveS > b.seconds - 1 || t.snrDb < 0) continue;
    const double atDial = t.zeroS + kDial / 100e3 + t.delayS;
    double miss = 1;
    for (const BandSweep& s : found) {
      if (std::abs(s.atDialSeconds - atDial) < std::abs(miss)) miss = s.atDialSeconds - atDial;
    }
    worst = std::max(worst, std::abs(miss));
    ++timed;
  }
  EXPECT_GE(timed, 8);
  return worst;
}

// No Doppler shift here: on a sweep it cannot be told from a change of delay (0.1 Hz is 1 us).
TEST(BandSweepFinder, TimesTheStrongestOfModesNearAlike) {
  struct Case {
    const char* what;
    std::vector<PropagationMode> modes;
  };
  const Case cases[] = {
      // E and F2 a millisecond apart, 1.5 dB between them, fading across each other.
      {"E under F2",
       {{"E", 1.05e-3, 0, 0, 6.5, 0, 0.09, 0.3}, {"1F2o", 2.05e-3, 0, 0, 8, 0, 0.12, 0.3}}},
      // The o and x traces two and a half of the finder's bins (73 us) apart, 2 dB between.
      {"o and x", {{"1F2o", 2.05e-3, 0, 0, 8, 0, 0, 0}, {"1F2x", 2.23e-3, 0, 0, 6, 0, 0, 0}}},
  };
  // A bin of the finder is 73 us here: its tone is placed to a hundredth of one.
  for (const Case& c : cases) EXPECT_LT(WorstMiss(c.modes), 1e-6) << c.what;
}

// The built-in band's broadcasters at their full strength, its impulses and clicks, and three
// sounders of 8 to 14 dB entering the band 3.5, 4.5 and 5.5 s in: at any rate the same three
// sweeps, each timed at the dial, and nothing else. How well a sweep is found hangs on its
// strength and the noise in one hertz, not on how many samples a second carry them. (Wider
// bands take long here; sdr_bench --rate measures them.)
class AtEveryRate : public ::testing::TestWithParam<double> {};

TEST_P(AtEveryRate, TheSameSweepsAreFound) {
  BandScenario b = DefaultBandScenario();
  b.sampleRate = GetParam();
  b.centreHz = 7.2e6;
  const double crossing = b.sampleRate / 100e3;
  b.seconds = 5.5 + crossing + 2.5;
  b.sounders.clear();
  const double startOfDay = StartOfDay(b);
  const double snrs[] = {8, 11, 14};
  for (int i = 0; i < 3; ++i) {
    Sounder s;
    s.name = "s" + std::to_string(i);
    s.periodS = 600;
    const double entering = 3.5 + i;  // seconds in
    s.chirpS = std::fmod(startOfDay + entering + crossing / 2 - b.centreHz / 100e3 + 6000, 600);
    s.modes = {{"E", 1.1e-3, 0.04e-3, 7.6e6, snrs[i] - 6, 0.05, 0.07, 0.3},
               {"1F2o", 2.05e-3, 0.25e-3, 9.4e6, snrs[i], 0.2, 0.11, 0.5},
               {"1F2x", 2.5e-3, 0.25e-3, 10.1e6, snrs[i] - 5, 0.25, 0.13, 0.5}};
    b.sounders.push_back(s);
  }
  const std::vector<BandSweep> found = Find(b);
  int crossed = 0;
  for (const TruthSweep& t : SweepsOf(b, kDial)) {
    ASSERT_TRUE(t.crosses);
    ++crossed;
    const double atDial = t.zeroS + kDial / 100e3 + t.delayS;
    const BandSweep* match = nullptr;
    for (const BandSweep& s : found) {
      if (std::abs(s.atDialSeconds - atDial) < 0.02) match = &s;
    }
    ASSERT_NE(match, nullptr) << b.sounders[t.sounder].name;
    EXPECT_TRUE(match->timedAtDial);
    // The strongest mode's delay, less its Doppler shift (0.2 Hz: 2 us of delay on a sweep).
    EXPECT_NEAR(match->atDialSeconds, atDial - 0.2 / 100e3, 3e-6) << b.sounders[t.sounder].name;
  }
  EXPECT_EQ(crossed, 3);
  EXPECT_EQ(found.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(BandSweepFinder, AtEveryRate,
                         ::testing::Values(192e3, 240e3, 250e3, 300e3, 400e3, 600e3, 1.024e6),
                         [](const ::testing::TestParamInfo<double>& rate) {
                           return std::to_string(static_cast<int>(rate.param / 1e3)) + "ksps";
                         });

TEST(BandSweepFinder, FindsNothingInABandWithoutSounders) {
  BandScenario b = Band();
  b.sounders.clear();
  b.impulsesPerS = 20;
  EXPECT_TRUE(Find(b).empty());
}

}  // namespace
}  // namespace zelvoran::sdr
