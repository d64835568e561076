// The detector behind the matched filter on a listener's conditions: only sweeps of the
// sounders' slope are taken, whatever else crosses the threshold, and a burst or a receiver's
// AGC does not leave it deaf to the sweeps that follow.
#include "dsp/sweep_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/chirp_correlator.h"
#include "dsp/synthetic_recording.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStart = 43200;

// Sounders 4 s apart on a 60 s period: `count` of them at `snrDb`, the sweeps' SNR spread by
// 1 dB either side.
RecordingPlan SoundersEvery4s(int count, double snrDb, double seconds) {
  RecordingPlan plan;
  plan.rate = 8000;
  plan.stereo = false;
  plan.startSecondOfDay = kStart;
  plan.seconds = seconds;
  plan.snrSpread = 1;
  plan.scenario.sounders.clear();
  for (int i = 0; i < count; ++i) {
    plan.scenario.sounders.push_back({60, 1.5 + 4.0 * i, 0.003, snrDb, 1});
  }
  return plan;
}

// The output samples (from the recording's start) of the sweeps the detector takes.
std::vector<double> Taken(const RecordingPlan& plan) {
  SyntheticSource source(plan);
  ChirpCorrelator correlator(plan.rate);
  SweepDetector detector(correlator.Lobe());
  detector.SetThresholdDb(15);
  std::vector<float> block(4096);
  std::array<SweepPeak, 8> peaks{};
  std::vector<double> taken;
  const auto take = [&](size_t found) {
    for (size_t i = 0; i < found; ++i) taken.push_back(peaks[i].sample);
  };
  double host = 0;
  while (const size_t n = source.Read(block.data(), block.size(), host)) {
    for (size_t done = 0; done < n;) {
      const size_t part = std::min(correlator.Room(), n - done);
      correlator.Push(block.data() + done, part);
      done += part;
      if (const auto* z = correlator.Correlate()) {
        take(detector.Feed(z, correlator.HopOutputs(), peaks.data(), peaks.size()));
      }
    }
  }
  take(detector.Finish(peaks.data(), peaks.size()));
  return taken;
}

// How many of the heard sounders' sweeps were taken within 0.1 ms of their moment, and how
// many were taken where no sounder's sweep was.
struct Tally {
  int found = 0;
  int sent = 0;
  int unsent = 0;
};

Tally Score(const RecordingPlan& plan, const std::vector<double>& taken, size_t firstSounder = 0) {
  Tally tally;
  std::vector<bool> matched(taken.size());
  for (const TrueSweep& s : SweepsOf(plan)) {
    const double at = (s.atDial - kStart) * ChirpCorrelator::kOutputRate;
    bool found = false;
    for (size_t i = 0; i < taken.size(); ++i) {
      if (std::abs(taken[i] - at) < 0.8) found = matched[i] = true;
    }
    if (!s.heard || s.sounder < firstSounder) continue;
    ++tally.sent;
    tally.found += found ? 1 : 0;
  }
  for (bool m : matched) tally.unsent += m ? 0 : 1;
  return tally;
}

TEST(SweepDetectorTest, TakesOnlySweepsOfTheSoundersSlope) {
  const struct {
    const char* name;
    CrashPlan crashes;
    double foreignHzPerSecond;  // 0: none
  } cases[] = {
      {"lightning, 10 crashes a minute at +20..+50 dB", {10, 20, 50}, 0},
      {"sweeps at 50 kHz/s", {}, 50'000},
      {"sweeps at 200 kHz/s", {}, 200'000},
      {"sweeps heard reversed", {}, -100'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPlan plan = SoundersEvery4s(6, 6, 240);
    plan.crashes = c.crashes;
    if (c.foreignHzPerSecond != 0) {
      // Midway between the sounders, at +10 to +30 dB.
      for (int i = 0; i < 6; ++i) {
        const double reach = plan.scenario.dialKHz * 1000 / std::abs(c.foreignHzPerSecond);
        const double atDial = 71.5 + 3.5 + 4.0 * i;
        ForeignSounder f{{60, std::fmod(atDial - reach + 600, 60.0), 0, 10 + 4.0 * i, 1},
                         c.foreignHzPerSecond};
        plan.foreign.push_back(f);
      }
    }
    const Tally tally = Score(plan, Taken(plan));
    EXPECT_EQ(tally.unsent, 0);
    EXPECT_GE(tally.found, tally.sent - 1);
  }
}

TEST(SweepDetectorTest, ReportsTheStrongestOfSeveralModes) {
  // Every sweep comes again 0.8 ms later 1 dB weaker and 2 ms later 2 dB weaker, each mode with
  // a phase of its own: the sidelobes of each lean on the others' peaks, so that the strongest
  // sample can stand on the second mode and each peak is pulled towards its neighbours. At
  // +18 dB the noise alone would turn the order of the first two modes in fewer than one sweep
  // in a million.
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    RecordingPlan plan = SoundersEvery4s(14, 18, 240);
    plan.seed = seed;
    plan.echoes = {{0.8, -1}, {2, -2}};
    const std::vector<double> taken = Taken(plan);
    int sent = 0;
    for (const TrueSweep& s : SweepsOf(plan)) {
      const double at = (s.atDial - kStart) * ChirpCorrelator::kOutputRate;
      ++sent;
      double error = 1e9;
      for (const double t : taken) {
        if (std::abs(t - at) < std::abs(error)) error = t - at;
      }
      // A fifth of a sample: 25 us. The second mode is 800 us away; a blend is pulled by 40 us.
      EXPECT_LT(std::abs(error), 0.2) << "sweep at " << s.atDial;
    }
    EXPECT_EQ(sent, 56);
  }
}

TEST(SweepDetectorTest, KeepsTheWeakSweeps) {
  const RecordingPlan plan = SoundersEvery4s(14, 4, 300);
  const Tally tally = Score(plan, Taken(plan));
  EXPECT_EQ(tally.sent, 70);
  EXPECT_EQ(tally.found, tally.sent);
  EXPECT_EQ(tally.unsent, 0);
}

TEST(SweepDetectorTest, NeverDeafAfterABurstOrTheReceiversAgc) {
  // A burst of a second at +15 dB, or of two at +25 dB, ending half a second before each sweep.
  for (const double db : {15.0, 25.0}) {
    SCOPED_TRACE(db);
    RecordingPlan plan = SoundersEvery4s(12, 6, 65);
    plan.bursts = {1, db == 15 ? 1.0 : 2.0, db == 15 ? 1.0 : 2.0, db, db, 0.5, 0.5};
    const Tally tally = Score(plan, Taken(plan));
    EXPECT_EQ(tally.found, tally.sent);
  }
  // Twelve sounders at +30 dB for the AGC to act on, each followed 0.4 s later by one at +4 dB;
  // the AGC holds its gain down for 0.2 to 1 s.
  RecordingPlan plan = SoundersEvery4s(12, 30, 65);
  plan.snrSpread = 0;
  for (size_t i = 0; i < 12; ++i) {
    board::Sounder weak = plan.scenario.sounders[i];
    weak.chirp += 0.4;
    weak.strength = 4;
    plan.scenario.sounders.push_back(weak);
  }
  plan.agc.on = true;
  const Tally weak = Score(plan, Taken(plan), 12);
  EXPECT_EQ(weak.sent, 12);
  EXPECT_GE(weak.found, 11);
}

}  // namespace
}  // namespace zelvoran::dsp
