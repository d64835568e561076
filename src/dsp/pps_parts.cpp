// Each sample is loaded once, kept and added. That pass does not look for samples that are not
// numbers: the sums show them (a sum of floats is finite exactly when they all are; a part cannot
// reach a double's range), and where one shows, the run is kept again with them as 0 and summed
// from the ring.
#include "dsp/pps_parts.h"

#include <algorithm>
#include <cstring>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Floats8 = float __attribute__((vector_size(32)));
using Doubles8 = double __attribute__((vector_size(64)));

// Eight frames' samples from `in`. Two channels' frames are read as floats 0-7 and 7-14, so that
// nothing past the last frame's own sample is read.
template <size_t kStride>
[[gnu::always_inline]] inline void Load8(const float* in, size_t stride, Floats8& v) {
  if constexpr (kStride == 1) {
    std::memcpy(&v, in, sizeof v);
  } else if constexpr (kStride == 2) {
    Floats8 a, b;
    std::memcpy(&a, in, sizeof a);
    std::memcpy(&b, in + 7, sizeof b);
    v = __builtin_shufflevector(a, b, 0, 2, 4, 6, 9, 11, 13, 15);
  } else {
    v = Floats8{in[0],          in[stride],     in[2 * stride], in[3 * stride],
                in[4 * stride], in[5 * stride], in[6 * stride], in[7 * stride]};
  }
}

// Eight frames kept, the first four added to `first` lane by lane, the others to `second` (the
// same lanes or the next part's). Eight floats are widened at once: the compilers widen that well.
template <size_t kStride>
[[gnu::always_inline]] inline void Keep8(const float* in, size_t stride, float* kept,
                                         Doubles4& first, Doubles4& second) {
  Floats8 v;
  Load8<kStride>(in, stride, v);
  std::memcpy(kept, &v, sizeof v);
  const Doubles8 wide = __builtin_convertvector(v, Doubles8);
  first += __builtin_shufflevector(wide, wide, 0, 1, 2, 3);
  second += __builtin_shufflevector(wide, wide, 4, 5, 6, 7);
}

// Four frames kept and added lane by lane.
template <size_t kStride>
[[gnu::always_inline]] inline void Keep4(const float* in, size_t stride, float* kept,
                                         Doubles4& lanes) {
  const Floats4 v{in[0], in[stride], in[2 * stride], in[3 * stride]};
  std::memcpy(kept, &v, sizeof v);
  lanes += __builtin_convertvector(v, Doubles4);
}

// `count` frames kept and summed as one sum: four lanes of every fourth frame,
// (l0 + l1) + (l2 + l3), then the frames over a multiple of four one by one.
template <size_t kStride>
[[gnu::always_inline]] inline double KeepSum(const float* in, size_t stride, size_t count,
                                             float* kept) {
  const size_t step = kStride != 0 ? kStride : stride;
  const size_t lanes = count / 4 * 4;
  Doubles4 sum{};
  size_t k = 0;
  for (; k + 8 <= lanes; k += 8) Keep8<kStride>(in + k * step, step, kept + k, sum, sum);
  if (k < lanes) Keep4<kStride>(in + k * step, step, kept + k, sum);
  double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  for (k = lanes; k < count; ++k) {
    const float x = in[k * step];
    kept[k] = x;
    total += static_cast<double>(x);
  }
  return total;
}

// (l0 + l1) + (l2 + l3) of four parts' lanes, as one vector.
[[gnu::always_inline]] inline void Totals(const Doubles4& a, const Doubles4& b, const Doubles4& c,
                                          const Doubles4& d, Doubles4& total) {
  const Doubles4 ab =
      __builtin_shufflevector(a, b, 0, 4, 2, 6) + __builtin_shufflevector(a, b, 1, 5, 3, 7);
  const Doubles4 cd =
      __builtin_shufflevector(c, d, 0, 4, 2, 6) + __builtin_shufflevector(c, d, 1, 5, 3, 7);
  total = __builtin_shufflevector(ab, cd, 0, 1, 4, 5) + __builtin_shufflevector(ab, cd, 2, 3, 6, 7);
}

// Four parts of kPart frames kept and summed, as one vector, each part's lanes in a variable of
// its own (in an array indexed by a loop they would go through memory). The lanes are taken
// eight frames at a time: where a part's lanes end half way through eight (12 frames), those
// eight end one part and begin the next; the frames over the lanes (11 frames) are taken across
// the four parts at once.
template <size_t kPart, size_t kStride>
[[gnu::always_inline]] inline void KeepFourParts(const float* in, float* kept, Doubles4& total) {
  constexpr size_t kLanes = kPart / 4 * 4;
  const auto at = [&](size_t k, Doubles4& first, Doubles4& second) {
    Keep8<kStride>(in + k * kStride, kStride, kept + k, first, second);
  };
  Doubles4 a{}, b{}, c{}, d{};
  if constexpr (kLanes % 8 == 0) {
    for (size_t k = 0; k < kLanes; k += 8) {
      at(k, a, a);
      at(k + kPart, b, b);
      at(k + 2 * kPart, c, c);
      at(k + 3 * kPart, d, d);
    }
  } else {
    static_assert(kLanes == kPart);
    for (size_t k = 0; k + 8 <= kPart; k += 8) {
      at(k, a, a);
      at(k + 2 * kPart, c, c);
    }
    at(kPart - 4, a, b);
    at(3 * kPart - 4, c, d);
    for (size_t k = kPart + 4; k < 2 * kPart; k += 8) {
      at(k, b, b);
      at(k + 2 * kPart, d, d);
    }
  }
  Totals(a, b, c, d, total);
  for (size_t k = kLanes; k < kPart; ++k) {
    const Floats4 v{in[k * kStride], in[(k + kPart) * kStride], in[(k + 2 * kPart) * kStride],
                    in[(k + 3 * kPart) * kStride]};
    for (size_t j = 0; j < 4; ++j) kept[k + j * kPart] = v[j];
    total += __builtin_convertvector(v, Doubles4);
  }
}

// The whole parts of `count` frames, `kPart` frames each (0: `part`, any stride), kept and
// summed; every sum is also added to `seen`, which stays finite exactly when every sample was a
// number.
template <size_t kPart, size_t kStride>
[[gnu::always_inline]] inline size_t KeepWholeParts(const float* in, size_t stride, size_t part,
                                                    size_t count, float* kept, double* sums,
                                                    Doubles4& seen) {
  const size_t step = kStride != 0 ? kStride : stride;
  const size_t length = kPart != 0 ? kPart : part;
  size_t parts = 0;
  size_t i = 0;
  if constexpr (kPart != 0) {
    for (; i + 4 * kPart <= count; i += 4 * kPart, parts += 4) {
      Doubles4 total;
      KeepFourParts<kPart, kStride>(in + i * kStride, kept + i, total);
      seen += total;
      std::memcpy(sums + parts, &total, sizeof total);
    }
  }
  for (; i + length <= count; i += length) {
    const double total = KeepSum<kStride>(in + i * step, step, length, kept + i);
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
  if constexpr (kStride != 0) {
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
        break;
    }
  }
  return KeepWholeParts<0, kStride>(in, stride, part, count, kept, sums, seen);
}

// The run kept and summed, the part being filled first; its sums all go into `seen` too.
template <size_t kStride>
[[gnu::always_inline]] inline size_t KeepRun(const float* in, size_t stride, size_t count,
                                             int64_t part, OpenPart& open, float* kept,
                                             double* sums, Doubles4& seen) {
  const size_t step = kStride != 0 ? kStride : stride;
  const size_t first = std::min(static_cast<size_t>(open.left), count);
  open.sum += KeepSum<kStride>(in, step, first, kept);
  seen[0] += open.sum;
  open.left -= static_cast<int64_t>(first);
  if (open.left > 0) return 0;  // the run ends within the part
  sums[0] = open.sum;
  const auto whole = static_cast<size_t>(part);
  in += first * step;
  kept += first;
  const size_t left = count - first;
  const size_t parts = KeepWhole<kStride>(in, step, whole, left, kept, sums + 1, seen);
  const size_t begun = parts * whole;
  open.sum = KeepSum<kStride>(in + begun * step, step, left - begun, kept + begun);
  seen[0] += open.sum;
  open.left = part - static_cast<int64_t>(left - begun);
  return parts + 1;
}

// A sample that is not a number counts as 0: no number, no pulse either.
void Clean(const float* in, size_t stride, size_t count, float* out) {
  for (size_t k = 0; k < count; ++k) {
    const float x = in[k * stride];
    out[k] = x - x == 0.f ? x : 0.f;
  }
}

bool AllNumbers(const Doubles4& seen) {
  const Doubles4 zero = seen - seen;
  return zero[0] == 0 && zero[1] == 0 && zero[2] == 0 && zero[3] == 0;
}

}  // namespace

ZELVORAN_WIDE_VECTORS
size_t KeepParts(const float* in, size_t stride, size_t count, int64_t part, OpenPart& open,
                 float* kept, double* sums) {
  const OpenPart before = open;
  Doubles4 seen{};
  size_t parts = 0;
  if (stride == 1) {
    parts = KeepRun<1>(in, stride, count, part, open, kept, sums, seen);
  } else if (stride == 2) {
    parts = KeepRun<2>(in, stride, count, part, open, kept, sums, seen);
  } else {
    parts = KeepRun<0>(in, stride, count, part, open, kept, sums, seen);
  }
  if (AllNumbers(seen)) return parts;
  // Kept again with the samples that are no number as 0, and summed where they lie.
  open = before;
  Clean(in, stride, count, kept);
  return KeepRun<1>(kept, 1, count, part, open, kept, sums, seen);
}

}  // namespace zelvoran::dsp
