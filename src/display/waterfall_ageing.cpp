// The capture instants are counted in whole milliseconds on one scale, so every machine skips
// the same captures. Only the last day's worth is drawn: those before it would scroll off.
#include "display/waterfall_ageing.h"

#include <algorithm>

namespace zelvoran {
namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kPlotSeconds = (kPlotRight - kPlotLeft + 2) * 300;

// The floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && a < 0) ? 1 : 0);
}

}  // namespace

void AgeWaterfall(Waterfall& w, int64_t savedUtcMs, int64_t nowUtcMs, int64_t scaleLagMs) {
  const int64_t period = w.Period();
  if (w.ChirpMs < 0 || period <= 0 || nowUtcMs <= savedUtcMs) return;
  const int64_t periodMs = period * 1000;
  int64_t target = w.ChirpMs - 10;
  if (target < 0) target += periodMs;
  // The n-th capture instant on the chirp-time scale is n * periodMs + target.
  const int64_t first = FloorDiv(savedUtcMs - scaleLagMs - target, periodMs) + 1;
  const int64_t last = FloorDiv(nowUtcMs - scaleLagMs - target, periodMs);
  if (last < first) return;
  const int64_t enough = kPlotSeconds / period + 2;
  for (int64_t n = std::max(first, last - enough + 1); n <= last; ++n) {
    const int64_t utcMs = n * periodMs + target + scaleLagMs;
    const int64_t msOfDay = utcMs - FloorDiv(utcMs, kDayMs) * kDayMs;
    w.SkipCapture(static_cast<long double>(msOfDay) / 1000);
  }
}

}  // namespace zelvoran
