// Everything is decided on whole nanoseconds, so that a delay on a window's edge falls the
// same way on every machine, whatever the width of its extended real.
#include "catalogue/sounder_match.h"

#include <cmath>

#include "catalogue/great_circle.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kGroundWaveMarginNs = 1 * kNsPerMs;
constexpr int64_t kSkyWaveMarginNs = 5 * kNsPerMs;
constexpr int64_t kUnknownPathNs = 60 * kNsPerMs;

int64_t SecondsToNs(long double seconds) {
  return Round(seconds * kNsPerSecond);
}

// (chirp - sounder's chirp) modulo the sounder's period, in -period/2 ... period/2.
int64_t PathDelayNs(long double chirp, const Sounder& s) {
  const int64_t periodNs = static_cast<int64_t>(s.period) * kNsPerSecond;
  int64_t d = (SecondsToNs(chirp) - SecondsToNs(s.chirp)) % periodNs;
  if (d < 0) d += periodNs;
  if (2 * d > periodNs) d -= periodNs;
  return d;
}

}  // namespace

DelayWindow ExpectedDelay(std::optional<double> km) {
  if (!km) return {0, kUnknownPathNs};
  const long double d = *km;
  const long double hop = 2 * std::sqrt((d / 2) * (d / 2) + kLayerHeightKm * kLayerHeightKm);
  return {SecondsToNs(d / kLightKmPerSecond) - kGroundWaveMarginNs,
          SecondsToNs(hop / kLightKmPerSecond) + kSkyWaveMarginNs};
}

std::optional<SounderMatch> MatchSounder(const std::vector<Sounder>& sounders,
                                         const std::optional<GeoPoint>& station, uint16_t period,
                                         long double chirp) {
  std::optional<SounderMatch> best;
  int64_t bestOffset = 0;
  for (size_t i = 0; i < sounders.size(); ++i) {
    const Sounder& s = sounders[i];
    if (period == 0 || period % s.period != 0) continue;
    std::optional<double> km;
    if (station && s.position) km = PathBetween(*station, *s.position).km;
    const DelayWindow window = ExpectedDelay(km);
    const int64_t d = PathDelayNs(chirp, s);
    if (d < window.lowNs - s.precisionNs || d > window.highNs + s.precisionNs) continue;
    // Twice the distance from the middle, to stay in whole nanoseconds.
    const int64_t offset = std::llabs(2 * d - (window.lowNs + window.highNs));
    if (!best || offset < bestOffset) {
      best = SounderMatch{i, d, km};
      bestOffset = offset;
    }
  }
  return best;
}

std::string PathDelayText(int64_t delayNs) {
  const long double ms = static_cast<long double>(delayNs) / kNsPerMs;
  const std::string text = FixedText(ms, 18, 2);
  return text.front() == '-' ? text : "+" + text;
}

std::string KmText(double km) {
  return std::to_string(Round(km));
}

}  // namespace zelvoran
