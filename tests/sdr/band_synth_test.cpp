// The synthetic band against its own truth: a sweep passes the centre when the truth says,
// through the mode's group delay and the sample clock's error, and the PPS clicks sit on the
// true seconds.
#include "sdr/band_synth.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sdr/band_truth.h"
#include "sdr/spectral_pair.h"
#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

BandScenario Quiet() {
  BandScenario b;
  b.start = *ParseIsoTime("2026-03-20T14:01:10.5Z");
  b.seconds = 4;
  b.sampleRate = 240e3;
  b.centreHz = 7.2e6;
  b.ppm = 20;
  b.noiseDbfs = -90;
  b.pps = false;
  return b;
}

std::vector<Iq> All(BandSynth& synth) {
  std::vector<Iq> all;
  IqBlock block;
  while (synth.Read(block, 10007))
    all.insert(all.end(), block.samples.begin(), block.samples.end());
  return all;
}

TEST(BandSynth, ASweepPassesTheCentreWhenTheTruthSays) {
  BandScenario b = Quiet();
  Sounder s;
  s.periodS = 300;
  s.chirpS = 0.5;
  PropagationMode f2{"1F2o", 2e-3, 0.25e-3, 9.4e6, 80, 0, 0, 0};
  s.modes = {f2};
  b.sounders = {s};
  const auto sweeps = SweepsOf(b);
  ASSERT_EQ(sweeps.size(), 1u);
  const TruthSweep& truth = sweeps[0];
  EXPECT_TRUE(truth.crosses);
  EXPECT_NEAR(truth.delayS, 2e-3 + 0.25e-3 * (1 / std::sqrt(1 - std::pow(7.2 / 9.4, 2)) - 1),
              1e-12);

  BandSynth synth(b);
  const std::vector<Iq> x = All(synth);
  // The baseband frequency, averaged over 256 samples, crosses zero where the sweep passes the
  // centre.
  const double trueRate = b.sampleRate * (1 + b.ppm * 1e-6);
  double previous = 0;
  double crossing = -1;
  const auto from = static_cast<size_t>((truth.enterS + 0.2) * trueRate);
  for (size_t n = from; n + 1 < x.size(); n += 1000) {
    Iq turn(0, 0);
    for (size_t j = n - 128; j < n + 128; ++j) turn += x[j + 1] * std::conj(x[j]);
    const double hz = std::arg(turn) / (2 * std::numbers::pi) * trueRate;
    if (previous < 0 && hz >= 0) {
      crossing = static_cast<double>(n) - 1000 * hz / (hz - previous);
      break;
    }
    previous = hz;
  }
  ASSERT_GT(crossing, 0);
  const double atCentre = StartOfDay(b) + crossing / trueRate;
  EXPECT_NEAR(atCentre, truth.zeroS + b.centreHz / 100e3 + truth.delayS, 2e-6);
  // The power is the mode's: 80 dB over a noise of -90 dBFS in 3 kHz.
  const Iq mid = x[static_cast<size_t>(crossing)];
  EXPECT_NEAR(10 * std::log10(std::norm(mid)), -10 + 10 * std::log10(3000 / 240e3), 0.1);
}

TEST(BandSynth, ClicksSitOnTheTrueSeconds) {
  BandScenario b = Quiet();
  b.pps = true;
  b.ppsDb = 80;
  BandSynth synth(b);
  const std::vector<Iq> x = All(synth);
  const double trueRate = b.sampleRate * (1 + b.ppm * 1e-6);
  for (int second = 1; second <= 3; ++second) {
    const double at = (second - 0.5) * trueRate;  // the recording starts half a second in
    double weight = 0, sum = 0;
    for (auto n = static_cast<int64_t>(at) - 8; n <= static_cast<int64_t>(at) + 8; ++n) {
      const double p = std::norm(x[static_cast<size_t>(n)]);
      weight += p;
      sum += p * static_cast<double>(n);
    }
    EXPECT_NEAR(sum / weight, at, 0.01) << second;
  }
}

TEST(BandSynth, TheSameSeedMakesTheSameBand) {
  BandScenario b = DefaultBandScenario();
  b.seconds = 0.05;
  BandSynth one(b), two(b);
  b.seed = 2;
  BandSynth other(b);
  const std::vector<Iq> x = All(one);
  EXPECT_EQ(x, All(two));
  EXPECT_NE(x, All(other));
}

// A broadcaster is its carrier and its programme's tones, nothing else: at a narrow band's rate
// the programme drawn coarsely would put images of itself all over the band.
TEST(BandSynth, ACarrierStaysWhereItIs) {
  BandScenario b = Quiet();
  b.sampleRate = 192e3;
  b.seconds = 1;
  b.carriers = {{7.23e6, 60, 0.7}};
  BandSynth synth(b);
  const std::vector<Iq> x = All(synth);
  constexpr size_t kN = 16384;
  SpectralPair fft(kN);
  for (size_t i = 0; i < kN; ++i) {  // Hann: the carrier's own skirt well down 3 kHz away
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kN);
    fft.in()[i] = x[i] * static_cast<float>(w);
  }
  fft.Forward();
  std::vector<double> power(kN);
  for (size_t i = 0; i < kN; ++i) power[i] = std::norm(fft.spectrum()[i]);
  std::vector<double> sorted = power;
  std::nth_element(sorted.begin(), sorted.begin() + kN / 2, sorted.end());
  const double noise = sorted[kN / 2];
  const double binHz = b.sampleRate / kN;
  double loudest = 0;
  for (size_t i = 0; i < kN; ++i) {
    const double hz = (i < kN / 2 ? static_cast<double>(i) : static_cast<double>(i) - kN) * binHz;
    if (std::abs(hz - 30e3) > 3e3) loudest = std::max(loudest, power[i]);
  }
  EXPECT_LT(loudest, 30 * noise);  // no more than noise's own peaks in 16384 bins
}

// A scenario file is read whole only when it is one: a FIFO or a device is refused at once.
TEST(BandSynth, AScenarioFileIsReadOnlyWhenItIsOne) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("good.json"), R"({"seconds": 2, "centre_mhz": 7.1})");
  testing::WriteFile(dir.File("bad.json"), "[1, 2");
  ASSERT_EQ(::mkfifo(dir.File("fifo.json").c_str(), 0600), 0);
  std::string error;
  const auto good = ReadBandScenario(dir.File("good.json"), error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->seconds, 2);
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {dir.File("bad.json"), dir.File("bad.json") + ": not a JSON object"},
      {dir.File("fifo.json"), dir.File("fifo.json") + ": not a regular file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      {dir.File("none.json"), dir.File("none.json") + ": no such file"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ReadBandScenario(c.path, error)) << c.path;
    EXPECT_EQ(error, c.says);
  }
}

}  // namespace
}  // namespace zelvoran::sdr
