// Following sweeps with a simulated tuner: blocks of samples, a retune asked after each block
// that takes effect once the device has settled. A bin of the ionogram is heard when one
// settled tuning holds its echoes for the whole of its time; every bin of the range must be
// heard but the one each retune cuts, the first and the last always.
#include "sdr/sweep_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zelvoran::sdr {
namespace {

constexpr double kSpan = 50e3;
constexpr double kFilterS = 0.002;  // half the decimating filter, either side of a bin

struct Tuning {
  double fromS, toS, centreHz;
};

struct Followed {
  std::vector<Tuning> tunings;
  std::vector<double> retunesS;  // when each retune was asked
};

// From `startS` to `endS` in blocks of `blockS`, each retune settled `settleS` after it is asked.
Followed Simulate(SweepFollower& follower, double startS, double endS, double blockS,
                  double settleS) {
  Followed run;
  follower.SetLead(2 * settleS + 0.05);
  double centre = 0;
  double validFrom = startS;
  for (double t = startS + blockS; t < endS; t += blockS) {
    if (const auto hz = follower.Retune(t, blockS)) {
      if (centre != 0) {
        run.tunings.push_back({validFrom, t, centre});
        run.retunesS.push_back(t);
      }
      centre = *hz;
      validFrom = t + settleS;
    }
  }
  run.tunings.push_back({validFrom, endS, centre});
  return run;
}

bool Heard(const Followed& run, const SweepFollowSetup& setup, double zeroS, double rate,
           int64_t bin) {
  const double half = setup.ionogram.bandUse * setup.ionogram.sampleRate / 2;
  const double from = zeroS + static_cast<double>(bin) * kSpan / rate - kFilterS;
  const double to = zeroS + static_cast<double>(bin + 1) * kSpan / rate + kFilterS;
  for (const Tuning& t : run.tunings) {
    const auto low = static_cast<int64_t>(
        std::ceil((t.centreHz - half + rate * setup.ionogram.maxDelayS) / kSpan));
    const auto high = static_cast<int64_t>(std::floor((t.centreHz + half) / kSpan)) - 1;
    if (t.fromS <= from && t.toS >= to && bin >= low && bin <= high) return true;
  }
  return false;
}

SweepFollowSetup RangeSetup(double rate, double fromMhz, double toMhz) {
  SweepFollowSetup setup;
  setup.ionogram.sampleRate = rate;
  setup.fromHz = fromMhz * 1e6;
  setup.toHz = toMhz * 1e6;
  setup.sounders = {{"one", 300, 12.5, 100e3}};
  return setup;
}

TEST(SweepFollower, HearsEveryBinButTheOnesItsRetunesCut) {
  const struct {
    double sampleRate, fromMhz, toMhz, blockS, settleS;
    int mostLostPerRetune;
  } cases[] = {
      {2.4e6, 7.0, 12.0, 0.027, 0.04, 1},  // an RTL-SDR's band and blocks
      {2.4e6, 5.0, 15.0, 0.027, 0.01, 1},  // many retunes
      {480e3, 7.0, 7.5, 0.27, 0.04, 1},    // long blocks against bins of half a second
      {2.4e6, 7.0, 12.0, 0.027, 0.6, 3},   // a device slower to settle than a bin lasts
      {2.4e6, 7.02, 7.9, 0.027, 0.04, 1},  // a range that fits one band: no retune
  };
  for (const auto& c : cases) {
    const SweepFollowSetup setup = RangeSetup(c.sampleRate, c.fromMhz, c.toMhz);
    SweepFollower follower(setup);
    const double zero = 50400 + 12.5;  // a sweep at 14:00:12.5
    const Followed run = Simulate(follower, zero + 10, zero + 200, c.blockS, c.settleS);
    const auto first = static_cast<int64_t>(std::floor(setup.fromHz / kSpan));
    const auto last = static_cast<int64_t>(std::ceil(setup.toHz / kSpan)) - 1;
    int lost = 0;
    for (int64_t bin = first; bin <= last; ++bin)
      lost += Heard(run, setup, zero, 100e3, bin) ? 0 : 1;
    const auto during =
        static_cast<int>(std::count_if(run.retunesS.begin(), run.retunesS.end(), [&](double t) {
          return t > zero + setup.fromHz / 100e3 && t < zero + setup.toHz / 100e3;
        }));
    EXPECT_TRUE(Heard(run, setup, zero, 100e3, first)) << c.fromMhz << " " << c.settleS;
    EXPECT_TRUE(Heard(run, setup, zero, 100e3, last)) << c.toMhz << " " << c.settleS;
    EXPECT_LE(lost, during * c.mostLostPerRetune) << c.toMhz << " " << c.settleS;
    const double needed = (c.toMhz - c.fromMhz) * 1e6 / (0.96 * c.sampleRate - 2e3 - 2 * kSpan);
    EXPECT_LE(during, static_cast<int>(std::ceil(needed))) << c.toMhz;
    // Between sweeps the band waits where the next begins.
    EXPECT_EQ(run.tunings.back().centreHz, follower.StartCentre(setup.sounders[0]));
  }
}

// Sounders whose sweeps overlap: the one that reaches the range first is followed through, then
// what is left of the other, then the band waits for the next to reach the range.
TEST(SweepFollower, FollowsOneSweepThroughWhenTwoOverlap) {
  SweepFollowSetup setup = RangeSetup(2.4e6, 7.0, 12.0);
  setup.sounders = {
      {"late", 300, 42.5, 100e3}, {"early", 300, 12.5, 100e3}, {"slow", 600, 60, 50e3}};
  SweepFollower follower(setup);
  const double day = 50400;
  const Followed run = Simulate(follower, day, day + 320, 0.027, 0.04);
  const auto first = static_cast<int64_t>(std::floor(setup.fromHz / kSpan));
  const auto last = static_cast<int64_t>(std::ceil(setup.toHz / kSpan)) - 1;
  int earlyLost = 0;
  for (int64_t bin = first; bin <= last; ++bin)
    earlyLost += Heard(run, setup, day + 12.5, 100e3, bin) ? 0 : 1;
  EXPECT_LE(earlyLost, 2);
  EXPECT_FALSE(Heard(run, setup, day + 42.5, 100e3, first));
  EXPECT_TRUE(Heard(run, setup, day + 42.5, 100e3, last));
  // The slow sounder's sweep reaches 7 MHz at 200 s, once the others are done.
  EXPECT_TRUE(Heard(run, setup, day + 60, 50e3, first));
  EXPECT_TRUE(Heard(run, setup, day + 60, 50e3, last));
}

}  // namespace
}  // namespace zelvoran::sdr
