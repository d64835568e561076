// A Blackman window keeps the stop band some 74 dB down: a broadcast carrier dechirped into a
// fast chirp must not alias into the echoes' few kilohertz.
#include "sdr/beat_decimator.h"

#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

std::vector<float> LowPassTaps(double inputRate, double cutoffHz, double transitionHz) {
  constexpr double kPi = std::numbers::pi;
  // A Blackman window's transition is about 5.5 / length of the sample rate.
  size_t length = static_cast<size_t>(std::ceil(5.5 * inputRate / transitionHz)) | 1u;
  std::vector<float> taps(length);
  const double middle = static_cast<double>(length - 1) / 2;
  const double fc = cutoffHz / inputRate;
  double sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const double x = static_cast<double>(i) - middle;
    const double sinc = x == 0 ? 2 * fc : std::sin(2 * kPi * fc * x) / (kPi * x);
    const double w =
        0.42 + 0.5 * std::cos(kPi * x / (middle + 1)) + 0.08 * std::cos(2 * kPi * x / (middle + 1));
    taps[i] = static_cast<float>(sinc * w);
    sum += sinc * w;
  }
  for (float& t : taps) t = static_cast<float>(t / sum);
  return taps;
}

}  // namespace

BeatDecimator::BeatDecimator(double inputRate, size_t factor, double passHz) : factor_(factor) {
  const double outputRate = inputRate / static_cast<double>(factor);
  const double stopHz = outputRate - passHz;
  taps_ = LowPassTaps(inputRate, (passHz + stopHz) / 2, stopHz - passHz);
}

void BeatDecimator::Reset() {
  pending_.clear();
  pendingFirst_ = 0;
  next_ = 0;
}

Iq BeatDecimator::Output(size_t at) const {
  const Iq* x = pending_.data() + at;
  float re = 0, im = 0;
  for (size_t i = 0; i < taps_.size(); ++i) {
    re += taps_[i] * x[i].real();
    im += taps_[i] * x[i].imag();
  }
  return {re, im};
}

}  // namespace zelvoran::sdr
