// A number in [0, 1) that depends only on its key: what a synthetic recording draws its
// events from, so that the same plan makes the same recording on every machine.
#pragma once

#include <cstdint>

namespace zelvoran::dsp {

inline double SeededUniform(uint64_t key) {
  key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
  key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
  key ^= key >> 31;
  return static_cast<double>(key >> 11) / 9007199254740992.0;
}

}  // namespace zelvoran::dsp
