// Two passes over data that stays in the cache, each a loop the compiler vectorises: the
// limiting, then the power in independent sums (one running sum would wait on each add).
#include "dsp/audio_conditioner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

template <size_t kStride>
bool Limit(const float* in, size_t stride, size_t count, float gain, float* out) {
  const size_t step = kStride != 0 ? kStride : stride;
  int clipped = 0;
  for (size_t i = 0; i < count; ++i) {
    const float sample = in[i * step];
    const float x = gain * sample;
    const bool finite = sample - sample == 0.f;              // false for NaN and both infinities
    const float limited = std::min(std::max(x, -1.f), 1.f);  // x is a number where kept
    out[i] = finite ? limited : 0.f;
    clipped |= !(std::abs(x) < 1.f) ? 1 : 0;  // NaN too
  }
  return clipped != 0;
}

double SumOfSquares(const float* x, size_t count) {
  constexpr size_t kLanes = 8;
  std::array<double, kLanes> lanes{};
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (size_t k = 0; k < kLanes; ++k) {
      lanes[k] += static_cast<double>(x[i + k]) * static_cast<double>(x[i + k]);
    }
  }
  double sum = 0;
  for (const double lane : lanes) sum += lane;
  for (; i < count; ++i) sum += static_cast<double>(x[i]) * static_cast<double>(x[i]);
  return sum;
}

}  // namespace

ZELVORAN_WIDE_VECTORS
LevelSum Condition(const float* in, size_t stride, size_t count, float gain, float* out) {
  LevelSum sum;
  if (stride == 1) {
    sum.clipped = Limit<1>(in, stride, count, gain, out);
  } else if (stride == 2) {
    sum.clipped = Limit<2>(in, stride, count, gain, out);
  } else {
    sum.clipped = Limit<0>(in, stride, count, gain, out);
  }
  sum.power = SumOfSquares(out, count);
  return sum;
}

}  // namespace zelvoran::dsp
