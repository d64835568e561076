// Blocks of 4096 samples overlapping by an eighth, of which the middle is kept. The average
// learns a carrier within some tens of blocks (milliseconds); a click adds the same to every bin
// of its block and changes no bin's share.
#include "sdr/carrier_whitener.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::sdr {
namespace {

constexpr size_t kFft = 4096;
constexpr size_t kOverlap = kFft / 8;
constexpr float kLearn = 0.05f;  // of each block taken into the average
constexpr int kWarmUp = 8;       // blocks before any bin is held down
constexpr float kHeldAt = 4;     // times the median bin: 6 dB
constexpr int kHoldEvery = 16;   // blocks between new gains

}  // namespace

CarrierWhitener::CarrierWhitener()
    : fft_(kFft), average_(kFft, 0.f), sorted_(kFft), gain_(kFft, 1.f / static_cast<float>(kFft)) {}

void CarrierWhitener::Take(const IqBlock& block, const Sink& sink, const Wanted& wanted) {
  if (!started_) {
    started_ = true;
    blockFirst_ = block.firstSample;
  }
  fft_.Fill(block.samples, filled_, [&] { Block(sink, wanted); });
}

void CarrierWhitener::Block(const Sink& sink, const Wanted& wanted) {
  const uint64_t first = blockFirst_ + kOverlap / 2;
  const size_t count = kFft - kOverlap;
  if (wanted && !wanted(first, first + count)) {
    sink(nullptr, 0, first + count);
    std::copy(fft_.in() + count, fft_.in() + kFft, fft_.in());
    filled_ = kOverlap;
    blockFirst_ += count;
    return;
  }
  fft_.Forward();
  const float share = blocks_ < kWarmUp ? 1.f / static_cast<float>(blocks_ + 1) : kLearn;
  for (size_t b = 0; b < kFft; ++b)
    average_[b] += share * (std::norm(fft_.spectrum()[b]) - average_[b]);
  if (++blocks_ >= kWarmUp && blocks_ % kHoldEvery == kWarmUp % kHoldEvery) Hold();
  for (size_t b = 0; b < kFft; ++b) fft_.spectrum()[b] *= gain_[b];
  fft_.Backward();
  sink(fft_.out() + kOverlap / 2, count, first);
  std::copy(fft_.in() + count, fft_.in() + kFft, fft_.in());
  filled_ = kOverlap;
  blockFirst_ += count;
}

// The carriers change slowly: their gains are set anew every few blocks.
void CarrierWhitener::Hold() {
  std::copy(average_.begin(), average_.end(), sorted_.begin());
  auto mid = sorted_.begin() + static_cast<std::ptrdiff_t>(kFft / 2);
  std::nth_element(sorted_.begin(), mid, sorted_.end());
  const float held = kHeldAt * *mid;
  const float scale = 1.f / static_cast<float>(kFft);
  for (size_t b = 0; b < kFft; ++b) {
    gain_[b] = average_[b] > held ? scale * std::sqrt(held / average_[b]) : scale;
  }
}

}  // namespace zelvoran::sdr
