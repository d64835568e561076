// One sweep's oblique ionogram: power over the noise, in dB, against the frequency the sweep was
// passing and the echo's group delay after the sweep's 0 Hz moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran::sdr {

struct Ionogram {
  std::vector<double> frequencyHz;  // bin centres, RF, rising
  std::vector<double> delayS;       // bin centres, from 0
  // frequencyHz.size() x delayS.size(): each frequency's delays side by side. Each frequency's
  // median is 0 dB, the noise it was measured over.
  std::vector<float> powerDb;
  uint64_t firstSample = 0;  // the first sample the ionogram rests on

  bool empty() const { return frequencyHz.empty(); }
  float At(size_t frequency, size_t delay) const {
    return powerDb[frequency * delayS.size() + delay];
  }
};

}  // namespace zelvoran::sdr
