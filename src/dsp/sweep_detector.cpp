// The filter output's power is exponentially distributed over noise: 15 dB over its mean is
// crossed by noise alone about once in 10^13 samples. A sweep's main lobe is a few samples wide
// and its sidelobes reach no further than its 27 ms, so the strongest sample within 40 ms of
// the first crossing stands for the sweep and its echoes. A sweep is decided only 120 ms after
// that crossing: a rise that lasts 100 ms is a louder input (unmuted, turned up), not a sweep,
// and the floor jumps to it instead.
#include "dsp/sweep_detector.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr int64_t kWindow = 320;  // 40 ms gathered after the first crossing
constexpr int64_t kDecide = 960;  // 120 ms after it
constexpr int64_t kQuiet = 320;   // 40 ms after the peak not looked at: its sidelobes
constexpr int kLoudMs = 100;
constexpr double kFloorStep = 1.0 / 1500;  // per millisecond: about 1.5 s to follow
constexpr double kFloorClip = 3;           // a millisecond counts at most 3x the floor
constexpr double kCentreHz = 1650;         // middle of the passband, taken out before interpolating
constexpr int kHalfTaps = 12;              // of the interpolating kernel
constexpr double kPi = 3.14159265358979323846;

double Sinc(double x) {
  return x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
}

}  // namespace

void SweepDetector::SetThresholdDb(double db) {
  thresholdRatio_ = std::pow(10.0, db / 10);
}

void SweepDetector::Restart() {
  floor_ = 0;
  candidate_ = -1;
  loudMs_ = 0;
  warmUntil_ = next_ + kWarmUp;
}

size_t SweepDetector::Feed(const std::complex<float>* samples, size_t count, SweepPeak* peaks,
                           size_t room) {
  size_t found = 0;
  for (size_t i = 0; i < count; ++i, ++next_) {
    const std::complex<float> z = samples[i];
    history_[static_cast<size_t>(next_ % kHistory)] = z;
    const double power = std::norm(z);
    msPowerSum_ += power;
    msPowerMax_ = std::max(msPowerMax_, power);
    if (candidate_ >= 0 && next_ < candidateEnd_ && power > candidatePower_) {
      candidate_ = next_;
      candidatePower_ = power;
    } else if (candidate_ < 0 && next_ >= quietUntil_ && next_ >= warmUntil_ &&
               power > thresholdRatio_ * floor_) {
      candidate_ = next_;
      candidatePower_ = power;
      candidateEnd_ = next_ + kWindow;
      decideAt_ = next_ + kDecide;
    }
    if (candidate_ >= 0 && next_ >= decideAt_) {
      if (found < room) peaks[found++] = Interpolate(candidate_);
      quietUntil_ = candidate_ + kQuiet;
      candidate_ = -1;
    }
    if ((next_ + 1) % kSamplesPerMs == 0) EndMillisecond();
  }
  return found;
}

void SweepDetector::EndMillisecond() {
  const double mean = msPowerSum_ / kSamplesPerMs;
  const int64_t ms = next_ / kSamplesPerMs;
  loudMs_ = floor_ > 0 && mean > kFloorClip * floor_ ? loudMs_ + 1 : 0;
  if (floor_ <= 0 || loudMs_ >= kLoudMs) {
    floor_ = mean;
    candidate_ = -1;
    loudMs_ = 0;
  } else if (candidate_ < 0) {
    floor_ += kFloorStep * (std::min(mean, kFloorClip * floor_) - floor_);
  }
  double byte = kFloorByte;
  if (floor_ > 0 && msPowerMax_ > 0) byte += 4 * 10 * std::log10(msPowerMax_ / floor_);
  const auto slot = static_cast<size_t>(ms % kEnvelopeMs);
  envelope_[slot] = static_cast<uint8_t>(std::clamp(std::lround(byte), 0L, 255L));
  envelopeMs_[slot] = ms;
  msPowerSum_ = 0;
  msPowerMax_ = 0;
}

uint8_t SweepDetector::EnvelopeByte(int64_t ms) const {
  if (ms < 0) return kFloorByte;
  const auto slot = static_cast<size_t>(ms % kEnvelopeMs);
  return envelopeMs_[slot] == ms && ms < next_ / kSamplesPerMs ? envelope_[slot] : kFloorByte;
}

// The output is band-limited to the passband: taken down to baseband it is smooth enough for
// a windowed-sinc interpolation, and the envelope's maximum is searched between the neighbours.
SweepPeak SweepDetector::Interpolate(int64_t at) const {
  std::array<std::complex<double>, 2 * kHalfTaps + 1> base;
  const double step = -2 * kPi * kCentreHz / 8000;
  for (int i = -kHalfTaps; i <= kHalfTaps; ++i) {
    const std::complex<float> z = history_[static_cast<size_t>((at + i) % kHistory)];
    base[static_cast<size_t>(i + kHalfTaps)] = std::complex<double>(z) * std::polar(1.0, step * i);
  }
  const auto power = [&](double u) {
    std::complex<double> sum;
    for (int i = -kHalfTaps; i <= kHalfTaps; ++i) {
      const double x = u - i;
      const double window = 0.5 + 0.5 * std::cos(kPi * x / (kHalfTaps + 1));
      sum += base[static_cast<size_t>(i + kHalfTaps)] * (Sinc(x) * window);
    }
    return std::norm(sum);
  };
  // Golden-section search for the maximum on [-1, 1].
  const double ratio = 0.6180339887498949;
  double a = -1, b = 1;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double pc = power(c), pd = power(d);
  for (int k = 0; k < 40; ++k) {
    if (pc > pd) {
      b = d;
      d = c;
      pd = pc;
      c = b - ratio * (b - a);
      pc = power(c);
    } else {
      a = c;
      c = d;
      pc = pd;
      d = a + ratio * (b - a);
      pd = power(d);
    }
  }
  const double u = (a + b) / 2;
  const double peak = std::max(power(u), candidatePower_);
  return {static_cast<double>(at) + u, 10 * std::log10(peak / floor_)};
}

}  // namespace zelvoran::dsp
