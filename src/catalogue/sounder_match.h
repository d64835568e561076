// Which catalogue sounder a row of the table is: the period must be the sounder's or a
// multiple of it, and the path delay (the row's chirp time less the sounder's, within the
// sounder's period) must lie in the window the sky allows, widened by the row's precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/geo_point.h"
#include "catalogue/sounder.h"

namespace zelvoran {

inline constexpr double kLightKmPerSecond = 299792.458;
// The highest reflecting layer a one-hop path is reckoned with.
inline constexpr double kLayerHeightKm = 800;

// The path delays to expect, in whole nanoseconds (both ends included).
struct DelayWindow {
  int64_t lowNs = 0;
  int64_t highNs = 0;
};

// From the ground-wave line less 1 ms to a hop off the layer plus 5 ms, or 0 to 60 ms when
// the distance is not known.
DelayWindow ExpectedDelay(std::optional<double> km);

struct SounderMatch {
  size_t index = 0;  // into the sounders matched against
  int64_t delayNs = 0;
  std::optional<double> km;  // with both positions known
};

// The sounder whose delay lies nearest the middle of its window, or none.
std::optional<SounderMatch> MatchSounder(const std::vector<Sounder>& sounders,
                                         const std::optional<GeoPoint>& station, uint16_t period,
                                         long double chirp);

// "+12.34": the delay in milliseconds, two decimals, always signed.
std::string PathDelayText(int64_t delayNs);
// The whole kilometres.
std::string KmText(double km);

}  // namespace zelvoran
