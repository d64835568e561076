// Ionograms of one sweep across a synthetic band with a carrier, impulses, PPS clicks and a
// sample clock 20 ppm fast: the strongest mode's trace where the truth has it, nothing past a
// mode's MUF, and the same whether the sweep is timed by the truth or by the PPS clicks.
#include "sdr/ionogram_builder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sdr/band_synth.h"
#include "sdr/sample_clock.h"

namespace zelvoran::sdr {
namespace {

constexpr double kCarrierHz = 7.12e6;

// 600 kHz about 7.2 MHz, starting two PPS clicks before the sweep of 14:00 reaches the band:
// 6 s of sweep.
BandScenario Band() {
  BandScenario b = DefaultBandScenario();
  b.start = *ParseIsoTime("2026-03-20T14:01:19Z");
  b.sampleRate = 600e3;
  b.seconds = 8.2;
  b.carriers = {{kCarrierHz, 40, 0.6}};
  Sounder s;
  s.name = "test";
  s.periodS = 300;
  s.chirpS = 12.345678;
  s.modes = {{"E", 1.0e-3, 0.04e-3, 7.2e6, 4, 0.05, 0.07, 0.3},
             {"1F2o", 2.6e-3, 0.25e-3, 9.4e6, 8, 0.2, 0.11, 0.5},
             {"1F2x", 2.9e-3, 0.25e-3, 10.1e6, 3, 0.25, 0.13, 0.5}};
  b.sounders = {s};
  return b;
}

double SweepZeroOfDay(const BandScenario& b) {
  return std::floor(StartOfDay(b) / 300) * 300 + b.sounders[0].chirpS;
}

enum class TimedBy { Truth, PpsClicks };

Ionogram Build(const BandScenario& b, TimedBy timedBy) {
  BandSynth synth(b);
  SampleClock clock({b.sampleRate, true, nullptr});
  const double zero = SweepZeroOfDay(b);
  const int64_t midnight = b.start.Midnight();
  SweepSeconds seconds = [&](double sample) {
    if (timedBy == TimedBy::Truth) return synth.TrueTimeOf(sample).Since({midnight, 0}) - zero;
    return clock.SecondsOf(sample) - zero;
  };
  IonogramBuilder builder({b.sampleRate}, seconds);
  IqBlock block;
  while (synth.Read(block, 1 << 15)) {
    clock.Take(block);
    builder.Take(block);
  }
  return builder.Finish();
}

size_t PeakNear(const Ionogram& g, size_t f, double delayS, double withinS) {
  size_t best = 0;
  float bestDb = -1e9f;
  for (size_t d = 0; d < g.delayS.size(); ++d) {
    if (std::abs(g.delayS[d] - delayS) <= withinS && g.At(f, d) > bestDb) {
      bestDb = g.At(f, d);
      best = d;
    }
  }
  return best;
}

class IonogramOfOneSweep : public testing::TestWithParam<TimedBy> {};

TEST_P(IonogramOfOneSweep, TracesTheStrongestModeAndNothingPastAMuf) {
  const BandScenario b = Band();
  const Ionogram g = Build(b, GetParam());
  ASSERT_GE(g.frequencyHz.size(), 10u);
  // The band is covered to within a bin of its trusted edges.
  EXPECT_LE(g.frequencyHz.front(), b.centreHz - 0.48 * b.sampleRate + 77e3);
  EXPECT_GE(g.frequencyHz.back(), b.centreHz + 0.48 * b.sampleRate - 75e3);
  ASSERT_GE(g.delayS.size(), 1000u);
  EXPECT_LE(g.delayS[1] - g.delayS[0], 20e-6);
  EXPECT_GE(g.delayS.back(), 19.9e-3);

  const PropagationMode& e = b.sounders[0].modes[0];
  const PropagationMode& f2o = b.sounders[0].modes[1];
  int judged = 0, within = 0, pastMuf = 0;
  for (size_t f = 0; f < g.frequencyHz.size(); ++f) {
    const double hz = g.frequencyHz[f];
    if (std::abs(hz - kCarrierHz) < 50e3) continue;
    // The strongest mode, looked for between its neighbours.
    const double truth = f2o.DelayAt(hz);
    const size_t peak = PeakNear(g, f, truth, 150e-6);
    ++judged;
    if (std::abs(g.delayS[peak] - truth) <= 30e-6) ++within;
    EXPECT_GT(g.At(f, peak), 20) << hz;
    if (hz - 25e3 > e.mufHz + 100e3) {
      // Where the E trace ended, nothing over the noise.
      const double ended = e.DelayAt(e.mufHz - 10e3);
      double sum = 0;
      int count = 0;
      for (size_t d = 0; d < g.delayS.size(); ++d) {
        if (std::abs(g.delayS[d] - ended) > 400e-6) continue;
        sum += std::pow(10, g.At(f, d) / 10);
        ++count;
      }
      EXPECT_LE(10 * std::log10(sum / count), 6) << hz;
      ++pastMuf;
    }
  }
  EXPECT_GE(within, 0.95 * judged) << within << " of " << judged;
  EXPECT_GE(pastMuf, 2);
  // Below its MUF the E trace is there.
  const size_t eBin = PeakNear(g, 0, e.DelayAt(g.frequencyHz[0]), 150e-6);
  EXPECT_GT(g.At(0, eBin), 15);
}

INSTANTIATE_TEST_SUITE_P(Timing, IonogramOfOneSweep,
                         testing::Values(TimedBy::Truth, TimedBy::PpsClicks));

TEST(IonogramBuilder, IsEmptyWhenTheSweepCrossedNoBinWhole) {
  BandScenario b = Band();
  b.seconds = 3;  // the sweep has crossed 100 kHz: not one whole bin inside the trusted band
  EXPECT_TRUE(Build(b, TimedBy::Truth).empty());
}

TEST(IonogramBuilder, SaysWhenABandIsTooNarrowForItsSweeps) {
  struct Case {
    double sampleRate, rateHzPerS, maxDelayS;
    bool fits;
  };
  const Case cases[] = {{2.4e6, 100e3, 20e-3, true}, {240e3, 100e3, 20e-3, true},
                        {48e3, 100e3, 20e-3, false}, {300e3, 10e6, 20e-3, false},
                        {600e3, 10e6, 20e-3, true},  {100e3, 100e3, 100e-3, false}};
  for (const Case& c : cases) {
    IonogramSetup setup;
    setup.sampleRate = c.sampleRate;
    setup.rateHzPerS = c.rateHzPerS;
    setup.maxDelayS = c.maxDelayS;
    EXPECT_EQ(IonogramSetupProblem(setup).empty(), c.fits) << c.sampleRate << " " << c.rateHzPerS;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
