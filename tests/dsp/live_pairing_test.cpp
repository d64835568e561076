// Live input on a simulated clock: a card whose blocks reach the engine some time after they
// were sampled (a sound server holding them), and a GPS whose sentences arrive a fixed time
// after each edge. However late the audio comes, every sweep is logged at its own second.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/edge_labels.h"
#include "dsp/software_board.h"
#include "dsp/synthetic_recording.h"
#include "support/hub_fixture.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStart = 43200;       // UTC of the card's first frame
constexpr double kClockAhead = 0.37;   // the computer's clock against UTC
constexpr double kDialSeconds = 71.5;  // 7150 kHz

// Sentences naming each UTC second, arriving `latency` after its edge.
class SimulatedGps : public UtcSource {
 public:
  explicit SimulatedGps(double latency) : latency_(latency) {}
  // The computer's clock has come to `now`: the sentences due by then have arrived.
  void RunUntil(double now) {
    for (;;) {
      const double arrival = static_cast<double>(next_) + kClockAhead + latency_;
      if (arrival > now) return;
      labels_.Heard(arrival, static_cast<int32_t>(next_ % 86400));
      ++next_;
    }
  }
  int32_t SecondOfEdge(double hostSeconds) override { return labels_.SecondOfEdge(hostSeconds); }
  int32_t SecondNear(double hostSeconds) override { return labels_.SecondNear(hostSeconds); }

 private:
  const double latency_;
  int64_t next_ = static_cast<int64_t>(kStart) - 3;  // the GPS was on before the card
  EdgeLabels labels_;
};

// Frames handed out in blocks of 40 ms, `pathDelay` after they were sampled, stamped with
// their converter time.
class DelayedCard : public AudioSource {
 public:
  DelayedCard(AudioSource& inner, SimulatedGps& gps, double pathDelay)
      : inner_(inner), gps_(gps), pathDelay_(pathDelay) {}
  int SampleRate() const override { return inner_.SampleRate(); }
  int Channels() const override { return inner_.Channels(); }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override {
    double ignored = 0;
    const auto block = static_cast<size_t>(SampleRate() / 25);
    const size_t n = inner_.Read(interleaved, std::min(maxFrames, block), ignored);
    hostSeconds = kStart + kClockAhead + static_cast<double>(frames_) / SampleRate();
    frames_ += n;
    gps_.RunUntil(kStart + kClockAhead + static_cast<double>(frames_) / SampleRate() + pathDelay_);
    return n;
  }

 private:
  AudioSource& inner_;
  SimulatedGps& gps_;
  const double pathDelay_;
  uint64_t frames_ = 0;
};

TEST(LivePairingTest, EachSweepIsLoggedAtItsSecondWhateverTheSoundPathsDelay) {
  for (const double pathDelay : {0.02, 0.5, 0.9}) {
    SCOPED_TRACE(pathDelay);
    RecordingPlan plan;
    plan.rate = 8000;
    plan.startSecondOfDay = kStart;
    plan.seconds = 40;
    plan.scenario.sounders = {{300, 240.2, 0.01, 25, 1}, {300, 257.65, 0.005, 25, 1}};
    SyntheticSource synthetic(plan);
    SimulatedGps gps(0.1);
    DelayedCard card(synthetic, gps, pathDelay);
    SoftwareBoardSetup setup;
    setup.pps = PpsChannel::Right;
    setup.utc = &gps;
    SoftwareBoard board(card, setup);
    testing::HubFixture hub;
    hub.s().UsbFrequency = 71500;
    std::vector<uint8_t> bytes;
    while (board.Step(bytes)) {
      hub.Feed(bytes);
      bytes.clear();
    }
    hub.Feed(bytes);

    const auto truth = SweepsOf(plan);
    const auto lines = hub.view.All("ChpLog");
    ASSERT_EQ(truth.size(), 2u);
    ASSERT_EQ(lines.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) {
      const double atDial = std::stod(lines[i].substr(10, 12)) + kDialSeconds;
      EXPECT_NEAR(atDial, truth[i].atDial, 50e-6) << lines[i];
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
