// Takes the band's steady carriers down to its noise before the PPS clicks are sought: in a
// narrow band full of broadcasters the carriers together can stand near a click's peak, and a
// click is found by standing far over everything else. Overlap-save through short FFTs: each
// bin is held at most a little over the band's typical bin, as the bins have stood on average
// over the last blocks. A click is flat across the bins and passes; a carrier is a few bins.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sdr/iq_block.h"
#include "sdr/spectral_pair.h"

namespace zelvoran::sdr {

class CarrierWhitener {
 public:
  CarrierWhitener();
  CarrierWhitener(const CarrierWhitener&) = delete;
  CarrierWhitener& operator=(const CarrierWhitener&) = delete;

  // The block's samples, whitened, go to `sink` a run at a time with the first one's index, some
  // way behind: a block that follows on from the last one taken.
  // A stretch of samples `wanted` says no to, from its first to its end, is let go unseen: the
  // sink is handed no samples and the stretch's end.
  using Sink = std::function<void(const Iq*, size_t, uint64_t)>;
  using Wanted = std::function<bool(uint64_t, uint64_t)>;
  void Take(const IqBlock& block, const Sink& sink, const Wanted& wanted = {});

 private:
  void Block(const Sink& sink, const Wanted& wanted);
  void Hold();

  SpectralPair fft_;
  std::vector<float> average_;
  std::vector<float> sorted_;
  std::vector<float> gain_;  // of each bin
  int blocks_ = 0;
  size_t filled_ = 0;
  bool started_ = false;
  uint64_t blockFirst_ = 0;  // the index of the transform's first sample
};

}  // namespace zelvoran::sdr
