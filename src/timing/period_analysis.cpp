// The backward scan over the ring stops at the first chirp beyond the two-hour horizon, so
// in steady running it only visits the detections of the last two hours.
#include "timing/period_analysis.h"

#include <array>
#include <cmath>

#include "texts/number_text.h"
#include "texts/time_text.h"

namespace zelvoran {
namespace {

constexpr long double kHorizon = 7200;
constexpr long double kTolerance = 0.002L;
constexpr long double kMidnightTest = -300;
constexpr long double kDay = 86400;

std::string HourMinute(long double seconds) {
  return TimeText(static_cast<long double>(Round(seconds))).substr(0, 5);
}

}  // namespace

void ClearDetectRing(ChirpRing& ring) {
  ring.DetectRing.fill(0);
  ring.RingHead = 0;
  ring.RingTail = 0;
}

std::string PeriodAnalysis::Analyse(long double chirpTime) {
  long double* ring = ring_.DetectRing.data();
  ring[ring_.RingHead] = chirpTime;

  std::array<uint8_t, kPeriodSlots> counts{};
  std::array<long double, kPeriodSlots> sums{};
  uint16_t bestCount = 0;
  int32_t bestPeriod = 0;
  long double bestSum = 0;
  long double firstHeard = 0;  // when the best period's earliest chirp so far was heard

  for (uint16_t i = ring_.RingHead; i != ring_.RingTail;) {
    i = RingPrev(i);
    long double d = chirpTime - ring[i];
    if (d < kMidnightTest) d += kDay;
    if (d > kHorizon) ring_.RingTail = i;
    // The distance to the nearest whole second as a real, the whole seconds as an integer only
    // for the few chirps that match: both as Round gives them (the rounding mode is never
    // changed, so rint rounds as Round does).
    const long double whole = std::rint(d);
    const long double f = d - whole;
    if (!(std::fabs(f) < kTolerance) || whole < kLeastChirpDistance) continue;
    const int64_t n = Round(whole);
    for (size_t j = 0; j < kPeriodSlots; ++j) {
      const int32_t period = settings_.Periods[j];
      if (period <= 0 || n % period != 0) continue;
      ++counts[j];
      sums[j] += f;
      if (counts[j] >= bestCount) {
        bestCount = counts[j];
        bestPeriod = period;
        bestSum = sums[j];
        firstHeard = ring[i] + settings_.UsbFrequency / 1000.0L;
        if (firstHeard > kDay) firstHeard -= kDay;
      }
    }
  }

  std::string result;
  if (bestCount > 0) {
    const long double period = static_cast<long double>(bestPeriod);
    const long double phase = Frac(chirpTime / period) * period;
    const long double meanPhase = phase - bestSum / (bestCount + 1);
    table_.AddStat(HourMinute(firstHeard), HourMinute(time_.PpsTime),
                   static_cast<uint16_t>(bestPeriod), meanPhase);
    result = "  " + std::to_string(bestPeriod) + " " + FixedText(phase, 10, 6) +
             names_.NameText(static_cast<uint16_t>(bestPeriod), phase);
  }

  ring_.RingHead = RingNext(ring_.RingHead);
  if (ring_.RingHead == ring_.RingTail) ring_.RingTail = RingNext(ring_.RingTail);
  int stored = ring_.RingHead - ring_.RingTail;
  if (stored <= 0) stored += kDetectRingSize;
  log_.SetLogCaption("Chirp Detect Log [" + std::to_string(stored) + "]");
  return result;
}

}  // namespace zelvoran
