// The software board on short synthetic recordings read back through libsndfile, its stream
// heard by the receiver's own decoder: detections at the true moments, with and without PPS,
// on a card whose clock is off, and the commands taking effect.
#include "dsp/software_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "dsp/recording_source.h"
#include "dsp/synthetic_recording.h"
#include "support/hub_fixture.h"
#include "support/temp_dir.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStart = 43200;       // 12:00:00
constexpr double kDialSeconds = 71.5;  // 7150 kHz

// Three sweeps, at 15 to 25 dB, 5 to 30 s into the recording.
board::Scenario ThreeSweeps() {
  board::Scenario scenario;
  scenario.sounders = {
      {300, 233.5, 0.0123, 20, 1}, {300, 243.777, 0.004, 15, 1}, {600, 554.25, 0.0171, 25, 1}};
  return scenario;
}

RecordingPlan PlanFor(int rate, double ppm, bool stereo) {
  RecordingPlan plan;
  plan.rate = rate;
  plan.ppm = ppm;
  plan.stereo = stereo;
  plan.startSecondOfDay = kStart;
  plan.seconds = 32;
  plan.scenario = ThreeSweeps();
  return plan;
}

struct Heard {
  std::vector<double> atDial;  // detection times from the log lines
  std::vector<double> levels;
  std::vector<std::string> levelTexts;  // the input level box
};

// The audio through the board and the stream through the receiver; `later` commands go to the
// board 5 s into the input.
Heard Hear(AudioSource& source, PpsChannel pps, const std::vector<uint8_t>& commands,
           const std::vector<uint8_t>& later = {}) {
  SoftwareBoardSetup setup;
  setup.pps = pps;
  setup.startSecondOfDay = kStart;
  SoftwareBoard board(source, setup);
  board.Receive(commands.data(), commands.size());
  testing::HubFixture hub;
  hub.s().UsbFrequency = 71500;
  std::vector<uint8_t> bytes;
  bool sent = false;
  while (board.Step(bytes)) {
    hub.Feed(bytes);
    bytes.clear();
    if (!sent && board.InputSeconds() >= 5) {
      board.Receive(later.data(), later.size());
      sent = true;
    }
  }
  hub.Feed(bytes);
  Heard heard;
  for (const std::string& line : hub.view.All("ChpLog")) {
    heard.atDial.push_back(std::stod(line.substr(10, 12)) + kDialSeconds);
    heard.levels.push_back(std::stod(line.substr(24, 5)));
  }
  heard.levelTexts = hub.view.All("dBEdit");
  return heard;
}

Heard Hear(const std::string& path, PpsChannel pps, const std::vector<uint8_t>& commands = {}) {
  std::string error;
  auto source = RecordingSource::Open(path, error);
  EXPECT_TRUE(source) << error;
  return Hear(*source, pps, commands);
}

std::string Write(const testing::TempDir& dir, const RecordingPlan& plan, const std::string& name) {
  std::string error;
  const std::string path = dir.File(name);
  EXPECT_TRUE(WriteRecording(plan, path, error)) << error;
  return path;
}

struct TimingCase {
  const char* name;
  int rate;
  double ppm;
  bool stereo;
  PpsChannel pps;
  const char* file;
  double driftPpm;    // expected error per second elapsed: none when the PPS times it
  double echoMs = 0;  // a second path this much later, 6 dB down
};

TEST(SoftwareBoardTest, DetectsEachSweepAtItsMomentWhateverTheCardsClock) {
  const TimingCase cases[] = {
      {"48 kHz, 37 ppm fast, PPS right", 48000, 37, true, PpsChannel::Right, "a.wav", 0},
      {"44.1 kHz FLAC, 120 ppm slow, PPS right", 44100, -120, true, PpsChannel::Right, "b.flac", 0},
      {"mono 16 kHz, true clock, no PPS", 16000, 0, false, PpsChannel::None, "c.wav", 0},
      {"48 kHz, 37 ppm fast, PPS ignored", 48000, 37, true, PpsChannel::None, "a.wav", 37},
      {"an echo 2.5 ms behind: one detection, on the first path", 48000, 37, true,
       PpsChannel::Right, "e.wav", 0, 2.5},
      // Rates that share few factors with the codec's 8000 Hz.
      {"mono 8001 Hz, no PPS", 8001, 0, false, PpsChannel::None, "f.wav", 0},
      {"44101 Hz, PPS right", 44101, 0, true, PpsChannel::Right, "g.wav", 0},
      {"48001 Hz, 20 ppm slow, PPS right", 48001, -20, true, PpsChannel::Right, "h.wav", 0},
  };
  testing::TempDir dir;
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPlan plan = PlanFor(c.rate, c.ppm, c.stereo);
    if (c.echoMs > 0) plan.echoes = {{c.echoMs, -6}};
    const Heard heard = Hear(Write(dir, plan, c.file), c.pps);
    const auto truth = SweepsOf(plan);
    ASSERT_EQ(truth.size(), 3u);
    ASSERT_EQ(heard.atDial.size(), 3u);
    for (size_t i = 0; i < truth.size(); ++i) {
      // Without PPS the card's count of samples is the clock: it runs fast by its ppm.
      const double drift = c.driftPpm * 1e-6 * (truth[i].atDial - kStart);
      const double expected = truth[i].atDial + drift;
      EXPECT_NEAR(heard.atDial[i], expected, 20e-6 + std::abs(drift) * 0.05) << i;
      // Peak over the floor: the SNR plus the chirp's processing gain of about 18 dB.
      EXPECT_NEAR(heard.levels[i], truth[i].snrDb + 18, 2.5) << i;
    }
  }
}

std::vector<uint8_t> Coefficients(const double (&values)[16], int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(values[i] * 8388608));
    bytes.insert(bytes.end(), {0xC0, 0x03, static_cast<uint8_t>(i), static_cast<uint8_t>(v >> 16),
                               static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  }
  return bytes;
}

struct CommandCase {
  const char* name;
  std::vector<uint8_t> commands;
  size_t detections;
  double shift;    // seconds later than the plain run
  double levelDb;  // level change
};

TEST(SoftwareBoardTest, CommandsTakeEffect) {
  // Half gain four codec samples late: the sweeps 0.5 ms later, the floor down with them.
  const double halfLate[16] = {0, 0, 0, 0, 0.5};
  const CommandCase cases[] = {
      {"threshold 40 dB keeps only the strongest, at 43 dB", {0xC0, 0x01, 160}, 1, 0, 0},
      {"threshold 63.75 dB drops them all", {0xC0, 0x01, 255}, 0, 0, 0},
      {"inverted PPS takes the trailing edge for the second: 100 ms early",
       {0xC0, 0x02, 0x01},
       3,
       -0.1,
       0},
      {"compensation with sixteen coefficients", Coefficients(halfLate, 16), 3, 0.0005, 0},
      {"fifteen coefficients change nothing", Coefficients(halfLate, 15), 3, 0, 0},
      {"gain moves neither time nor level over the floor", {0xC0, 0x00, 4}, 3, 0, 0},
  };
  testing::TempDir dir;
  const std::string path = Write(dir, PlanFor(48000, 37, true), "r.wav");
  const Heard plain = Hear(path, PpsChannel::Right);
  ASSERT_EQ(plain.atDial.size(), 3u);
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = Hear(path, PpsChannel::Right, c.commands);
    ASSERT_EQ(heard.atDial.size(), c.detections);
    if (c.detections != 3) continue;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(heard.atDial[i] - plain.atDial[i], c.shift, 5e-6) << i;
      EXPECT_NEAR(heard.levels[i] - plain.levels[i], c.levelDb, 0.75) << i;
    }
  }
}

TEST(SoftwareBoardTest, InputLevelFollowsTheGainAndShowsOverload) {
  testing::TempDir dir;
  const std::string path = Write(dir, PlanFor(48000, 0, true), "g.wav");
  // -40 dBFS of noise is 20 dB over the level's -60 dBFS reference.
  const std::pair<uint8_t, std::string> cases[] = {{0, "20.00"}, {4, "26.00"}, {40, "O/L"}};
  for (const auto& [gain, text] : cases) {
    const Heard heard = Hear(path, PpsChannel::Right, {0xC0, 0x00, gain});
    ASSERT_GE(heard.levelTexts.size(), 20u);
    const std::string& level = heard.levelTexts[10];
    if (text == "O/L") {
      EXPECT_EQ(level, text);
    } else {
      EXPECT_NEAR(std::stod(level), std::stod(text), 0.5) << int{gain};
    }
  }
}

// The synthetic recording with one audio sample replaced by `value` 2.5 s in.
class PoisonedSource : public AudioSource {
 public:
  PoisonedSource(const RecordingPlan& plan, float value) : inner_(plan), value_(value) {}
  int SampleRate() const override { return inner_.SampleRate(); }
  int Channels() const override { return inner_.Channels(); }
  size_t Read(float* out, size_t maxFrames, double& hostSeconds) override {
    const size_t n = inner_.Read(out, maxFrames, hostSeconds);
    const auto poisoned = static_cast<size_t>(2.5 * SampleRate());
    if (poisoned >= frame_ && poisoned < frame_ + n) {
      out[(poisoned - frame_) * static_cast<size_t>(Channels())] = value_;
    }
    frame_ += n;
    return n;
  }

 private:
  SyntheticSource inner_;
  float value_;
  size_t frame_ = 0;
};

TEST(SoftwareBoardTest, ASampleThatIsNoNumberIsSilenceAndOverload) {
  const RecordingPlan plan = PlanFor(48000, 0, true);
  const auto truth = SweepsOf(plan);
  for (const float value : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
    SCOPED_TRACE(value);
    PoisonedSource source(plan, value);
    const Heard heard = Hear(source, PpsChannel::Right, {});
    ASSERT_EQ(heard.atDial.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) EXPECT_NEAR(heard.atDial[i], truth[i].atDial, 20e-6);
    // The level of the second that held it, and of the next.
    ASSERT_GE(heard.levelTexts.size(), 4u);
    EXPECT_EQ(std::count(heard.levelTexts.begin(), heard.levelTexts.end(), "O/L"), 1);
    EXPECT_NEAR(std::stod(heard.levelTexts.back()), 20, 0.5);
  }
}

// Mono white noise at 8 kHz that turns `stepDb` louder after 5 s.
class SteppedNoise : public AudioSource {
 public:
  explicit SteppedNoise(double stepDb) : step_(std::pow(10.0, stepDb / 20)) {}
  int SampleRate() const override { return 8000; }
  int Channels() const override { return 1; }
  size_t Read(float* out, size_t maxFrames, double& hostSeconds) override {
    hostSeconds = std::nan("");
    const size_t n = std::min<size_t>(maxFrames, 12 * 8000 - frame_);
    for (size_t i = 0; i < n; ++i, ++frame_) {
      out[i] = static_cast<float>(gauss_(random_) * 0.003 * (frame_ >= 5 * 8000 ? step_ : 1));
    }
    return n;
  }

 private:
  double step_;
  size_t frame_ = 0;
  std::mt19937 random_{3};
  std::normal_distribution<double> gauss_;
};

TEST(SoftwareBoardTest, ALouderInputIsNoSweep) {
  const struct {
    const char* name;
    double stepDb;
    std::vector<uint8_t> later;
  } cases[] = {
      {"input 30 dB louder", 30, {}},
      {"gain turned up 30 dB", 0, {0xC0, 0x00, 20}},
  };
  for (const auto& c : cases) {
    SteppedNoise noise(c.stepDb);
    EXPECT_TRUE(Hear(noise, PpsChannel::None, {}, c.later).atDial.empty()) << c.name;
  }
}

}  // namespace
}  // namespace zelvoran::dsp
