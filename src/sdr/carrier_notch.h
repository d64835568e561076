// Takes the band's broadcast carriers out before the sweeps are sought: dechirped, a carrier is
// a fast sweep of its own through every bin, and a strong one stands over the weak sounders it
// crosses. Overlap-save through short FFTs, each carrier's bins and its programme's either side
// zeroed with soft edges; a sweep loses the few milliseconds it spends there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sdr/iq_block.h"
#include "sdr/spectral_pair.h"

namespace zelvoran::sdr {

class CarrierNotch {
 public:
  explicit CarrierNotch(double sampleRate);
  CarrierNotch(const CarrierNotch&) = delete;
  CarrierNotch& operator=(const CarrierNotch&) = delete;

  // The carriers to take out from the next block on, by their offsets from the centre.
  void Set(const std::vector<double>& offsetsHz);
  // Forgets the samples taken, as after a retune.
  void Restart();

  // The block's samples, the carriers out, go to `sink` a run at a time with the first one's
  // index, some way behind: a block that follows on from the last one taken.
  using Sink = std::function<void(const Iq*, size_t, uint64_t)>;
  void Take(const IqBlock& block, const Sink& sink);

 private:
  void Block(const Sink& sink);

  double sampleRate_;
  SpectralPair fft_;
  std::vector<float> gain_;
  bool any_ = false;
  size_t filled_ = 0;
  bool started_ = false;
  uint64_t blockFirst_ = 0;
};

}  // namespace zelvoran::sdr
