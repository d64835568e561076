#include "sdr/spectral_pair.h"

namespace zelvoran::sdr {

SpectralPair::Buffer SpectralPair::Allocate(size_t n) {
  return Buffer(static_cast<Iq*>(fftwf_malloc(sizeof(Iq) * n)), fftwf_free);
}

SpectralPair::SpectralPair(size_t n)
    : n_(n), in_(Allocate(n)), spectrum_(Allocate(n)), out_(Allocate(n)) {
  const int size = static_cast<int>(n);
  forward_ = fftwf_plan_dft_1d(size, reinterpret_cast<fftwf_complex*>(in_.get()),
                               reinterpret_cast<fftwf_complex*>(spectrum_.get()), FFTW_FORWARD,
                               FFTW_ESTIMATE);
  backward_ =
      fftwf_plan_dft_1d(size, reinterpret_cast<fftwf_complex*>(spectrum_.get()),
                        reinterpret_cast<fftwf_complex*>(out_.get()), FFTW_BACKWARD, FFTW_ESTIMATE);
}

SpectralPair::~SpectralPair() {
  fftwf_destroy_plan(forward_);
  fftwf_destroy_plan(backward_);
}

}  // namespace zelvoran::sdr
