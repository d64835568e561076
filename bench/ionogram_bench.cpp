// Ionograms of the built-in synthetic band (2.4 Msps ci16-like levels at 7.2 MHz, PPS clicks,
// the sample clock 20 ppm fast, carriers and impulses), every sweep of its sounders that
// crosses the band, timed by the PPS clicks. Scores, against the scenario's own modes:
// - each mode standing 10 dB or more in a bin: the share of its frequency bins (away from other
//   modes and from carriers) whose peak delay is within 30 us of the truth;
// - more than 100 kHz past a mode's MUF: the share of bins whose mean power within 400 us of
//   where its trace ended is at most 6 dB over the noise;
// - the builder's speed, IQ seconds per second of one core (the synthesis not counted).
// With --from and --to the band is followed as a live SDR would be, on a tuner that settles
// --settle ms after each retune (40), and each ionogram's share of the range's bins is told.
// Exits 1 when a goal is missed.
//   ionogram_bench [--seconds N] [--from MHZ --to MHZ [--settle MS]]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdr/band_synth.h"
#include "sdr/ionogram_schedule.h"
#include "sdr/sweep_tuner.h"

namespace {

using namespace zelvoran::sdr;

constexpr double kBinHz = 50e3;
constexpr double kSnrToBinDb = 30;  // 3 kHz to 2 Hz of beat, less the Hann window's loss

struct Score {
  int judged = 0, within = 0;  // trace bins
  int pastMuf = 0, quiet = 0;  // bins past a MUF
};

bool NearCarrier(const BandScenario& b, double hz) {
  for (const Carrier& c : b.carriers) {
    if (std::abs(c.hz - hz) < kBinHz) return true;
  }
  return false;
}

// Another mode of the sounder carries `hz` within `withinS` of `delayS`.
bool NearOtherMode(const Sounder& s, size_t mode, double hz, double delayS, double withinS) {
  for (size_t m = 0; m < s.modes.size(); ++m) {
    if (m != mode && s.modes[m].Carries(hz) && std::abs(s.modes[m].DelayAt(hz) - delayS) < withinS)
      return true;
  }
  return false;
}

double MeanDbNear(const Ionogram& g, size_t f, double delayS, double withinS) {
  double sum = 0;
  int count = 0;
  for (size_t d = 0; d < g.delayS.size(); ++d) {
    if (std::abs(g.delayS[d] - delayS) > withinS) continue;
    sum += std::pow(10, g.At(f, d) / 10);
    ++count;
  }
  return 10 * std::log10(sum / std::max(count, 1));
}

double PeakDelayNear(const Ionogram& g, size_t f, double delayS, double withinS) {
  double best = -1e9, at = 0;
  for (size_t d = 0; d < g.delayS.size(); ++d) {
    if (std::abs(g.delayS[d] - delayS) <= withinS && g.At(f, d) > best) {
      best = g.At(f, d);
      at = g.delayS[d];
    }
  }
  return at;
}

void ScoreIonogram(const BandScenario& b, const Ionogram& g, size_t sounder, int64_t sweep,
                   double zeroS, Score& score) {
  const Sounder& s = b.sounders[sounder];
  for (size_t m = 0; m < s.modes.size(); ++m) {
    const PropagationMode& mode = s.modes[m];
    for (size_t f = 0; f < g.frequencyHz.size(); ++f) {
      const double hz = g.frequencyHz[f];
      if (NearCarrier(b, hz)) continue;
      if (mode.mufHz > 0 && hz - kBinHz / 2 > mode.mufHz + 100e3) {
        const double ended = mode.DelayAt(mode.mufHz - 10e3);
        if (NearOtherMode(s, m, hz, ended, 500e-6)) continue;
        ++score.pastMuf;
        if (MeanDbNear(g, f, ended, 400e-6) <= 6) ++score.quiet;
        continue;
      }
      // A whole bin below the MUF, where the trace is steady across it.
      if (!mode.Carries(hz + kBinHz) || !mode.Carries(hz + 2 * kBinHz)) continue;
      const double truth = mode.DelayAt(hz);
      if (NearOtherMode(s, m, hz, truth, 150e-6)) continue;
      const double at = zeroS + hz / s.rateHzPerS;
      const double fade = ModeFade(b, sounder, m, sweep, at);
      const double binDb =
          mode.snrDb + SweepOffsetDb(b, sounder, sweep) + 20 * std::log10(fade) + kSnrToBinDb;
      if (binDb < 10) continue;
      ++score.judged;
      if (std::abs(PeakDelayNear(g, f, truth, 150e-6) - truth) <= 30e-6) ++score.within;
    }
  }
}

// A tuner as slow as a real one: after a retune the samples keep the old tuning this long.
class SlowTuner final : public IqSource {
 public:
  SlowTuner(IqSource& inner, double settleS) : inner_(inner), settleS_(settleS) {}
  double SampleRate() const override { return inner_.SampleRate(); }
  double CentreHz() const override { return inner_.CentreHz(); }
  bool Retune(double hz) override {
    pendingAt_ = taken_ + static_cast<uint64_t>(settleS_ * SampleRate());
    pendingHz_ = hz;
    return true;
  }
  bool Read(IqBlock& block, size_t most) override {
    if (pendingHz_ > 0 && taken_ >= pendingAt_) {
      inner_.Retune(pendingHz_);
      pendingHz_ = 0;
    }
    if (pendingHz_ > 0) most = std::min<size_t>(most, static_cast<size_t>(pendingAt_ - taken_));
    if (!inner_.Read(block, most)) return false;
    taken_ += block.samples.size();
    return true;
  }

 private:
  IqSource& inner_;
  double settleS_;
  uint64_t taken_ = 0;
  uint64_t pendingAt_ = 0;
  double pendingHz_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 600, fromMhz = 0, toMhz = 0, settleMs = 40;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--from") == 0) fromMhz = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--to") == 0) toMhz = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--settle") == 0) settleMs = std::atof(argv[i + 1]);
  }
  BandScenario b = DefaultBandScenario();
  b.seconds = seconds;
  BandSynth band(b);
  SlowTuner synth(band, settleMs / 1e3);
  SampleClock clock({b.sampleRate, true, nullptr});
  std::vector<KnownSounder> known;
  for (const Sounder& s : b.sounders) known.push_back({s.name, s.periodS, s.chirpS, s.rateHzPerS});
  const double midnight = static_cast<double>(b.start.Midnight());
  Score score;
  int ionograms = 0;
  IonogramSchedule schedule(
      b.sampleRate, known, 20e-3, [&](const Ionogram& g, const IonogramHeader& h) {
        for (size_t s = 0; s < b.sounders.size(); ++s) {
          if (b.sounders[s].name != h.sounder) continue;
          const double startOfDay =
              static_cast<double>(h.utcStart.seconds) - midnight + h.utcStart.fraction;
          const auto sweep = static_cast<int64_t>(std::floor(startOfDay / h.periodS));
          const double zero = static_cast<double>(sweep) * h.periodS + h.chirpTimeS;
          ScoreIonogram(b, g, s, sweep, zero, score);
          ++ionograms;
          std::printf("%s  %s  %zu bins  %s timing", IsoTimeText(h.utcStart, 3).c_str(),
                      h.sounder.c_str(), g.frequencyHz.size(), TimingName(h.timing));
          if (toMhz > fromMhz) {
            const double rangeBins =
                std::ceil(toMhz * 1e6 / kBinHz) - std::floor(fromMhz * 1e6 / kBinHz);
            int inRange = 0;
            for (double hz : g.frequencyHz) inRange += hz > fromMhz * 1e6 && hz < toMhz * 1e6;
            std::printf("  %d of the range's %.0f", inRange, rangeBins);
          }
          std::printf("\n");
        }
      });
  std::unique_ptr<SweepFollower> follower;
  std::unique_ptr<SweepTuner> tuner;
  if (toMhz > fromMhz) {
    SweepFollowSetup follow;
    follow.ionogram.sampleRate = b.sampleRate;
    follow.fromHz = fromMhz * 1e6;
    follow.toHz = toMhz * 1e6;
    follow.sounders = known;
    follower = std::make_unique<SweepFollower>(follow);
    synth.Retune(follower->StartCentre(known.front()));
    schedule.FollowTo(follow.toHz);
    tuner = std::make_unique<SweepTuner>(synth, *follower);
  }
  double busy = 0;
  int retunes = 0;
  double centre = 0;
  IqBlock block;
  while (synth.Read(block, 1 << 16)) {
    clock.Take(block);
    retunes += centre != 0 && block.centreHz != centre;
    centre = block.centreHz;
    const auto start = std::chrono::steady_clock::now();
    schedule.Take(block, clock);
    if (tuner) tuner->Take(block, clock);
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (tuner) {
    std::printf("settling measured %.0f ms, the band moved %.0f ms ahead, %d retunes\n",
                tuner->MeasuredSettle().value_or(-1) * 1e3, follower->Lead() * 1e3, retunes);
  }
  schedule.Finish();

  const double traceShare = score.judged ? double(score.within) / score.judged : 0;
  const double quietShare = score.pastMuf ? double(score.quiet) / score.pastMuf : 0;
  const double speed = seconds / std::max(busy, 1e-9);
  std::printf("ionograms %d\n", ionograms);
  std::printf("trace bins within 30 us: %d of %d (%.1f %%, goal 95 %%)\n", score.within,
              score.judged, 100 * traceShare);
  std::printf("bins past a MUF at most 6 dB: %d of %d (%.1f %%, goal 100 %%)\n", score.quiet,
              score.pastMuf, 100 * quietShare);
  std::printf("speed: %.1f times real time on one core, %zu sounders\n", speed, known.size());
  const bool met = ionograms > 0 && traceShare >= 0.95 && score.quiet == score.pastMuf;
  return met ? 0 : 1;
}
