// Blocks of 8192 band samples overlap by an eighth; of each block's channel samples only the
// middle ones are kept, where the channel's response (some tens of microseconds long) has not
// wrapped round the block. The block's bins are taken from its own first sample, so each block is
// turned by the phase the channel's middle has reached there to follow on from the one before.
#include "sdr/narrow_channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr size_t kFft = 8192;
constexpr size_t kLargestFactor = kFft / 64;

Iq* FftBuffer(size_t n) {
  return static_cast<Iq*>(fftwf_malloc(sizeof(Iq) * n));
}

int64_t Signed(size_t bin, size_t n) {
  return bin >= n / 2 ? static_cast<int64_t>(bin) - static_cast<int64_t>(n)
                      : static_cast<int64_t>(bin);
}

}  // namespace

size_t NarrowChannel::FactorFor(double sampleRate, double leastRateHz) {
  size_t f = 1;
  while (sampleRate / static_cast<double>(2 * f) >= leastRateHz && 2 * f <= kLargestFactor) f *= 2;
  return f;
}

NarrowChannel::NarrowChannel(double sampleRate, double leastRateHz, double passHz)
    : factor_(FactorFor(sampleRate, leastRateHz)),
      n_(kFft),
      m_(n_ / factor_),
      overlap_(n_ / 8),
      shape_(m_),
      in_(FftBuffer(n_), fftwf_free),
      spectrum_(FftBuffer(n_), fftwf_free),
      narrow_(FftBuffer(m_), fftwf_free),
      out_(FftBuffer(m_), fftwf_free) {
  forward_ = fftwf_plan_dft_1d(static_cast<int>(n_), reinterpret_cast<fftwf_complex*>(in_.get()),
                               reinterpret_cast<fftwf_complex*>(spectrum_.get()), FFTW_FORWARD,
                               FFTW_ESTIMATE);
  backward_ =
      fftwf_plan_dft_1d(static_cast<int>(m_), reinterpret_cast<fftwf_complex*>(narrow_.get()),
                        reinterpret_cast<fftwf_complex*>(out_.get()), FFTW_BACKWARD, FFTW_ESTIMATE);
  const double binHz = sampleRate / static_cast<double>(n_);
  const double edge = sampleRate / static_cast<double>(factor_) / 2;
  const double pass = std::min(passHz, edge);
  for (size_t j = 0; j < m_; ++j) {
    const double hz = std::abs(static_cast<double>(Signed(j, m_))) * binHz;
    double gain = 0;
    if (hz <= pass) {
      gain = 1;
    } else if (hz < edge) {
      gain = 0.5 + 0.5 * std::cos(std::numbers::pi * (hz - pass) / (edge - pass));
    }
    shape_[j] = static_cast<float>(gain / static_cast<double>(n_));
  }
}

NarrowChannel::~NarrowChannel() {
  fftwf_destroy_plan(forward_);
  fftwf_destroy_plan(backward_);
}

void NarrowChannel::Restart(double offsetHz) {
  offsetHz_ = offsetHz;
  started_ = false;
  filled_ = 0;
  blockFirst_ = 0;
}

void NarrowChannel::Take(const IqBlock& block, const Sink& sink) {
  if (!started_) {
    started_ = true;
    blockFirst_ = block.firstSample;
    middleBin_ =
        static_cast<int64_t>(std::llround(offsetHz_ / block.sampleRate * static_cast<double>(n_)));
  }
  for (size_t done = 0; done < block.samples.size();) {
    const size_t take = std::min(block.samples.size() - done, n_ - filled_);
    std::copy_n(block.samples.begin() + static_cast<std::ptrdiff_t>(done), take,
                in_.get() + filled_);
    filled_ += take;
    done += take;
    if (filled_ == n_) Block(sink);
  }
}

void NarrowChannel::Block(const Sink& sink) {
  fftwf_execute(forward_);
  const auto n = static_cast<int64_t>(n_);
  for (size_t j = 0; j < m_; ++j) {
    const int64_t bin = ((middleBin_ + Signed(j, m_)) % n + n) % n;
    narrow_[j] = spectrum_[static_cast<size_t>(bin)] * shape_[j];
  }
  fftwf_execute(backward_);
  // exp(-2 pi i middle first / n), the product taken modulo n exactly.
  const int64_t turns = ((middleBin_ % n + n) % n) * static_cast<int64_t>(blockFirst_ % n_) % n;
  const double angle = -2 * std::numbers::pi * static_cast<double>(turns) / static_cast<double>(n);
  const Iq turn(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  for (size_t j = overlap_ / 2 / factor_; j < (n_ - overlap_ / 2) / factor_; ++j) {
    sink(out_[j] * turn, blockFirst_ + j * factor_);
  }
  std::copy(in_.get() + (n_ - overlap_), in_.get() + n_, in_.get());
  filled_ = overlap_;
  blockFirst_ += n_ - overlap_;
}

}  // namespace zelvoran::sdr
