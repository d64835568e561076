// Plans, the chirp's spectrum and the weights are made once; a transform allocates nothing.
#include "dsp/chirp_correlator.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

constexpr double kSweepHzPerSecond = 100'000;
constexpr double kLowHz = 300;
constexpr double kHighHz = 3000;
constexpr double kTaper = 0.1;  // fraction of the chirp tapered at each end: lower sidelobes

// The smallest multiple of `step` at least `least` by a power of two: FFTW's estimated plans
// are at their fastest on a power of two times the step's own small factors (6144 frames at
// 48 kHz take half the time of 5832 = 2^3 3^6), and an estimated plan is the same on every run.
size_t TransformSize(size_t step, size_t least) {
  size_t k = 1;
  while (k * step < least) k *= 2;
  return k * step;
}

// out = a b, bin by bin, as the complex product is taken for numbers, in a loop the compiler
// vectorises (the complex operator's check for a product that is no number stops it).
ZELVORAN_WIDE_VECTORS
void Multiply(const std::complex<float>* a, const std::complex<float>* b, size_t count,
              std::complex<float>* out) {
  const auto* x = reinterpret_cast<const float*>(a);
  const auto* y = reinterpret_cast<const float*>(b);
  auto* z = reinterpret_cast<float*>(out);
  for (size_t k = 0; k < 2 * count; k += 2) {
    z[k] = x[k] * y[k] - x[k + 1] * y[k + 1];
    z[k + 1] = x[k] * y[k + 1] + x[k + 1] * y[k];
  }
}

}  // namespace

ChirpCorrelator::ChirpCorrelator(int inputRate) : rate_(inputRate) {
  const auto rate = static_cast<size_t>(inputRate);
  const size_t step = rate / std::gcd(rate, size_t{kOutputRate});  // frames per whole output
  const auto chirpFrames = static_cast<size_t>(std::ceil(kHighHz / kSweepHzPerSecond * rate)) + 1;
  // At a rate with few factors in common with 8000 (8001, 44101 Hz) one whole output takes
  // thousands of frames: the transform then holds at least two of them, so that each hop
  // moves on.
  fftSize_ = TransformSize(step, std::max<size_t>({4 * chirpFrames, 4096, chirpFrames + step}));
  outSize_ = fftSize_ * kOutputRate / rate;
  hopFrames_ = (fftSize_ - chirpFrames) / step * step;
  hopOutputs_ = hopFrames_ * kOutputRate / rate;
  input_ = fftwf_alloc_real(fftSize_);
  spectrum_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(fftSize_ / 2 + 1));
  product_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(outSize_));
  output_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(outSize_));
  forward_ = fftwf_plan_dft_r2c_1d(static_cast<int>(fftSize_), input_,
                                   reinterpret_cast<fftwf_complex*>(spectrum_), FFTW_ESTIMATE);
  inverse_ =
      fftwf_plan_dft_1d(static_cast<int>(outSize_), reinterpret_cast<fftwf_complex*>(product_),
                        reinterpret_cast<fftwf_complex*>(output_), FFTW_BACKWARD, FFTW_ESTIMATE);
  std::fill(product_, product_ + outSize_, std::complex<float>{});
  MakeTemplate();
  MakeWeights();
}

ChirpCorrelator::~ChirpCorrelator() {
  fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
  fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
  fftwf_free(input_);
  fftwf_free(spectrum_);
  fftwf_free(product_);
  fftwf_free(output_);
}

// The analytic sweep, frame 0 at 0 Hz, kept over the passband with tapered ends.
void ChirpCorrelator::MakeTemplate() {
  std::vector<std::complex<double>> chirp(fftSize_);
  const double t0 = kLowHz / kSweepHzPerSecond;
  const double t1 = kHighHz / kSweepHzPerSecond;
  const double taper = (t1 - t0) * kTaper;
  for (size_t n = 0; n < fftSize_; ++n) {
    const double t = static_cast<double>(n) / rate_;
    if (t < t0 || t > t1) continue;
    double w = 1;
    if (t < t0 + taper) w = 0.5 - 0.5 * std::cos(M_PI * (t - t0) / taper);
    if (t > t1 - taper) w = 0.5 - 0.5 * std::cos(M_PI * (t1 - t) / taper);
    chirp[n] = std::polar(w, M_PI * kSweepHzPerSecond * t * t);
  }
  std::vector<std::complex<double>> spectrum(fftSize_);
  fftw_plan plan = fftw_plan_dft_1d(
      static_cast<int>(fftSize_), reinterpret_cast<fftw_complex*>(chirp.data()),
      reinterpret_cast<fftw_complex*>(spectrum.data()), FFTW_FORWARD, FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  // Normalised so that the noise floor's level does not depend on the rate.
  double energy = 0;
  for (const auto& c : chirp) energy += std::norm(c);
  const double scale = 1.0 / (static_cast<double>(fftSize_) * std::sqrt(energy));
  const double binHz = static_cast<double>(rate_) / static_cast<double>(fftSize_);
  firstBin_ = static_cast<size_t>(std::floor(0.5 * kLowHz / binHz));
  endBin_ = std::min(fftSize_ / 2 + 1, static_cast<size_t>(std::ceil(1.3 * kHighHz / binHz)));
  endBin_ = std::min(endBin_, outSize_);
  chirpSpectrum_.assign(endBin_, {});
  for (size_t k = firstBin_; k < endBin_; ++k) {
    chirpSpectrum_[k] = std::complex<float>(std::conj(spectrum[k]) * scale);
  }
  weights_ = chirpSpectrum_;
}

void ChirpCorrelator::SetCompensation(const std::array<double, 16>& taps) {
  taps_ = taps;
  MakeWeights();
}

void ChirpCorrelator::MakeWeights() {
  const double binHz = static_cast<double>(rate_) / static_cast<double>(fftSize_);
  for (size_t k = firstBin_; k < endBin_; ++k) {
    std::complex<double> response;
    for (size_t i = 0; i < taps_.size(); ++i) {
      response +=
          std::polar(taps_[i], -2 * M_PI * binHz * static_cast<double>(k * i) / kOutputRate);
    }
    weights_[k] = chirpSpectrum_[k] * std::complex<float>(response);
  }
  MakeLobe();
}

// The output spectrum for a sounder's sweep, which is level across the band and runs past both
// of its ends: the spectrum of an endless sweep through the weights, so that the template's
// taper and the ripples of its spectrum count as the filter meets them.
void ChirpCorrelator::MakeLobe() {
  const double binHz = static_cast<double>(rate_) / static_cast<double>(fftSize_);
  std::vector<std::complex<double>> response(endBin_);
  for (size_t k = firstBin_; k < endBin_; ++k) {
    const double hz = binHz * static_cast<double>(k);
    response[k] =
        std::complex<double>(weights_[k]) * std::polar(1.0, -M_PI * hz * hz / kSweepHzPerSecond);
  }
  lobe_.Make(response.data(), firstBin_, endBin_, binHz);
}

void ChirpCorrelator::Push(const float* frames, size_t count) {
  std::copy(frames, frames + count, input_ + filled_);
  filled_ += count;
}

const std::complex<float>* ChirpCorrelator::Correlate() {
  if (filled_ < fftSize_) return nullptr;
  fftwf_execute(static_cast<fftwf_plan>(forward_));
  Multiply(spectrum_ + firstBin_, weights_.data() + firstBin_, endBin_ - firstBin_,
           product_ + firstBin_);
  fftwf_execute(static_cast<fftwf_plan>(inverse_));
  std::copy(input_ + hopFrames_, input_ + fftSize_, input_);
  filled_ = fftSize_ - hopFrames_;
  return output_;
}

}  // namespace zelvoran::dsp
