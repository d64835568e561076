// Where the band's steady carriers are (broadcasters, beacons): a slow average of the raw
// spectrum, taken from a short piece of each window, with a carrier wherever it stands well
// over the band's median. Dechirped, a carrier becomes a sweep of its own through every bin of
// the dechirped spectrum; knowing where it is, the sweep finder sets its path aside.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class CarrierMap {
 public:
  CarrierMap();
  ~CarrierMap();
  CarrierMap(const CarrierMap&) = delete;
  CarrierMap& operator=(const CarrierMap&) = delete;

  static constexpr size_t kPiece = 8192;  // samples taken from each window

  // A piece of `kPiece` samples of the band.
  void Take(const Iq* piece);
  // Forgets the band, as after a retune.
  void Restart();
  struct Carrier {
    double share;  // offset from the centre, as a share of the sample rate (-0.5..0.5)
    float ratio;   // power in its bin over the band's median bin
  };
  const std::vector<Carrier>& Carriers() const { return carriers_; }

 private:
  void Find();

  std::vector<Iq> in_, out_;
  fftwf_plan plan_;
  std::vector<float> average_;
  std::vector<float> sorted_;
  std::vector<Carrier> carriers_;
  int taken_ = 0;
};

}  // namespace zelvoran::sdr
