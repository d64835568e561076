// The way from one place to another over a sphere of the earth's mean radius.
#pragma once

#include "catalogue/geo_point.h"

namespace zelvoran {

inline constexpr double kEarthRadiusKm = 6371;

struct GreatCircle {
  double km = 0;       // the great-circle distance
  double bearing = 0;  // degrees from true north at the start, 0..360
};

GreatCircle PathBetween(const GeoPoint& from, const GeoPoint& to);

}  // namespace zelvoran
