// One pass over the run, eight samples at a time in the compiler's vectors: each is limited,
// stored, and its power added to a sum of its own lane (one running sum would wait on each
// add, and the limiting is done while the adds wait). The lanes are summed in order at the
// end, then the tail's samples one by one.
#include "dsp/audio_conditioner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

constexpr size_t kLanes = 8;
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using Masks = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
using Doubles = double __attribute__((vector_size(kLanes / 2 * sizeof(double))));
using WideDoubles = double __attribute__((vector_size(kLanes * sizeof(double))));

// The sample gained and limited to full scale, silence when it is not a number; `clipped` is
// set when it reached full scale or was not a number.
[[gnu::always_inline]] inline float Limited(float sample, float gain, int& clipped) {
  const float x = gain * sample;
  const bool finite = sample - sample == 0.f;              // false for NaN and both infinities
  const float limited = std::min(std::max(x, -1.f), 1.f);  // x is a number where kept
  clipped |= !(std::abs(x) < 1.f) ? 1 : 0;                 // NaN too
  return finite ? limited : 0.f;
}

// Vectors pass by reference only: a vector returned by value would take another calling
// convention in each build.
template <size_t kStride>
[[gnu::always_inline]] inline void Load(const float* in, size_t stride, Floats& v) {
  if constexpr (kStride == 1) {
    std::memcpy(&v, in, sizeof v);
  } else if constexpr (kStride == 2) {
    Floats a, b;
    std::memcpy(&a, in, sizeof a);
    std::memcpy(&b, in + kLanes, sizeof b);
    v = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
  } else {
    for (size_t k = 0; k < kLanes; ++k) v[k] = in[k * stride];
  }
}

// Adds the squares of `y`, as doubles, to `low` (lanes 0-3) and `high` (4-7).
[[gnu::always_inline]] inline void AddSquares(const Floats& y, Doubles& low, Doubles& high) {
  const WideDoubles d = __builtin_convertvector(y, WideDoubles);
  const WideDoubles squares = d * d;
  Doubles half;
  std::memcpy(&half, &squares, sizeof half);
  low += half;
  std::memcpy(&half, reinterpret_cast<const double*>(&squares) + kLanes / 2, sizeof half);
  high += half;
}

// The run's samples gained, the limits taken only when `limit` (and then always the same as
// Limited, lane by lane); `clipped` says whether one reached full scale or was not a number.
template <size_t kStride>
[[gnu::always_inline]] inline LevelSum Run(const float* in, size_t step, size_t count, float gain,
                                           float* out, bool limit) {
  const Floats one = Floats{} + 1.f;
  const Floats minusOne = Floats{} - 1.f;
  const Floats zero{};
  const Masks magnitude = Masks{} + 0x7fffffff;
  Doubles low{}, high{};  // lanes 0-3 and 4-7
  Masks clips{};
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Floats sample;
    Load<kStride>(in + i * step, step, sample);
    Floats y = gain * sample;
    Masks bits;
    std::memcpy(&bits, &y, sizeof bits);
    bits &= magnitude;
    Floats size;
    std::memcpy(&size, &bits, sizeof size);
    clips |= ~(size < one);  // NaN too
    if (limit) {
      const Masks finite = sample - sample == zero;
      const Floats floored = y < minusOne ? minusOne : y;
      const Floats limited = one < floored ? one : floored;
      y = finite ? limited : zero;
    }
    std::memcpy(out + i, &y, sizeof y);
    AddSquares(y, low, high);
  }
  LevelSum sum;
  int clipped = 0;
  for (size_t k = 0; k < kLanes / 2; ++k) sum.power += low[k];
  for (size_t k = 0; k < kLanes / 2; ++k) sum.power += high[k];
  for (size_t k = 0; k < kLanes; ++k) clipped |= clips[k];
  for (; i < count; ++i) {
    const float y = Limited(in[i * step], gain, clipped);
    out[i] = y;
    sum.power += static_cast<double>(y) * static_cast<double>(y);
  }
  sum.clipped = clipped != 0;
  return sum;
}

// Inlined into each build of Condition, so that it is vectorised for that build's target.
// Mostly every sample is under full scale, so a number, and stands as gained: the run is
// limited only when one was not, and then from its start.
template <size_t kStride>
[[gnu::always_inline]] inline LevelSum ConditionRun(const float* in, size_t stride, size_t count,
                                                    float gain, float* out) {
  const size_t step = kStride != 0 ? kStride : stride;
  const LevelSum gained = Run<kStride>(in, step, count, gain, out, false);
  return gained.clipped ? Run<kStride>(in, step, count, gain, out, true) : gained;
}

}  // namespace

ZELVORAN_WIDE_VECTORS
LevelSum Condition(const float* in, size_t stride, size_t count, float gain, float* out) {
  if (stride == 1) return ConditionRun<1>(in, stride, count, gain, out);
  if (stride == 2) return ConditionRun<2>(in, stride, count, gain, out);
  return ConditionRun<0>(in, stride, count, gain, out);
}

}  // namespace zelvoran::dsp
