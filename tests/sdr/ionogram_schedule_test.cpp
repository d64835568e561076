// Ionograms made for the known sounders as their sweeps cross a synthetic band timed by its PPS
// clicks: one per sweep that crossed, its start in UTC, its timing and its sounder said.
#include "sdr/ionogram_schedule.h"

#include <gtest/gtest.h>

#include "sdr/band_synth.h"

namespace zelvoran::sdr {
namespace {

struct Made {
  Ionogram ionogram;
  IonogramHeader header;
};

TEST(IonogramSchedule, MakesOneIonogramPerSweepThatCrossed) {
  BandScenario b = DefaultBandScenario();
  b.start = *ParseIsoTime("2026-03-20T14:01:17Z");
  b.sampleRate = 300e3;
  b.centreHz = 7.05e6;
  b.seconds = 7.5;
  b.carriers.clear();
  // "near" crosses 6.9 to 7.2 MHz from 14:01:21.3; "middle" is minutes away.
  BandSynth synth(b);
  SampleClock clock({b.sampleRate, true, nullptr});
  std::vector<Made> made;
  const std::vector<KnownSounder> known = {{"near", 300, 12.345678, 100e3},
                                           {"", 300, 177.777, 100e3}};
  IonogramSchedule schedule(b.sampleRate, known, 20e-3,
                            [&made](const Ionogram& g, const IonogramHeader& h) {
                              made.push_back({g, h});
                            });
  IqBlock block;
  while (synth.Read(block, 1 << 15)) {
    clock.Take(block);
    schedule.Take(block, clock);
  }
  schedule.Finish();

  ASSERT_EQ(made.size(), 1u);
  const Made& m = made[0];
  EXPECT_EQ(m.header.sounder, "near");
  EXPECT_EQ(m.header.periodS, 300);
  EXPECT_EQ(m.header.chirpTimeS, 12.345678);
  EXPECT_EQ(m.header.timing, Timing::Pps);
  const double trueStart =
      synth.TrueTimeOf(static_cast<double>(m.ionogram.firstSample)).Since(m.header.utcStart);
  EXPECT_NEAR(trueStart, 0, 2e-6);
  // The bins of the grid that fit 96 % of the band with the longest delay's worth to spare:
  // 6.95 to 7.15 MHz.
  EXPECT_EQ(m.ionogram.frequencyHz, (std::vector<double>{6.975e6, 7.025e6, 7.075e6, 7.125e6}));
}

// The receiver's table changes while sweeps are under way: a row whose chirp time moves a little
// is the same sounder and keeps its sweep; a row gone gives its sweep up; a row new before its
// sweep comes gets that sweep.
TEST(IonogramSchedule, FollowsTheSoundersAsTheyChange) {
  struct Case {
    const char* what;
    std::vector<KnownSounder> before;
    double changeAtS;  // into the recording; "near" is under way from 3.3 s to about 7 s
    std::vector<KnownSounder> after;
    std::vector<std::string> made;
  };
  const KnownSounder near{"", 300, 12.345678, 100e3};
  const KnownSounder moved{"Near", 300, 12.346178, 100e3};
  const KnownSounder middle{"", 300, 177.777, 100e3};
  for (const Case& c : {Case{"moved and named", {near}, 5.5, {moved}, {"Near"}},
                        Case{"left out", {near, middle}, 5.5, {middle}, {}},
                        Case{"new before its sweep", {middle}, 1.0, {middle, moved}, {"Near"}}}) {
    BandScenario b = DefaultBandScenario();
    b.start = *ParseIsoTime("2026-03-20T14:01:17Z");
    b.sampleRate = 300e3;
    b.centreHz = 7.05e6;
    b.seconds = 7.5;
    b.carriers.clear();
    BandSynth synth(b);
    SampleClock clock({b.sampleRate, true, nullptr});
    std::vector<std::string> made;
    IonogramSchedule schedule(
        b.sampleRate, c.before, 20e-3,
        [&made](const Ionogram&, const IonogramHeader& h) { made.push_back(h.sounder); });
    IqBlock block;
    bool changed = false;
    while (synth.Read(block, 1 << 14)) {
      if (!changed && static_cast<double>(block.firstSample) >= c.changeAtS * b.sampleRate) {
        schedule.SetSounders(c.after);
        changed = true;
      }
      clock.Take(block);
      schedule.Take(block, clock);
    }
    schedule.Finish();
    EXPECT_EQ(made, c.made) << c.what;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
