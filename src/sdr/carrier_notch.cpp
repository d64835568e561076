// Blocks of 8192 samples overlapping by an eighth, of which the middle is kept: the notches'
// soft edges keep their response within the overlap when they span a dozen bins or more, so at a
// wide band's rate (bins of hundreds of hertz) an edge is wider than its kilohertz (at 2.4 Msps
// 3.4 bins of edge left a strong carrier 50 dB down, its dechirped path over the noise). With no
// carrier known the samples pass as they are, without a transform.
#include "sdr/carrier_notch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr size_t kFft = 8192;
constexpr size_t kOverlap = kFft / 8;
constexpr size_t kKept = kFft - kOverlap;
constexpr double kProgrammeHz = 3e3;  // either side of a carrier, zeroed
constexpr double kEdgeHz = 1e3;       // beyond that, the notch's soft edge
constexpr double kEdgeBins = 12;      // at the least

}  // namespace

CarrierNotch::CarrierNotch(double sampleRate) : sampleRate_(sampleRate), fft_(kFft), gain_(kFft) {}

void CarrierNotch::Set(const std::vector<double>& offsetsHz) {
  const double binHz = sampleRate_ / static_cast<double>(kFft);
  const float scale = 1.f / static_cast<float>(kFft);
  std::fill(gain_.begin(), gain_.end(), scale);
  any_ = !offsetsHz.empty();
  const auto n = static_cast<int64_t>(kFft);
  const double edgeHz = std::max(kEdgeHz, kEdgeBins * binHz);
  const auto reach = static_cast<int64_t>(std::ceil((kProgrammeHz + edgeHz) / binHz));
  for (double offset : offsetsHz) {
    const auto middle = static_cast<int64_t>(std::llround(offset / binHz));
    for (int64_t b = middle - reach; b <= middle + reach; ++b) {
      const double away = std::abs(static_cast<double>(b) * binHz - offset);
      double keep = 1;
      if (away <= kProgrammeHz) {
        keep = 0;
      } else if (away < kProgrammeHz + edgeHz) {
        keep = 0.5 - 0.5 * std::cos(std::numbers::pi * (away - kProgrammeHz) / edgeHz);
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
  fft_.Fill(block.samples, filled_, [&] { Block(sink); });
}

void CarrierNotch::Block(const Sink& sink) {
  const Iq* kept = fft_.in() + kOverlap / 2;
  if (any_) {
    fft_.Forward();
    for (size_t b = 0; b < kFft; ++b) fft_.spectrum()[b] *= gain_[b];
    fft_.Backward();
    kept = fft_.out() + kOverlap / 2;
  }
  sink(kept, kKept, blockFirst_ + kOverlap / 2);
  std::copy(fft_.in() + kKept, fft_.in() + kFft, fft_.in());
  filled_ = kOverlap;
  blockFirst_ += kKept;
}

}  // namespace zelvoran::sdr
