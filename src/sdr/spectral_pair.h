// A block of samples through the FFT and back, for filters that weigh each bin: the samples
// are put in `in()`, Forward() gives `spectrum()`, and Backward() gives `out()` (n times the
// samples, as FFTW leaves them). Estimated plans: the same results on every run.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class SpectralPair {
 public:
  explicit SpectralPair(size_t n);
  ~SpectralPair();
  SpectralPair(const SpectralPair&) = delete;
  SpectralPair& operator=(const SpectralPair&) = delete;

  size_t size() const { return n_; }
  Iq* in() { return in_.get(); }
  Iq* spectrum() { return spectrum_.get(); }
  const Iq* out() const { return out_.get(); }
  void Forward() { fftwf_execute(forward_); }
  void Backward() { fftwf_execute(backward_); }

  // Copies `samples` into the input from `filled` on and calls `whole()` each time the input
  // is full; `whole` sets `filled` to what it keeps (the overlap).
  template <typename Whole>
  void Fill(const std::vector<Iq>& samples, size_t& filled, Whole&& whole) {
    for (size_t done = 0; done < samples.size();) {
      const size_t take = std::min(samples.size() - done, n_ - filled);
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(done), take, in_.get() + filled);
      filled += take;
      done += take;
      if (filled == n_) whole();
    }
  }

 private:
  using Buffer = std::unique_ptr<Iq[], void (*)(void*)>;
  static Buffer Allocate(size_t n);

  size_t n_;
  Buffer in_;
  Buffer spectrum_;
  Buffer out_;
  fftwf_plan forward_;
  fftwf_plan backward_;
};

}  // namespace zelvoran::sdr
