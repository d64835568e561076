// A millisecond's coherent sum at the channel's middle is its power in about a kilohertz. The
// floor follows the quiet milliseconds slowly, as the board's envelope floor does.
#include "sdr/dial_channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr double kChannelMiddleHz = 1500;  // above the dial: the middle of a 3 kHz channel
constexpr double kFloorShare = 0.001;

}  // namespace

DialChannel::DialChannel(double sampleRate, double dialHz)
    : sampleRate_(sampleRate),
      dialHz_(dialHz),
      samplesPerMs_(sampleRate / 1000),
      power_(kKeptMs, 0.f) {}

void DialChannel::Take(const IqBlock& block) {
  if (block.centreHz != centre_) centre_ = block.centreHz;
  const double step = (dialHz_ + kChannelMiddleHz - centre_) / sampleRate_;
  double zr = std::cos(2 * std::numbers::pi * phase_),
         zi = -std::sin(2 * std::numbers::pi * phase_);
  const double wr = std::cos(2 * std::numbers::pi * step),
               wi = -std::sin(2 * std::numbers::pi * step);
  for (size_t i = 0; i < block.samples.size(); ++i) {
    const uint64_t n = block.firstSample + i;
    while (static_cast<int64_t>(static_cast<double>(n) / samplesPerMs_) > ms_) EndMillisecond();
    const double xr = block.samples[i].real(), xi = block.samples[i].imag();
    sumRe_ += xr * zr - xi * zi;
    sumIm_ += xr * zi + xi * zr;
    const double nzr = zr * wr - zi * wi;
    zi = zr * wi + zi * wr;
    zr = nzr;
  }
  phase_ = std::fmod(phase_ + step * static_cast<double>(block.samples.size()), 1.0);
}

void DialChannel::EndMillisecond() {
  const auto p = static_cast<float>(sumRe_ * sumRe_ + sumIm_ * sumIm_);
  power_[static_cast<size_t>(ms_) % kKeptMs] = p;
  floor_ = floor_ == 0 ? p : floor_ + kFloorShare * (std::min<double>(p, 4 * floor_) - floor_);
  sumRe_ = sumIm_ = 0;
  ++ms_;
}

uint8_t DialChannel::ByteAt(double sample) const {
  const auto ms = static_cast<int64_t>(std::floor(sample / samplesPerMs_));
  if (ms < 0 || ms >= ms_ || ms_ - ms >= static_cast<int64_t>(kKeptMs) || floor_ <= 0) {
    return kFloorByte;
  }
  const double amplitude = std::sqrt(power_[static_cast<size_t>(ms) % kKeptMs] / floor_);
  return static_cast<uint8_t>(std::clamp(std::lround(kFloorByte * amplitude), 0L, 255L));
}

}  // namespace zelvoran::sdr
