// Samples to UTC from the clicks in a synthetic band with impulsive noise and a sample clock
// 20 ppm fast; from the device's time; from a recording's own clock when there are no clicks.
#include "sdr/sample_clock.h"

#include <gtest/gtest.h>

#include "sdr/band_synth.h"
#include "sdr/click_train.h"

namespace zelvoran::sdr {
namespace {

// `carrierDb` on the built-in broadcasters: -7 dB stands them as loud against this band as
// against 2.4 MHz of it.
BandScenario Band(double seconds, double rate = 480e3, double carrierDb = -7,
                  const char* start = "2026-03-20T23:59:57.3Z") {
  BandScenario b = DefaultBandScenario();
  b.sampleRate = rate;
  b.centreHz = 7.2e6;
  b.seconds = seconds;
  b.start = *ParseIsoTime(start);
  b.impulsesPerS = 40;
  b.impulseMinDb = 30;  // as loud as the click itself, some of them as short
  b.impulseMaxDb = 43;
  for (Carrier& c : b.carriers) c.snrDb += carrierDb;
  return b;
}

void Feed(BandSynth& synth, SampleClock& clock) {
  IqBlock block;
  while (synth.Read(block, 30000)) clock.Take(block);
}

TEST(SampleClock, TheClicksPutEverySampleOnUtcToAFractionOfASample) {
  // At 600 ksps the built-in band's broadcasters together stand within 13 dB of a click's peak
  // (the carriers held down, the click rings faintly over the threshold); in the first of those
  // an impulse as loud as the click falls on one of the seconds. Across midnight but one.
  const struct {
    double rate;
    double carrierDb;
    uint64_t clicks;
    const char* start;
  } cases[] = {{480e3, -7, 6, "2026-03-20T23:59:57.3Z"},
               {600e3, 0, 5, "2026-03-20T23:59:57.3Z"},
               {600e3, 0, 6, "2026-03-21T00:00:00.2Z"}};
  for (const auto& c : cases) {
    const BandScenario b = Band(7, c.rate, c.carrierDb, c.start);
    BandSynth synth(b);
    SampleClock clock({b.sampleRate, true, nullptr});
    Feed(synth, clock);
    EXPECT_EQ(clock.timing(), Timing::Pps) << c.rate;
    EXPECT_GE(clock.ClicksTaken(), c.clicks) << c.rate;
    EXPECT_NEAR(clock.MeasuredRate(), b.sampleRate * (1 + 20e-6), 0.05) << c.rate;
    const double trueRate = b.sampleRate * (1 + b.ppm * 1e-6);
    const double startOfDay = StartOfDay(b);         // seconds of the start day
    for (double at : {1.0, 2.25, 3.5, 4.75, 6.0}) {  // seconds into the recording
      const double sample = at * trueRate;
      // A click among broadcast carriers is timed to a quarter of a sample or so.
      EXPECT_NEAR(clock.SecondsOf(sample), startOfDay + at, 0.5 / b.sampleRate) << c.rate << at;
      EXPECT_NEAR(clock.SampleAt(startOfDay + at), sample, 0.5) << c.rate << at;
    }
    EXPECT_EQ(IsoTimeText(clock.UtcOf(3.7 * trueRate), 3), IsoTimeText(b.start.Plus(3.7), 3));
  }
}

TEST(SampleClock, WithoutClicksTheRecordersClockIsAllThereIs) {
  BandScenario b = Band(3);
  b.pps = false;
  BandSynth synth(b);
  SampleClock clock({b.sampleRate, true, nullptr});
  Feed(synth, clock);
  EXPECT_EQ(clock.timing(), Timing::Host);
  EXPECT_EQ(clock.ClicksTaken(), 0u);
  // Nominal samples from the first capture's core:datetime, which is 3.2 ms late.
  const double sample = 2.5 * b.sampleRate;
  EXPECT_NEAR(clock.SecondsOf(sample), StartOfDay(b) + b.hostErrorS + 2.5, 1e-9);
}

TEST(SampleClock, ADevicesOwnTimeIsTakenAsUtc) {
  SampleClock clock({1e6, true, nullptr});
  const int64_t start = 1774015200LL * 1000000000 + 250000000;  // 14:00:00.25
  IqBlock block;
  block.samples.assign(400000, Iq(0, 0));
  block.sampleRate = 1e6;
  block.hostSeconds = 1774015200.9;  // the computer's clock far off
  for (int i = 0; i < 10; ++i) {
    block.firstSample = static_cast<uint64_t>(i) * 400000;
    block.hardwareTimeNs = start + int64_t{i} * 400000000;
    clock.Take(block);
  }
  EXPECT_EQ(clock.timing(), Timing::Device);
  EXPECT_NEAR(clock.SecondsOf(1750000), 14 * 3600 + 2.0, 1e-9);
  EXPECT_EQ(IsoTimeText(clock.UtcOf(0), 3), "2026-03-20T14:00:00.250Z");
}

TEST(SampleClock, ACaptureAfterLostSamplesIsPlacedByItsOwnTime) {
  SampleClock clock({1e6, false, nullptr});
  const UtcStamp start = *ParseIsoTime("2026-03-20T14:00:00Z");
  IqBlock block;
  block.samples.assign(100000, Iq(0, 0));
  block.sampleRate = 1e6;
  block.captureUtc = start;
  clock.Take(block);
  block.firstSample = 100000;
  block.captureStart = 100000;
  block.captureUtc = start.Plus(0.1 + 2.5);  // 2.5 s of samples missing
  clock.Take(block);
  EXPECT_NEAR(clock.SecondsOf(150000), 14 * 3600 + 2.65, 1e-9);
  EXPECT_NEAR(clock.SecondsOf(50000), 14 * 3600 + 0.05, 1e-9);
}

TEST(ClickTrain, TakesTheOnceASecondClicksAndNothingBetween) {
  const double rate = 1e6;
  // Clicks of a clock 100 ppm fast, a missing second, noise 0.3 s and 30 us off the seconds.
  // Two noise clicks a second apart (0.5, 1.5) start no train.
  const std::vector<double> heard = {0.2e6, 0.5e6,    1.2001e6,  1.5e6,    2.2002e6,
                                     2.7e6, 3.2003e6, 3.20033e6, 5.2005e6, 6.2006e6};
  const std::vector<double> pps = {0.2e6, 1.2001e6, 2.2002e6, 3.2003e6, 5.2005e6, 6.2006e6};
  ClickTrain train(rate);
  std::vector<double> taken;
  for (double s : heard) train.Hear(s, taken);
  train.Reach(7e6, taken);
  EXPECT_EQ(taken, pps);
  EXPECT_TRUE(train.Locked());
  train.Reach(13e6, taken);  // six seconds without a click
  EXPECT_FALSE(train.Locked());
}

}  // namespace
}  // namespace zelvoran::sdr
