// The noise is white Gaussian through a 4th-order band-pass (two high-pass sections at 300 Hz,
// two low-pass at 3000 Hz), scaled so that its power within 300-3000 Hz is the one asked for.
#include "dsp/synthetic_recording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "board/dsp_program.h"

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSweepHzPerSecond = 100'000;
constexpr double kSweepStart = 0.002;  // the sweep is in the audio from 200 Hz
constexpr double kSweepEnd = 0.033;    // to 3300 Hz
constexpr double kRamp = 0.0005;

uint64_t Mix(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

double Uniform(uint64_t key) {
  return static_cast<double>(Mix(key) >> 11) / 9007199254740992.0;
}

// Audio EQ cookbook sections.
void Section(double hz, double rate, bool highPass, double& b0, double& b1, double& b2, double& a1,
             double& a2) {
  const double w = 2 * kPi * hz / rate;
  const double alpha = std::sin(w) / (2 * std::sqrt(0.5));
  const double c = std::cos(w);
  const double a0 = 1 + alpha;
  b1 = (highPass ? -(1 + c) : (1 - c)) / a0;
  b0 = b2 = (highPass ? (1 + c) / 2 : (1 - c) / 2) / a0;
  a1 = -2 * c / a0;
  a2 = (1 - alpha) / a0;
}

}  // namespace

std::vector<TrueSweep> SweepsOf(const RecordingPlan& plan) {
  board::BoardSetup setup;
  setup.scenario = plan.scenario;
  const board::DspProgram board(setup);
  std::vector<TrueSweep> sweeps;
  const double begin = plan.startSecondOfDay;
  const double end = begin + plan.seconds;
  for (size_t i = 0; i < plan.scenario.sounders.size(); ++i) {
    const board::Sounder& s = plan.scenario.sounders[i];
    auto k = static_cast<int64_t>(std::floor((begin - s.chirp) / s.period)) - 1;
    for (;; ++k) {
      const double at = board.SweepAtDial(i, k);
      if (at >= end - kSweepEnd) break;
      if (at < begin) continue;
      const double spread =
          plan.snrSpread * (2 * Uniform((static_cast<uint64_t>(k) << 8) ^ i ^ plan.seed) - 1);
      sweeps.push_back({i, k, at, s.strength + plan.snrShift + spread, board.Heard(i, k)});
    }
  }
  std::sort(sweeps.begin(), sweeps.end(),
            [](const TrueSweep& a, const TrueSweep& b) { return a.atDial < b.atDial; });
  return sweeps;
}

double SyntheticSource::Biquad::Run(double x) {
  const double y = b0 * x + z1;
  z1 = b1 * x - a1 * y + z2;
  z2 = b2 * x - a2 * y;
  return y;
}

SyntheticSource::SyntheticSource(const RecordingPlan& plan)
    : spec_(plan),
      sweeps_(SweepsOf(plan)),
      total_(static_cast<int64_t>(std::llround(plan.seconds * plan.rate * (1 + plan.ppm * 1e-6)))),
      pps_(plan.pps, plan.rate, plan.seed),
      random_(plan.seed) {
  for (bool highPass : {true, true, false, false}) {
    Biquad q{};
    Section(highPass ? 300 : 3000, plan.rate, highPass, q.b0, q.b1, q.b2, q.a1, q.a2);
    band_.push_back(q);
  }
  // In-band power of unit white noise through the band-pass, summed over 1 Hz steps.
  double inBand = 0;
  for (double f = 300; f < 3000; f += 1) {
    const std::complex<double> z = std::polar(1.0, -2 * kPi * f / plan.rate);
    std::complex<double> h = 1;
    for (const Biquad& q : band_) {
      h *= (q.b0 + q.b1 * z + q.b2 * z * z) / (1.0 + q.a1 * z + q.a2 * z * z);
    }
    inBand += std::norm(h) / (plan.rate / 2.0);
  }
  const double noisePower = std::pow(10.0, plan.noiseDbfs / 10);
  noiseScale_ = std::sqrt(noisePower / inBand);
  for (const TrueSweep& s : sweeps_) {
    amplitude_.push_back(s.heard ? std::sqrt(2 * noisePower * std::pow(10.0, s.snrDb / 10)) : 0);
    phase_.push_back(2 * kPi * Uniform(static_cast<uint64_t>(s.k) * 131 + s.sounder + plan.seed));
  }
}

float SyntheticSource::Noise() {
  double x = gauss_(random_) * noiseScale_;
  for (Biquad& q : band_) x = q.Run(x);
  return static_cast<float>(x);
}

double SyntheticSource::SweepsAt(double t) {
  while (firstActive_ < sweeps_.size() && sweeps_[firstActive_].atDial + 0.05 < t) ++firstActive_;
  double sum = 0;
  for (size_t i = firstActive_; i < sweeps_.size() && sweeps_[i].atDial < t; ++i) {
    if (amplitude_[i] == 0) continue;
    const auto path = [&](double delay, double gain) {
      const double u = t - sweeps_[i].atDial - delay;
      if (u < kSweepStart || u > kSweepEnd) return 0.0;
      const double ramp = std::min({1.0, (u - kSweepStart) / kRamp, (kSweepEnd - u) / kRamp});
      const double shape = 0.5 - 0.5 * std::cos(kPi * ramp);
      return gain * shape * std::cos(phase_[i] + kPi * kSweepHzPerSecond * u * u);
    };
    sum += amplitude_[i] * path(0, 1);
    for (const Echo& e : spec_.echoes) {
      sum += amplitude_[i] * path(e.delayMs / 1000, std::pow(10.0, e.relativeDb / 20));
    }
  }
  return sum;
}

size_t SyntheticSource::Read(float* interleaved, size_t maxFrames, double& hostSeconds) {
  hostSeconds = std::nan("");
  const size_t n =
      static_cast<size_t>(std::clamp<int64_t>(total_ - frame_, 0, static_cast<int64_t>(maxFrames)));
  const double cardRate = spec_.rate * (1 + spec_.ppm * 1e-6);
  const size_t stride = spec_.stereo ? 2 : 1;
  for (size_t i = 0; i < n; ++i, ++frame_) {
    const double t = spec_.startSecondOfDay + static_cast<double>(frame_) / cardRate;
    interleaved[i * stride] = static_cast<float>(Noise() + SweepsAt(t));
    if (spec_.stereo) interleaved[i * stride + 1] = static_cast<float>(pps_.Next(t));
  }
  return n;
}

bool WriteRecording(const RecordingPlan& plan, const std::string& path, std::string& error) {
  SF_INFO info{};
  info.samplerate = plan.rate;
  info.channels = plan.stereo ? 2 : 1;
  const bool flac = path.size() >= 5 && path.substr(path.size() - 5) == ".flac";
  info.format = (flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  SyntheticSource source(plan);
  std::vector<float> block(8192 * static_cast<size_t>(info.channels));
  double host = 0;
  bool ok = true;
  while (const size_t n = source.Read(block.data(), 8192, host)) {
    if (sf_writef_float(file, block.data(), static_cast<sf_count_t>(n)) !=
        static_cast<sf_count_t>(n)) {
      error = "cannot write " + path + ": " + sf_strerror(file);
      ok = false;
      break;
    }
  }
  sf_close(file);
  return ok;
}

bool WriteTruth(const std::vector<TrueSweep>& sweeps, const std::string& path, std::string& error) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  std::fprintf(out, "# sounder k at_dial_utc_seconds snr_db heard\n");
  for (const TrueSweep& s : sweeps) {
    std::fprintf(out, "%zu %lld %.7f %.2f %d\n", s.sounder, static_cast<long long>(s.k), s.atDial,
                 s.snrDb, s.heard ? 1 : 0);
  }
  const bool ok = std::fclose(out) == 0;
  if (!ok) error = "cannot write " + path;
  return ok;
}

}  // namespace zelvoran::dsp
