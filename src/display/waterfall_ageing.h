// A waterfall picture read back after the receiver was not running: it is moved on as if the
// receiver had run through the gap without hearing anything, so its columns keep their time
// of day and those older than 24 hours are gone.
#pragma once

#include <cstdint>

#include "display/waterfall.h"

namespace zelvoran {

// Skips every capture of `w` that fell due after `savedUtcMs` and up to `nowUtcMs` (ms since
// 1970, UTC). `scaleLagMs` is how far the chirp-time scale the captures are timed on runs
// behind UTC (the receive delay, the sweep's delay to the dial and the stream's own delay).
// An idle window or one on an empty slot stays as it is, as it would have.
void AgeWaterfall(Waterfall& w, int64_t savedUtcMs, int64_t nowUtcMs, int64_t scaleLagMs);

}  // namespace zelvoran
