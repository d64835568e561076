#include "dsp/sweep_shape.h"

#include <algorithm>
#include <numeric>

namespace zelvoran::dsp {

double CompressedShare(const float* power, size_t count, double floor, float* scratch) {
  const size_t lobes = std::min(kLobeSamples, count);
  std::copy(power, power + count, scratch);
  std::nth_element(scratch, scratch + lobes, scratch + count, std::greater<float>());
  const double all =
      std::accumulate(scratch, scratch + count, 0.0) - floor * static_cast<double>(count);
  const double strongest =
      std::accumulate(scratch, scratch + lobes, 0.0) - floor * static_cast<double>(lobes);
  return all > 0 ? strongest / all : 0;
}

}  // namespace zelvoran::dsp
