// The audio channel as the filter takes it: gained, limited to full scale, and a sample that
// is not a number (a damaged float recording) heard as silence, so that it cannot poison the
// filter and the floor; its power and whether it reached full scale, for the level byte.
#pragma once

#include <cstddef>

namespace zelvoran::dsp {

struct LevelSum {
  double power = 0;      // of the limited samples
  bool clipped = false;  // a sample at or over full scale, or not a number
};

// `count` samples, `stride` apart in `in` (1 or 2 for speed; any other works), to `out`.
LevelSum Condition(const float* in, size_t stride, size_t count, float gain, float* out);

}  // namespace zelvoran::dsp
