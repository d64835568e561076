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

Iq* FftBuffer(size_t n) {
  return static_cast<Iq*>(fftwf_malloc(sizeof(Iq) * n));
}

}  // namespace

CarrierWhitener::CarrierWhitener()
    : in_(FftBuffer(kFft), fftwf_free),
      spectrum_(FftBuffer(kFft), fftwf_free),
      out_(FftBuffer(kFft), fftwf_free),
      average_(kFft, 0.f),
      sorted_(kFft),
      gain_(kFft, 1.f / static_cast<float>(kFft)) {
  const int n = static_cast<int>(kFft);
  forward_ = fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in_.get()),
                               reinterpret_cast<fftwf_complex*>(spectrum_.get()), FFTW_FORWARD,
                               FFTW_ESTIMATE);
  backward_ =
      fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(spectrum_.get()),
                        reinterpret_cast<fftwf_complex*>(out_.get()), FFTW_BACKWARD, FFTW_ESTIMATE);
}

CarrierWhitener::~CarrierWhitener() {
  fftwf_destroy_plan(forward_);
  fftwf_destroy_plan(backward_);
}

void CarrierWhitener::Take(const IqBlock& block, const Sink& sink, const Wanted& wanted) {
  if (!started_) {
    started_ = true;
    blockFirst_ = block.firstSample;
  }
  for (size_t done = 0; done < block.samples.size();) {
    const size_t take = std::min(block.samples.size() - done, kFft - filled_);
    std::copy_n(block.samples.begin() + static_cast<std::ptrdiff_t>(done), take,
                in_.get() + filled_);
    filled_ += take;
    done += take;
    if (filled_ == kFft) Block(sink, wanted);
  }
}

void CarrierWhitener::Block(const Sink& sink, const Wanted& wanted) {
  const uint64_t first = blockFirst_ + kOverlap / 2;
  const size_t count = kFft - kOverlap;
  if (wanted && !wanted(first, first + count)) {
    sink(nullptr, 0, first + count);
    std::copy(in_.get() + count, in_.get() + kFft, in_.get());
    filled_ = kOverlap;
    blockFirst_ += count;
    return;
  }
  fftwf_execute(forward_);
  const float share = blocks_ < kWarmUp ? 1.f / static_cast<float>(blocks_ + 1) : kLearn;
  for (size_t b = 0; b < kFft; ++b) average_[b] += share * (std::norm(spectrum_[b]) - average_[b]);
  if (++blocks_ >= kWarmUp && blocks_ % kHoldEvery == kWarmUp % kHoldEvery) Hold();
  for (size_t b = 0; b < kFft; ++b) spectrum_[b] *= gain_[b];
  fftwf_execute(backward_);
  sink(out_.get() + kOverlap / 2, count, first);
  std::copy(in_.get() + count, in_.get() + kFft, in_.get());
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
