// Every signal is built in double-precision phase and added in float: a block's phases are
// taken afresh from the absolute time at its first sample, and rotate sample by sample within
// it, so nothing drifts over an hour. The tuner's anti-alias filter is a taper over the outer 6 %
// of the band.
#include "sdr/band_synth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNoiseBandwidthHz = 3000;
constexpr double kLongestDelayS = 0.1;  // margin for the slowest mode near its MUF
constexpr double kEdgeShare = 0.06;
constexpr double kClickWidth = 1.5;  // samples: the tuner's filters widen the click
constexpr int kClickReach = 10;
constexpr double kClickPhase = 0.7;
constexpr double kAmTones[2] = {430, 1270};  // Hz of a carrier's programme

double DbAmplitude(double db) {
  return std::pow(10.0, db / 20);
}

// The tuner's pass band: 1 inside, falling to 0 at the band's edge.
double EdgeGain(double offsetHz, double rate) {
  const double edge = rate / 2;
  const double x = std::abs(offsetHz);
  if (x >= edge) return 0;
  const double inner = edge * (1 - kEdgeShare);
  if (x <= inner) return 1;
  return 0.5 + 0.5 * std::cos(std::numbers::pi * (x - inner) / (edge - inner));
}

// Adds amplitude a..b times the phasor starting at `phase` with frequency fa..fb (cycles per
// sample) over `count` samples; returns the phase after them.
double AddChirp(Iq* out, size_t count, double phase, double fa, double fb, double a, double b) {
  const double step = 1.0 / static_cast<double>(count);
  const double dw = kTwoPi * (fb - fa) * step;
  double zr = std::cos(phase), zi = std::sin(phase);
  double w = kTwoPi * fa + dw / 2;
  double wr = std::cos(w), wi = std::sin(w);
  const double cr = std::cos(dw), ci = std::sin(dw);
  for (size_t n = 0; n < count; ++n) {
    const double amp = a + (b - a) * static_cast<double>(n) * step;
    out[n] += Iq(static_cast<float>(amp * zr), static_cast<float>(amp * zi));
    const double nzr = zr * wr - zi * wi;
    zi = zr * wi + zi * wr;
    zr = nzr;
    const double nwr = wr * cr - wi * ci;
    wi = wr * ci + wi * cr;
    wr = nwr;
  }
  const double total = kTwoPi * (fa + fb) / 2 * static_cast<double>(count);
  return std::remainder(phase + total, kTwoPi);
}

}  // namespace

BandSynth::BandSynth(const BandScenario& scenario)
    : scenario_(scenario),
      trueRate_(scenario.sampleRate * (1 + scenario.ppm * 1e-6)),
      total_(static_cast<uint64_t>(std::llround(scenario.seconds * scenario.sampleRate))),
      noiseRms_(DbAmplitude(scenario.noiseDbfs)),
      noise_(scenario.seed, 1),
      events_(scenario.seed, 2),
      startOfDay_(StartOfDay(scenario)) {
  nextImpulse_.at = -1;
  RandomStream draws(scenario.seed, 3);
  for (size_t c = 0; c < scenario.carriers.size(); ++c) {
    carrierPhase_.push_back(kTwoPi * draws.Uniform());
    carrierOffsetHz_.push_back(6 * draws.Uniform() - 3);
  }
}

UtcStamp BandSynth::TrueTimeOf(double n) const {
  return scenario_.start.Plus(SecondsOf(n));
}

double BandSynth::CentreHz() const {
  return scenario_.CentreAt(static_cast<double>(next_) / scenario_.sampleRate);
}

bool BandSynth::Retune(double hz) {
  const double atS = static_cast<double>(next_) / scenario_.sampleRate;
  std::erase_if(scenario_.retunes, [atS](const sdr::Retune& r) { return r.atS >= atS; });
  scenario_.retunes.push_back({atS, hz});
  return true;
}

bool BandSynth::Read(IqBlock& block, size_t maxSamples) {
  if (next_ >= total_ || maxSamples == 0) return false;
  // A block ends where the next retune begins.
  uint64_t end = std::min<uint64_t>(total_, next_ + maxSamples);
  uint64_t captureStart = 0;
  for (const auto& r : scenario_.retunes) {
    const auto at = static_cast<uint64_t>(std::llround(r.atS * scenario_.sampleRate));
    if (at <= next_) captureStart = at;
    if (at > next_) end = std::min(end, at);
  }
  const auto count = static_cast<size_t>(end - next_);
  const double centre = CentreHz();
  block.samples.assign(count, Iq(0, 0));
  block.firstSample = next_;
  block.sampleRate = scenario_.sampleRate;
  block.centreHz = centre;
  block.captureStart = captureStart;
  block.captureUtc = TrueTimeOf(static_cast<double>(captureStart)).Plus(scenario_.hostErrorS);
  block.hardwareTimeNs.reset();
  block.hostSeconds = std::numeric_limits<double>::quiet_NaN();
  Iq* out = block.samples.data();
  AddNoise(out, count);
  AddCarriers(out, next_, count, centre);
  AddSweeps(out, next_, count, centre);
  if (scenario_.pps) AddClicks(out, next_, count);
  AddImpulses(out, next_, count);
  next_ = end;
  return true;
}

void BandSynth::AddNoise(Iq* out, size_t count) {
  const double sigma = noiseRms_ / std::numbers::sqrt2;
  for (size_t n = 0; n < count; ++n) {
    double a = 0, b = 0;
    noise_.Normals(a, b);
    out[n] += Iq(static_cast<float>(sigma * a), static_cast<float>(sigma * b));
  }
}

void BandSynth::AddCarriers(Iq* out, uint64_t first, size_t count, double centre) {
  const double rate = scenario_.sampleRate;
  const double t0 = SecondsOf(static_cast<double>(first));
  const double dt = 1 / trueRate_;
  for (size_t c = 0; c < scenario_.carriers.size(); ++c) {
    const Carrier& carrier = scenario_.carriers[c];
    const double offset = carrier.hz + carrierOffsetHz_[c] - centre;
    const double gain = EdgeGain(offset, rate);
    if (gain == 0) continue;
    const double amplitude =
        gain * noiseRms_ * DbAmplitude(carrier.snrDb) * std::sqrt(kNoiseBandwidthHz / rate);
    // The programme's tones and the carrier rotate sample by sample: an envelope held or drawn
    // in straight lines between points would put images of the programme all over the band.
    const double second = static_cast<double>(c);
    std::complex<double> z = std::polar(1.0, carrierPhase_[c]);
    std::complex<double> low = std::polar(1.0, kTwoPi * kAmTones[0] * t0);
    std::complex<double> high = std::polar(1.0, kTwoPi * kAmTones[1] * t0 + second);
    const std::complex<double> turn = std::polar(1.0, kTwoPi * offset * dt);
    const std::complex<double> lowTurn = std::polar(1.0, kTwoPi * kAmTones[0] * dt);
    const std::complex<double> highTurn = std::polar(1.0, kTwoPi * kAmTones[1] * dt);
    for (size_t n = 0; n < count; ++n) {
      const double programme = 0.6 * low.imag() + 0.4 * high.imag();
      const std::complex<double> x = amplitude * (1 + carrier.amDepth * programme) * z;
      out[n] += Iq(static_cast<float>(x.real()), static_cast<float>(x.imag()));
      z *= turn;
      low *= lowTurn;
      high *= highTurn;
    }
    carrierPhase_[c] = std::remainder(
        carrierPhase_[c] + kTwoPi * offset * dt * static_cast<double>(count), kTwoPi);
  }
}

double BandSynth::ReceivedHz(const Sounder& s, const PropagationMode& m, double sweepZero,
                             double t) const {
  double f = s.rateHzPerS * (t - sweepZero - m.delayS);
  for (int i = 0; i < 4; ++i) f = s.rateHzPerS * (t - sweepZero - m.DelayAt(f));
  return f;
}

void BandSynth::UpdateActive(double fromS, double toS) {
  const double half = scenario_.sampleRate / 2;
  const double centre = scenario_.CentreAt(fromS - startOfDay_);
  std::vector<ModeState> wanted;
  for (size_t s = 0; s < scenario_.sounders.size(); ++s) {
    const Sounder& sounder = scenario_.sounders[s];
    const double low = std::max(centre - half, sounder.startHz) / sounder.rateHzPerS;
    const double high = std::min(centre + half, sounder.stopHz) / sounder.rateHzPerS;
    if (low >= high) continue;
    const auto firstSweep = static_cast<int64_t>(
        std::floor((fromS - sounder.chirpS - high - kLongestDelayS) / sounder.periodS));
    const auto lastSweep =
        static_cast<int64_t>(std::ceil((toS - sounder.chirpS - low) / sounder.periodS));
    for (int64_t k = firstSweep; k <= lastSweep; ++k) {
      const double zero = static_cast<double>(k) * sounder.periodS + sounder.chirpS;
      if (zero + high + kLongestDelayS < fromS || zero + low > toS) continue;
      if (!SweepSent(scenario_, s, k)) continue;
      for (size_t m = 0; m < sounder.modes.size(); ++m) {
        const auto same = [&](const ModeState& a) {
          return a.sounder == s && a.mode == m && a.sweep == k;
        };
        const auto it = std::find_if(active_.begin(), active_.end(), same);
        if (it != active_.end()) {
          wanted.push_back(*it);
          continue;
        }
        ModeState state{s, m, k};
        state.phase = ModePhase(scenario_, s, m, k);
        state.gain = DbAmplitude(SweepOffsetDb(scenario_, s, k));
        wanted.push_back(state);
      }
    }
  }
  active_ = std::move(wanted);
}

void BandSynth::AddSweeps(Iq* out, uint64_t first, size_t count, double centre) {
  const double fromS = startOfDay_ + SecondsOf(static_cast<double>(first));
  const double toS = startOfDay_ + SecondsOf(static_cast<double>(first + count));
  UpdateActive(fromS, toS);
  for (ModeState& state : active_) AddMode(state, out, first, count, centre);
}

void BandSynth::AddMode(ModeState& state, Iq* out, uint64_t first, size_t count, double centre) {
  const Sounder& s = scenario_.sounders[state.sounder];
  const PropagationMode& m = s.modes[state.mode];
  const double zero = static_cast<double>(state.sweep) * s.periodS + s.chirpS;
  const double rate = scenario_.sampleRate;
  const double base = noiseRms_ * DbAmplitude(m.snrDb) * std::sqrt(kNoiseBandwidthHz / rate);
  const auto amplitudeAt = [&](double t, double f) {
    if (f < s.startHz || f > s.stopHz || !m.Carries(f)) return 0.0;
    const double fade = ModeFade(scenario_, state.sounder, state.mode, state.sweep, t);
    return base * state.gain * m.Taper(f) * EdgeGain(f - centre, rate) * fade;
  };
  const double ta = startOfDay_ + SecondsOf(static_cast<double>(first));
  const double tb = startOfDay_ + SecondsOf(static_cast<double>(first + count));
  const double fa = ReceivedHz(s, m, zero, ta);
  const double fb = ReceivedHz(s, m, zero, tb);
  const double a = amplitudeAt(ta, fa);
  const double b = amplitudeAt(tb, fb);
  const double dt = 1 / trueRate_;
  const double cyclesA = (fa - centre + m.dopplerHz) * dt;
  const double cyclesB = (fb - centre + m.dopplerHz) * dt;
  if (a == 0 && b == 0) {
    state.phase = std::remainder(
        state.phase + kTwoPi * (cyclesA + cyclesB) / 2 * static_cast<double>(count), kTwoPi);
    return;
  }
  state.phase = AddChirp(out, count, state.phase, cyclesA, cyclesB, a, b);
}

void BandSynth::AddClicks(Iq* out, uint64_t first, size_t count) {
  const double amplitude = noiseRms_ * DbAmplitude(scenario_.ppsDb);
  const Iq turn(static_cast<float>(std::cos(kClickPhase)),
                static_cast<float>(std::sin(kClickPhase)));
  const double fromS = startOfDay_ + SecondsOf(static_cast<double>(first) - kClickReach);
  const double toS = startOfDay_ + SecondsOf(static_cast<double>(first + count) + kClickReach);
  for (double second = std::ceil(fromS); second <= toS; ++second) {
    const double at = (second - startOfDay_) * trueRate_;
    const auto lo = std::max<int64_t>(static_cast<int64_t>(first),
                                      static_cast<int64_t>(std::ceil(at)) - kClickReach);
    const auto hi = std::min<int64_t>(static_cast<int64_t>(first + count) - 1,
                                      static_cast<int64_t>(std::floor(at)) + kClickReach);
    for (int64_t n = lo; n <= hi; ++n) {
      const double x = (static_cast<double>(n) - at) / kClickWidth;
      out[n - static_cast<int64_t>(first)] +=
          turn * static_cast<float>(amplitude * std::exp(-0.5 * x * x));
    }
  }
}

void BandSynth::AddImpulses(Iq* out, uint64_t first, size_t count) {
  if (scenario_.impulsesPerS <= 0) return;
  const double end = static_cast<double>(first + count);
  const double meanGap = scenario_.sampleRate / scenario_.impulsesPerS;
  if (nextImpulse_.at < 0) nextImpulse_.at = -meanGap * std::log(1 - events_.Uniform());
  while (nextImpulse_.at < end) {
    Impulse& i = nextImpulse_;
    const double db = scenario_.impulseMinDb +
                      (scenario_.impulseMaxDb - scenario_.impulseMinDb) * events_.Uniform();
    i.amplitude = noiseRms_ * DbAmplitude(db);
    i.decaySamples = scenario_.sampleRate * 2e-6 * std::pow(100.0, events_.Uniform());
    ringing_.push_back(i);
    nextImpulse_.at += -meanGap * std::log(1 - events_.Uniform());
  }
  size_t kept = 0;
  for (Impulse& i : ringing_) {
    const double stop = i.at + 8 * i.decaySamples;
    const auto lo =
        std::max<int64_t>(static_cast<int64_t>(first), static_cast<int64_t>(std::ceil(i.at)));
    const auto hi = std::min<int64_t>(static_cast<int64_t>(end) - 1, static_cast<int64_t>(stop));
    for (int64_t n = lo; n <= hi; ++n) {
      // A burst of noise, not a tone: each sample's phase its own.
      double a = 0, b = 0;
      events_.Normals(a, b);
      const double envelope =
          i.amplitude * std::exp(-(static_cast<double>(n) - i.at) / i.decaySamples);
      out[n - static_cast<int64_t>(first)] +=
          Iq(static_cast<float>(envelope * a), static_cast<float>(envelope * b));
    }
    if (stop >= end) ringing_[kept++] = i;
  }
  ringing_.resize(kept);
}

}  // namespace zelvoran::sdr
