// Where the band's steady carriers are (broadcasters, beacons): a slow average of the raw
// spectrum, taken from a short piece of each window, with a carrier wherever it stands well
// over the band's noise in hertz: the same carriers at any sample rate, however narrow the
// piece's bins. Dechirped, a carrier becomes a sweep of its own through every bin of the
// dechirped spectrum; knowing where it is, the sweep finder takes it out and watches its path.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class CarrierMap {
 public:
  explicit CarrierMap(double sampleRate);
  ~CarrierMap();
  CarrierMap(const CarrierMap&) = delete;
  CarrierMap& operator=(const CarrierMap&) = delete;

  static constexpr size_t kPiece = 8192;  // samples taken from each window

  // A piece of `kPiece` samples of the band.
  void Take(const Iq* piece);
  // Forgets the band, as after a retune.
  void Restart();
  struct Carrier {
    double share;        // offset from the centre, as a share of the sample rate (-0.5..0.5)
    double overNoiseHz;  // its power over the noise's in one hertz
  };
  const std::vector<Carrier>& Carriers() const { return carriers_; }

 private:
  void Find();

  double sampleRate_;
  std::vector<float> window_;
  std::vector<Iq> in_, out_;
  fftwf_plan plan_;
  std::vector<float> average_;
  std::vector<float> sorted_;
  std::vector<size_t> found_;
  std::vector<uint8_t> notched_;
  std::vector<Carrier> carriers_;
  int taken_ = 0;
};

}  // namespace zelvoran::sdr
