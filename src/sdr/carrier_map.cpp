// The average follows the band over about twenty seconds: a sweep crosses a bin in a few
// milliseconds and leaves no mark on it, a carrier sits there.
#include "sdr/carrier_map.h"

#include <algorithm>

namespace zelvoran::sdr {
namespace {

constexpr float kCarrierRatio = 20;  // over the median bin: 13 dB
constexpr float kLearn = 0.01f;      // of each piece taken into the average
constexpr int kWarmUp = 8;           // pieces before the first carriers are named

}  // namespace

CarrierMap::CarrierMap() : in_(kPiece), out_(kPiece), average_(kPiece, 0.f), sorted_(kPiece) {
  plan_ =
      fftwf_plan_dft_1d(static_cast<int>(kPiece), reinterpret_cast<fftwf_complex*>(in_.data()),
                        reinterpret_cast<fftwf_complex*>(out_.data()), FFTW_FORWARD, FFTW_ESTIMATE);
}

CarrierMap::~CarrierMap() {
  fftwf_destroy_plan(plan_);
}

void CarrierMap::Restart() {
  std::fill(average_.begin(), average_.end(), 0.f);
  carriers_.clear();
  taken_ = 0;
}

void CarrierMap::Take(const Iq* piece) {
  std::copy_n(piece, kPiece, in_.begin());
  fftwf_execute(plan_);
  const float share = taken_ < kWarmUp ? 1.f / static_cast<float>(taken_ + 1) : kLearn;
  for (size_t b = 0; b < kPiece; ++b) average_[b] += share * (std::norm(out_[b]) - average_[b]);
  if (++taken_ >= kWarmUp) Find();
}

void CarrierMap::Find() {
  std::copy(average_.begin(), average_.end(), sorted_.begin());
  auto mid = sorted_.begin() + static_cast<std::ptrdiff_t>(kPiece / 2);
  std::nth_element(sorted_.begin(), mid, sorted_.end());
  const float level = kCarrierRatio * *mid;
  carriers_.clear();
  for (size_t b = 0; b < kPiece; ++b) {
    if (average_[b] <= level) continue;
    const float left = average_[(b + kPiece - 1) % kPiece];
    const float right = average_[(b + 1) % kPiece];
    if (left > average_[b] || right >= average_[b]) continue;  // one per carrier: its peak
    const double bin = b < kPiece / 2 ? static_cast<double>(b) : static_cast<double>(b) - kPiece;
    carriers_.push_back({bin / static_cast<double>(kPiece), average_[b] / *mid});
  }
}

}  // namespace zelvoran::sdr
