// Whether a peak of the matched filter is a sweep of its own slope: only such a sweep is
// compressed by the filter into a lobe a few samples wide (one per mode or echo). Energy
// spread across the band at one moment (lightning, a burst of noise) comes out spread over
// the sweep's 27 ms, and a sweep along another slope (50 or 200 kHz/s, or heard reversed)
// over the difference of the two sweeps' lengths.
#pragma once

#include <cstddef>

namespace zelvoran::dsp {

// Samples of the filter's output that may hold the lobes of one sweep's modes.
inline constexpr size_t kLobeSamples = 12;

// The share of the energy over the floor in `power[0, count)` that stands in its kLobeSamples
// strongest samples: about 1 for a sweep, well under a half for the rest. `scratch` holds
// `count` values.
double CompressedShare(const float* power, size_t count, double floor, float* scratch);

}  // namespace zelvoran::dsp
