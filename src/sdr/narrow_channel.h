// A channel some 150 kHz wide taken out of the band, decimated: overlap-save through short
// FFTs, the channel's bins kept with a raised-cosine edge and turned back at the channel's rate.
// It costs a few nanoseconds a sample, where a decimating filter as steep would cost tens of
// multiplications. The channel's middle sits on a bin of the short FFT, as near the asked
// frequency as the bins allow; its samples stand on every factor-th sample of the band.
#pragma once

#include <fftw3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class NarrowChannel {
 public:
  // A channel of at least `leastRateHz` samples a second out of a band of `sampleRate`, flat to
  // `passHz` either side of its middle.
  NarrowChannel(double sampleRate, double leastRateHz, double passHz);
  ~NarrowChannel();
  NarrowChannel(const NarrowChannel&) = delete;
  NarrowChannel& operator=(const NarrowChannel&) = delete;

  // Follows `offsetHz` from the band's centre (nominal), from the next block on, forgetting the
  // samples taken.
  void Restart(double offsetHz);

  // Each channel sample of the block goes to `sink` with the band's sample it stands on.
  using Sink = std::function<void(Iq, uint64_t)>;
  void Take(const IqBlock& block, const Sink& sink);

  // One channel sample in this many of the band's: a power of two, the largest that leaves the
  // channel `leastRateHz` samples a second.
  static size_t FactorFor(double sampleRate, double leastRateHz);
  size_t factor() const { return factor_; }
  // The channel's middle from the band's centre, in bins of the band's sample rate: multiply by
  // the true sample rate over BinsPerRate() for hertz.
  int64_t MiddleBin() const { return middleBin_; }
  size_t BinsPerRate() const { return n_; }

 private:
  void Block(const Sink& sink);

  size_t factor_;
  size_t n_;                  // the short FFT
  size_t m_;                  // the channel's bins, n_ / factor_
  size_t overlap_;            // band samples shared by consecutive blocks
  std::vector<float> shape_;  // the channel's response over its m_ bins, in FFT order
  double offsetHz_ = 0;
  int64_t middleBin_ = 0;
  std::unique_ptr<Iq[], void (*)(void*)> in_;
  std::unique_ptr<Iq[], void (*)(void*)> spectrum_;
  std::unique_ptr<Iq[], void (*)(void*)> narrow_;
  std::unique_ptr<Iq[], void (*)(void*)> out_;
  fftwf_plan forward_;
  fftwf_plan backward_;
  size_t filled_ = 0;
  bool started_ = false;
  uint64_t blockFirst_ = 0;  // the band's sample at in_[0]
};

}  // namespace zelvoran::sdr
