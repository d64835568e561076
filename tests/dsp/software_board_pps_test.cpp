// The software board timed by PPS pulses as sound cards deliver them, its stream heard by the
// receiver's own decoder: every sweep at its moment whatever the pulse's shape, the on-time
// edge chosen by the polarity, and one line said for a pulse that looks inverted or a PPS
// channel without edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dsp/software_board.h"
#include "dsp/synthetic_recording.h"
#include "support/hub_fixture.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStart = 43200;       // 12:00:00
constexpr double kDialSeconds = 71.5;  // 7150 kHz

// A 48 kHz card 37 ppm fast; two sweeps at 20 dB, 8 and 18 s into the recording.
RecordingPlan PlanWith(const PpsPlan& pps, int rate = 48000) {
  RecordingPlan plan;
  plan.rate = rate;
  plan.ppm = 37;
  plan.startSecondOfDay = kStart;
  plan.seconds = 20;
  plan.scenario.sounders = {{300, 236.5, 0.0123, 20, 1}, {300, 246.777, 0.004, 20, 1}};
  plan.pps = pps;
  return plan;
}

struct Heard {
  std::vector<double> atDial;  // detection times from the log lines
  std::vector<std::string> notices;
  std::string ppsLevel;  // the PPS level box, last shown
};

Heard Hear(const RecordingPlan& plan, PpsPolarity polarity,
           const std::vector<uint8_t>& commands = {}) {
  SyntheticSource source(plan);
  Heard heard;
  SoftwareBoardSetup setup;
  setup.pps = PpsChannel::Right;
  setup.startSecondOfDay = kStart;
  setup.polarity = polarity;
  setup.notice = [&heard](const std::string& text) { heard.notices.push_back(text); };
  SoftwareBoard board(source, setup);
  board.Receive(commands.data(), commands.size());
  testing::HubFixture hub;
  hub.s().UsbFrequency = 71500;
  std::vector<uint8_t> bytes;
  while (board.Step(bytes)) {
    hub.Feed(bytes);
    bytes.clear();
  }
  hub.Feed(bytes);
  for (const std::string& line : hub.view.All("ChpLog")) {
    heard.atDial.push_back(std::stod(line.substr(10, 12)) + kDialSeconds);
  }
  heard.ppsLevel = hub.view.Last("Label1");
  return heard;
}

PpsPlan Pps(void (*change)(PpsPlan&)) {
  PpsPlan plan;
  plan.noiseRms = 0.0005;
  change(plan);
  return plan;
}

struct ShapeCase {
  const char* name;
  PpsPlan pps;
  int rate = 48000;
};

TEST(SoftwareBoardPpsTest, EverySweepAtItsMomentWhateverThePulsesShape) {
  const ShapeCase cases[] = {
      {"linear rise of 100 us", Pps([](PpsPlan& p) {
         p.shape = PpsEdgeShape::Linear;
         p.edgeSeconds = 100e-6;
       })},
      {"RC of 1 ms", Pps([](PpsPlan& p) {
         p.shape = PpsEdgeShape::Rc;
         p.edgeSeconds = 1e-3;
       })},
      {"0.05 of full scale", Pps([](PpsPlan& p) { p.height = 0.05; })},
      {"noise 0.02 RMS", Pps([](PpsPlan& p) { p.noiseRms = 0.02; })},
      {"band limit 8 kHz", Pps([](PpsPlan& p) { p.bandLimitHz = 8000; })},
      {"a 20 kHz front end at 192 kHz", Pps([](PpsPlan& p) { p.bandLimitHz = 20000; }), 192000},
      {"inverted, the leading edge taken", Pps([](PpsPlan& p) { p.inverted = true; })},
      {"a square wave, its rising edge taken", Pps([](PpsPlan& p) { p.widthSeconds = 0.5; })},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingPlan plan = PlanWith(c.pps, c.rate);
    const Heard heard = Hear(plan, PpsPolarity::Auto);
    const auto truth = SweepsOf(plan);
    ASSERT_EQ(truth.size(), 2u);
    ASSERT_EQ(heard.atDial.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) {
      EXPECT_NEAR(heard.atDial[i], truth[i].atDial, 15e-6) << i;
    }
    EXPECT_TRUE(heard.notices.empty()) << heard.notices.front();
  }
}

TEST(SoftwareBoardPpsTest, ThePolarityChoosesTheEdgeAndAnInvertedPulseIsSaidOnce) {
  const RecordingPlan upright = PlanWith(Pps([](PpsPlan&) {}));
  const RecordingPlan inverted = PlanWith(Pps([](PpsPlan& p) { p.inverted = true; }));
  const struct {
    const char* name;
    const RecordingPlan& plan;
    PpsPolarity polarity;
    std::vector<uint8_t> commands;
    double late;  // seconds the times come out late
    bool said;
  } cases[] = {
      {"rising chosen, upright pulse", upright, PpsPolarity::Rising, {}, 0, false},
      {"falling chosen, inverted pulse", inverted, PpsPolarity::Falling, {}, 0, false},
      {"rising chosen, inverted pulse", inverted, PpsPolarity::Rising, {}, -0.1, true},
      {"the receiver's normal polarity over auto",
       inverted,
       PpsPolarity::Auto,
       {0xC0, 0x02, 0x00},
       -0.1,
       true},
      {"the receiver's inverted polarity over rising",
       inverted,
       PpsPolarity::Rising,
       {0xC0, 0x02, 0x01},
       0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = Hear(c.plan, c.polarity, c.commands);
    const auto truth = SweepsOf(c.plan);
    ASSERT_EQ(heard.atDial.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) {
      EXPECT_NEAR(heard.atDial[i] - truth[i].atDial, c.late, 15e-6) << i;
    }
    ASSERT_EQ(heard.notices.size(), c.said ? 1u : 0u);
    if (c.said) {
      EXPECT_EQ(heard.notices[0],
                "the PPS pulse on the right channel looks inverted: it leads with its falling "
                "edges, and the rising ones, 100 ms later, are taken as on time");
    }
  }
}

TEST(SoftwareBoardPpsTest, APpsChannelWithoutEdgesIsSaidOnceWithItsLevel) {
  const struct {
    const char* name;
    PpsPlan pps;
    double rmsDb;
  } cases[] = {
      {"a dead line", Pps([](PpsPlan& p) { p.height = 0; }), -66.0},
      {"a pulse too weak for its noise", Pps([](PpsPlan& p) {
         p.height = 0.002;
         p.noiseRms = 0.01;
       }),
       -40.0},
  };
  const std::string head = "no PPS edge on the right channel in the first 5 s (peak ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = Hear(PlanWith(c.pps), PpsPolarity::Auto);
    ASSERT_EQ(heard.notices.size(), 1u);
    const std::string& said = heard.notices[0];
    ASSERT_EQ(said.rfind(head, 0), 0u) << said;
    double peak = 0, rms = 0;
    ASSERT_EQ(std::sscanf(said.c_str() + head.size(), "%lf dBFS, RMS %lf dBFS)", &peak, &rms), 2)
        << said;
    EXPECT_NEAR(rms, c.rmsDb, 0.2) << said;
    EXPECT_GT(peak, rms + 9) << said;      // Gaussian noise over 5 s peaks at 4 to 5 times its RMS
    EXPECT_EQ(heard.ppsLevel, "(unset)");  // no PPS message: the receiver shows NO PPS
  }
}

}  // namespace
}  // namespace zelvoran::dsp
