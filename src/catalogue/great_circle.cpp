// The haversine form, which stays exact for short paths. Debian's GeographicLib would do it,
// but its development package cannot stand beside the arm64 one the core is cross-built with.
#include "catalogue/great_circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran {
namespace {

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}
double Degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

}  // namespace

GreatCircle PathBetween(const GeoPoint& from, const GeoPoint& to) {
  const double lat1 = Radians(from.lat);
  const double lat2 = Radians(to.lat);
  const double dLat = lat2 - lat1;
  const double dLon = Radians(to.lon - from.lon);
  const double sinLat = std::sin(dLat / 2);
  const double sinLon = std::sin(dLon / 2);
  const double h =
      std::clamp(sinLat * sinLat + std::cos(lat1) * std::cos(lat2) * sinLon * sinLon, 0.0, 1.0);
  const double km = 2 * kEarthRadiusKm * std::asin(std::sqrt(h));
  const double bearing = Degrees(std::atan2(
      std::sin(dLon) * std::cos(lat2),
      std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon)));
  return {km, bearing < 0 ? bearing + 360 : bearing};
}

}  // namespace zelvoran
