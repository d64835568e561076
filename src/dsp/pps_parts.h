// The PPS channel kept and summed in one pass: its samples copied into the edge finder's ring,
// a sample that is not a number as 0, and the sums of the short parts its boxes are made of.
// Each part's sum is four lanes of every fourth frame, brought together as (l0 + l1) + (l2 + l3),
// then the frames over a multiple of four one by one; a part begun in an earlier run is summed
// on from where it stood. Whatever the stride, the part's length or the vectors' width, the
// adds and their order are these, so the sums are the same to the last bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

// The part being filled: its sum so far and the frames it still wants.
struct OpenPart {
  double sum = 0;
  int64_t left = 0;
};

// Keeps `count` samples, `stride` apart from `in`, in `kept`, and puts the sums of the parts that
// end within them in `sums` (`open`'s first); the rest begins the next part. Returns the number
// of sums.
size_t KeepParts(const float* in, size_t stride, size_t count, int64_t part, OpenPart& open,
                 float* kept, double* sums);

}  // namespace zelvoran::dsp
