// The average follows the band over about twenty seconds: a sweep crosses a bin in a few
// milliseconds and leaves no mark on it, a carrier sits there. The piece is Hann windowed: at a
// narrow band's rate its bins are a few hertz, a strong carrier stands 70 dB over one, and a
// rectangular window's skirt would stand over the noise kilohertz away.
#include "sdr/carrier_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr double kLeastOverNoiseHz = 6000;  // 3 dB over the noise in 3 kHz
constexpr double kHannBins = 1.5;           // the window's noise bandwidth
constexpr double kTakenHz = 4e3;     // either side of a carrier: what the notch takes with it
constexpr double kMostTaken = 0.25;  // of the band: a crowded band keeps its strongest carriers
constexpr float kLearn = 0.01f;      // of each piece taken into the average
constexpr int kWarmUp = 8;           // pieces before the first carriers are named

size_t Wrap(size_t bin, int64_t by) {
  const auto n = static_cast<int64_t>(CarrierMap::kPiece);
  return static_cast<size_t>(((static_cast<int64_t>(bin) + by) % n + n) % n);
}

}  // namespace

CarrierMap::CarrierMap(double sampleRate)
    : sampleRate_(sampleRate),
      window_(kPiece),
      in_(kPiece),
      out_(kPiece),
      average_(kPiece, 0.f),
      sorted_(kPiece),
      notched_(kPiece) {
  for (size_t i = 0; i < kPiece; ++i) {
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / kPiece;
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(x));
  }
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
  for (size_t i = 0; i < kPiece; ++i) in_[i] = piece[i] * window_[i];
  fftwf_execute(plan_);
  const float share = taken_ < kWarmUp ? 1.f / static_cast<float>(taken_ + 1) : kLearn;
  for (size_t b = 0; b < kPiece; ++b) average_[b] += share * (std::norm(out_[b]) - average_[b]);
  if (++taken_ >= kWarmUp) Find();
}

void CarrierMap::Find() {
  std::copy(average_.begin(), average_.end(), sorted_.begin());
  auto mid = sorted_.begin() + static_cast<std::ptrdiff_t>(kPiece / 2);
  std::nth_element(sorted_.begin(), mid, sorted_.end());
  // The median bin is the noise's: Hann windowed, kHannBins bins of hertz each.
  const double noiseHz = *mid / (kHannBins * sampleRate_ / kPiece);
  const auto level = static_cast<float>(kLeastOverNoiseHz * noiseHz);
  found_.clear();
  for (size_t b = 0; b < kPiece; ++b) {
    if (average_[b] <= level) continue;
    const float left = average_[(b + kPiece - 1) % kPiece];
    const float right = average_[(b + 1) % kPiece];
    if (left > average_[b] || right >= average_[b]) continue;  // one per carrier: its peak
    found_.push_back(b);
  }
  std::sort(found_.begin(), found_.end(),
            [this](size_t a, size_t b) { return average_[a] > average_[b]; });
  // The strongest first, each with what the notch takes about it (a programme's tones beside
  // their carrier take nothing more), until a share of the band would be gone.
  std::fill(notched_.begin(), notched_.end(), 0);
  const auto reach = static_cast<int64_t>(std::ceil(kTakenHz * kPiece / sampleRate_));
  const auto most = static_cast<size_t>(kMostTaken * kPiece);
  size_t notched = 0;
  carriers_.clear();
  for (const size_t b : found_) {
    size_t more = 0;
    for (int64_t i = -reach; i <= reach; ++i) more += !notched_[Wrap(b, i)];
    if (notched + more > most) break;
    for (int64_t i = -reach; i <= reach; ++i) notched_[Wrap(b, i)] = 1;
    notched += more;
    const double bin = b < kPiece / 2 ? static_cast<double>(b) : static_cast<double>(b) - kPiece;
    carriers_.push_back({bin / static_cast<double>(kPiece), average_[b] / noiseHz});
  }
}

}  // namespace zelvoran::sdr
