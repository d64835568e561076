// Blocks overlapping by an eighth, of which the middle is kept: the notches' soft edges keep
// their response within the overlap only when they span a good many bins, so the blocks are
// as long as it takes for bins this narrow in hertz at any rate (at 2.4 Msps 8192 samples left
// a strong carrier's path standing over the noise). With no carrier known the samples pass as
// they are, without a transform.
#include "sdr/carrier_notch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr size_t kShortest = 8192;
constexpr double kWidestBinHz = 75;
constexpr double kProgrammeHz = 3e3;  // either side of a carrier, zeroed
constexpr double kEdgeHz = 1e3;       // beyond that, the notch's soft edge

size_t BlockFor(double sampleRate) {
  size_t n = kShortest;
  while (sampleRate / static_cast<double>(n) > kWidestBinHz) n *= 2;
  return n;
}

}  // namespace

CarrierNotch::CarrierNotch(double sampleRate)
    : sampleRate_(sampleRate),
      fft_(BlockFor(sampleRate)),
      gain_(fft_.size()),
      overlap_(fft_.size() / 8) {}

void CarrierNotch::Set(const std::vector<double>& offsetsHz) {
  const size_t size = fft_.size();
  const double binHz = sampleRate_ / static_cast<double>(size);
  const float scale = 1.f / static_cast<float>(size);
  std::fill(gain_.begin(), gain_.end(), scale);
  any_ = !offsetsHz.empty();
  const auto n = static_cast<int64_t>(size);
  const auto reach = static_cast<int64_t>(std::ceil((kProgrammeHz + kEdgeHz) / binHz));
  for (double offset : offsetsHz) {
    const auto middle = static_cast<int64_t>(std::llround(offset / binHz));
    for (int64_t b = middle - reach; b <= middle + reach; ++b) {
      const double away = std::abs(static_cast<double>(b) * binHz - offset);
      double keep = 1;
      if (away <= kProgrammeHz) {
        keep = 0;
      } else if (away < kProgrammeHz + kEdgeHz) {
        keep = 0.5 - 0.5 * std::cos(std::numbers::pi * (away - kProgrammeHz) / kEdgeHz);
      }
      float& g = gain_[static_cast<size_t>(((b % n) + n) % n)];
      g = std::min(g, static_cast<float>(keep) * scale);
    }
  }
}

void CarrierNotch::Restart() {
  started_ = false;
  filled_ = 0;
}

void CarrierNotch::Take(const IqBlock& block, const Sink& sink) {
  if (!started_) {
    started_ = true;
    blockFirst_ = block.firstSample;
  }
  for (size_t done = 0; done < block.samples.size();) {
    const size_t take = std::min(block.samples.size() - done, fft_.size() - filled_);
    std::copy_n(block.samples.begin() + static_cast<std::ptrdiff_t>(done), take,
                fft_.in() + filled_);
    filled_ += take;
    done += take;
    if (filled_ == fft_.size()) Block(sink);
  }
}

void CarrierNotch::Block(const Sink& sink) {
  const size_t size = fft_.size();
  const size_t keep = size - overlap_;
  const Iq* kept = fft_.in() + overlap_ / 2;
  if (any_) {
    fft_.Forward();
    for (size_t b = 0; b < size; ++b) fft_.spectrum()[b] *= gain_[b];
    fft_.Backward();
    kept = fft_.out() + overlap_ / 2;
  }
  sink(kept, keep, blockFirst_ + overlap_ / 2);
  std::copy(fft_.in() + keep, fft_.in() + size, fft_.in());
  filled_ = overlap_;
  blockFirst_ += keep;
}

}  // namespace zelvoran::sdr
