// The whole parts go through one loop that loads each sample once, keeps it and adds it. That
// loop does not look for samples that are not numbers: the sums show them (a sum of floats is
// finite exactly when they all are; a part cannot reach a double's range), and where one shows,
// the stretch is kept again with them as 0 and summed from the ring.
#include "dsp/pps_parts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));

// A sample that is not a number counts as 0: no number, no pulse either.
template <size_t kStride>
[[gnu::always_inline]] inline void CleanRun(const float* in, size_t stride, size_t count,
                                            float* out) {
  const size_t step = kStride != 0 ? kStride : stride;
  for (size_t k = 0; k < count; ++k) {
    const float x = in[k * step];
    out[k] = x - x == 0.f ? x : 0.f;
  }
}

[[gnu::always_inline]] inline void Clean(const float* in, size_t stride, size_t count, float* out) {
  if (stride == 1) {
    CleanRun<1>(in, stride, count, out);
  } else if (stride == 2) {
    CleanRun<2>(in, stride, count, out);
  } else {
    CleanRun<0>(in, stride, count, out);
  }
}

// In independent sums, so that the adds need not wait on each other.
[[gnu::always_inline]] inline double Sum(const float* x, size_t count) {
  constexpr size_t kLanes = 4;
  std::array<double, kLanes> lanes{};
  size_t k = 0;
  for (; k + kLanes <= count; k += kLanes) {
    for (size_t j = 0; j < kLanes; ++j) lanes[j] += static_cast<double>(x[k + j]);
  }
  double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  for (; k < count; ++k) sum += static_cast<double>(x[k]);
  return sum;
}

// Four frames' samples from `in`. Two channels' frames are read as floats 0-3 and 3-6, so that
// nothing past the last frame's own sample is read.
template <size_t kStride>
[[gnu::always_inline]] inline Floats4 Load4(const float* in, size_t stride) {
  if constexpr (kStride == 1) {
    Floats4 v;
    std::memcpy(&v, in, sizeof v);
    return v;
  } else if constexpr (kStride == 2) {
    Floats4 a, b;
    std::memcpy(&a, in, sizeof a);
    std::memcpy(&b, in + 3, sizeof b);
    return __builtin_shufflevector(a, b, 0, 2, 5, 7);
  } else {
    return Floats4{in[0], in[stride], in[2 * stride], in[3 * stride]};
  }
}

// Four frames kept and added to a part's lanes.
template <size_t kStride>
[[gnu::always_inline]] inline void Keep4(const float* in, size_t stride, float* kept,
                                         Doubles4& lanes) {
  const Floats4 v = Load4<kStride>(in, stride);
  std::memcpy(kept, &v, sizeof v);
  lanes += __builtin_convertvector(v, Doubles4);
}

// The sums of four parts of kPart frames, as one vector: their lanes are brought together by
// shuffles in the order a part's own sum takes.
template <size_t kPart, size_t kStride>
[[gnu::always_inline]] inline void KeepFourParts(const float* in, size_t stride, float* kept,
                                                 Doubles4& total) {
  constexpr size_t kLanes = kPart / 4 * 4;
  Doubles4 a{}, b{}, c{}, d{};
  for (size_t k = 0; k < kLanes; k += 4) {
    Keep4<kStride>(in + k * stride, stride, kept + k, a);
    Keep4<kStride>(in + (k + kPart) * stride, stride, kept + k + kPart, b);
    Keep4<kStride>(in + (k + 2 * kPart) * stride, stride, kept + k + 2 * kPart, c);
    Keep4<kStride>(in + (k + 3 * kPart) * stride, stride, kept + k + 3 * kPart, d);
  }
  // (l0 + l1) + (l2 + l3) of each part, lane by lane.
  const Doubles4 ab =
      __builtin_shufflevector(a, b, 0, 4, 2, 6) + __builtin_shufflevector(a, b, 1, 5, 3, 7);
  const Doubles4 cd =
      __builtin_shufflevector(c, d, 0, 4, 2, 6) + __builtin_shufflevector(c, d, 1, 5, 3, 7);
  total = __builtin_shufflevector(ab, cd, 0, 1, 4, 5) + __builtin_shufflevector(ab, cd, 2, 3, 6, 7);
  for (size_t k = kLanes; k < kPart; ++k) {
    const Floats4 v{in[k * stride], in[(k + kPart) * stride], in[(k + 2 * kPart) * stride],
                    in[(k + 3 * kPart) * stride]};
    for (size_t j = 0; j < 4; ++j) kept[k + j * kPart] = v[j];
    total += __builtin_convertvector(v, Doubles4);
  }
}

// One part of `length` frames kept and summed.
template <size_t kStride>
[[gnu::always_inline]] inline double KeepOnePart(const float* in, size_t stride, size_t length,
                                                 float* kept) {
  const size_t lanes = length / 4 * 4;
  Doubles4 sum{};
  for (size_t k = 0; k < lanes; k += 4) Keep4<kStride>(in + k * stride, stride, kept + k, sum);
  double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  for (size_t k = lanes; k < length; ++k) {
    const float x = in[k * stride];
    kept[k] = x;
    total += static_cast<double>(x);
  }
  return total;
}

// The whole parts of `count` frames, `kPart` frames each (0: `part`), kept and summed; every sum
// is also added to `seen`, which stays finite exactly when every sample was a number.
template <size_t kPart, size_t kStride>
[[gnu::always_inline]] inline size_t KeepWholeParts(const float* in, size_t stride, size_t part,
                                                    size_t count, float* kept, double* sums,
                                                    Doubles4& seen) {
  const size_t length = kPart != 0 ? kPart : part;
  size_t parts = 0;
  size_t i = 0;
  if constexpr (kPart != 0) {
    for (; i + 4 * kPart <= count; i += 4 * kPart, parts += 4) {
      Doubles4 total;
      KeepFourParts<kPart, kStride>(in + i * stride, stride, kept + i, total);
      seen += total;
      std::memcpy(sums + parts, &total, sizeof total);
    }
  }
  for (; i + length <= count; i += length) {
    const double total = KeepOnePart<kStride>(in + i * stride, stride, length, kept + i);
    seen[0] += total;
    sums[parts++] = total;
  }
  return parts;
}

// The parts' lengths at 44.1, 48, 96 and 192 kHz are known to the compiler.
template <size_t kStride>
[[gnu::always_inline]] inline size_t KeepWhole(const float* in, size_t stride, size_t part,
                                               size_t count, float* kept, double* sums,
                                               Doubles4& seen) {
  switch (part) {
    case 11:
      return KeepWholeParts<11, kStride>(in, stride, part, count, kept, sums, seen);
    case 12:
      return KeepWholeParts<12, kStride>(in, stride, part, count, kept, sums, seen);
    case 24:
      return KeepWholeParts<24, kStride>(in, stride, part, count, kept, sums, seen);
    case 48:
      return KeepWholeParts<48, kStride>(in, stride, part, count, kept, sums, seen);
    default:
      return KeepWholeParts<0, 0>(in, stride, part, count, kept, sums, seen);
  }
}

[[gnu::always_inline]] inline size_t KeepWhole(const float* in, size_t stride, size_t part,
                                               size_t count, float* kept, double* sums,
                                               Doubles4& seen) {
  if (stride == 1) return KeepWhole<1>(in, stride, part, count, kept, sums, seen);
  if (stride == 2) return KeepWhole<2>(in, stride, part, count, kept, sums, seen);
  return KeepWholeParts<0, 0>(in, stride, part, count, kept, sums, seen);
}

bool AllNumbers(const Doubles4& seen) {
  const Doubles4 zero = seen - seen;
  return zero[0] == 0 && zero[1] == 0 && zero[2] == 0 && zero[3] == 0;
}

}  // namespace

ZELVORAN_WIDE_VECTORS
size_t KeepParts(const float* in, size_t stride, size_t count, int64_t part, OpenPart& open,
                 float* kept, double* sums) {
  const size_t first = std::min(static_cast<size_t>(open.left), count);
  Clean(in, stride, first, kept);
  open.sum += Sum(kept, first);
  open.left -= static_cast<int64_t>(first);
  if (open.left > 0) return 0;  // the run ends within the part
  sums[0] = open.sum;
  const auto whole = static_cast<size_t>(part);
  in += first * stride;
  kept += first;
  const size_t left = count - first;
  Doubles4 seen{};
  const size_t parts = KeepWhole(in, stride, whole, left, kept, sums + 1, seen);
  const size_t begun = parts * whole;
  if (!AllNumbers(seen)) {
    // The cleaned samples summed where they lie.
    Clean(in, stride, begun, kept);
    KeepWhole<1>(kept, 1, whole, begun, kept, sums + 1, seen);
  }
  Clean(in + begun * stride, stride, left - begun, kept + begun);
  open.sum = Sum(kept + begun, left - begun);
  open.left = part - static_cast<int64_t>(left - begun);
  return parts + 1;
}

}  // namespace zelvoran::dsp
