// The noise is white Gaussian through a 4th-order band-pass (two high-pass sections at 300 Hz,
// two low-pass at 3000 Hz), scaled so that its power within 300-3000 Hz is the one asked for.
#include "dsp/synthetic_recording.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "board/dsp_program.h"
#include "dsp/seeded_uniform.h"

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSweepHzPerSecond = 100'000;
constexpr double kSweepEnd = 0.033;  // a sounder's sweep leaves the audio at 3300 Hz
constexpr double kRamp = 0.0005;

constexpr double kLowestAudioHz = 200;  // a sweep is in the audio from here
constexpr double kHighestAudioHz = 3300;
constexpr double kFullScale = 1;  // the card clips beyond it
constexpr uint64_t kForeignKey = 0xF0E1'0000'0000'0000ull;
constexpr uint64_t kModeKey = 0x30DE'0000'0000'0000ull;

double Uniform(uint64_t key) {
  return SeededUniform(key);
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

namespace {

// The noise events of the plan: the crashes over the whole recording, the bursts before the
// sounders' sweeps.
std::vector<NoiseEvent> NoiseEventsOf(const RecordingPlan& plan,
                                      const std::vector<TrueSweep>& sweeps) {
  std::vector<double> times;
  for (const TrueSweep& s : sweeps) times.push_back(s.atDial);
  std::vector<NoiseEvent> events =
      CrashesOf(plan.crashes, plan.startSecondOfDay, plan.seconds, plan.seed);
  const std::vector<NoiseEvent> bursts = BurstsBefore(plan.bursts, times, plan.seed);
  events.insert(events.end(), bursts.begin(), bursts.end());
  std::sort(events.begin(), events.end(),
            [](const NoiseEvent& a, const NoiseEvent& b) { return a.start < b.start; });
  return events;
}

}  // namespace

SyntheticSource::SyntheticSource(const RecordingPlan& plan)
    : spec_(plan),
      sweeps_(SweepsOf(plan)),
      noiseEvents_(NoiseEventsOf(plan, sweeps_)),
      agc_(plan.agc, plan.rate, std::sqrt(std::pow(10.0, plan.noiseDbfs / 10)), plan.seed),
      noisePower_(std::pow(10.0, plan.noiseDbfs / 10)),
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
  noiseScale_ = std::sqrt(noisePower_ / inBand);
  for (const TrueSweep& s : sweeps_) {
    if (s.heard) {
      AddAudible(s.atDial, s.snrDb, kSweepHzPerSecond,
                 static_cast<uint64_t>(s.k) * 131 + s.sounder);
    }
  }
  AddForeign();
  std::sort(audible_.begin(), audible_.end(),
            [](const AudibleSweep& a, const AudibleSweep& b) { return a.begin < b.begin; });
}

// The foreign sounders pass the dial when their sweep, from 0 Hz at the chirp time, reaches it.
void SyntheticSource::AddForeign() {
  const double begin = spec_.startSecondOfDay;
  const double end = begin + spec_.seconds;
  for (size_t i = 0; i < spec_.foreign.size(); ++i) {
    const ForeignSounder& f = spec_.foreign[i];
    const double reach = spec_.scenario.dialKHz * 1000 / std::abs(f.hzPerSecond);
    const double offset = f.sounder.chirp + f.sounder.delay + reach;
    for (auto k = static_cast<int64_t>(std::floor((begin - offset) / f.sounder.period));; ++k) {
      const double at = static_cast<double>(k) * f.sounder.period + offset;
      if (at >= end) break;
      const uint64_t key = kForeignKey ^ (static_cast<uint64_t>(k) * 131 + i);
      if (at >= begin) AddAudible(at, f.sounder.strength + spec_.snrShift, f.hzPerSecond, key);
    }
  }
}

void SyntheticSource::AddAudible(double atDial, double snrDb, double hzPerSecond, uint64_t key) {
  double first = kLowestAudioHz / hzPerSecond;
  double last = kHighestAudioHz / hzPerSecond;
  if (first > last) std::swap(first, last);
  double latest = 0;
  for (const Echo& e : spec_.echoes) latest = std::max(latest, e.delayMs / 1000);
  const double amplitude = std::sqrt(2 * noisePower_ * std::pow(10.0, snrDb / 10));
  audible_.push_back(
      {atDial, atDial + first, atDial + last + latest, amplitude, hzPerSecond, phase_.size()});
  phase_.push_back(2 * kPi * Uniform(key + spec_.seed));
  for (size_t e = 0; e < spec_.echoes.size(); ++e) {
    phase_.push_back(2 * kPi * Uniform(kModeKey ^ ((key + spec_.seed) << 3) ^ e));
  }
}

float SyntheticSource::Noise(double t) {
  double x = gauss_(random_) * noiseScale_;
  const double extra = noiseEvents_.AmplitudeAt(t);
  if (extra > 0) x += gauss_(random_) * noiseScale_ * extra;
  for (Biquad& q : band_) x = q.Run(x);
  return static_cast<float>(x);
}

// One path of a sweep `u` seconds after it passed 0 Hz, its edges ramped over half a
// millisecond.
double SyntheticSource::ModeAt(const AudibleSweep& s, double u, double phase) const {
  const double hz = s.hzPerSecond * u;
  if (hz < kLowestAudioHz || hz > kHighestAudioHz) return 0;
  const double rampHz = std::abs(s.hzPerSecond) * kRamp;
  const double ramp =
      std::min({1.0, (hz - kLowestAudioHz) / rampHz, (kHighestAudioHz - hz) / rampHz});
  const double shape = 0.5 - 0.5 * std::cos(kPi * ramp);
  return shape * std::cos(phase + kPi * s.hzPerSecond * u * u);
}

double SyntheticSource::SweepsAt(double t) {
  while (firstActive_ < audible_.size() && audible_[firstActive_].end < t) ++firstActive_;
  double sum = 0;
  for (size_t i = firstActive_; i < audible_.size() && audible_[i].begin <= t; ++i) {
    const AudibleSweep& s = audible_[i];
    if (t > s.end) continue;
    const double u = t - s.atDial;
    double paths = ModeAt(s, u, phase_[s.phases]);
    for (size_t e = 0; e < spec_.echoes.size(); ++e) {
      const Echo& echo = spec_.echoes[e];
      paths += std::pow(10.0, echo.relativeDb / 20) *
               ModeAt(s, u - echo.delayMs / 1000, phase_[s.phases + 1 + e]);
    }
    sum += s.amplitude * paths;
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
    const double audio = agc_.Apply(Noise(t) + SweepsAt(t));
    interleaved[i * stride] = static_cast<float>(std::clamp(audio, -kFullScale, kFullScale));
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
