// GeographicLib's geodesic on an ellipsoid without flattening is the great circle.
#include "catalogue/great_circle.h"

#include <GeographicLib/Geodesic.hpp>

namespace zelvoran {

GreatCircle PathBetween(const GeoPoint& from, const GeoPoint& to) {
  static const GeographicLib::Geodesic sphere(kEarthRadiusKm * 1000, 0);
  double metres = 0;
  double azimuthStart = 0;
  double azimuthEnd = 0;
  sphere.Inverse(from.lat, from.lon, to.lat, to.lon, metres, azimuthStart, azimuthEnd);
  const double bearing = azimuthStart < 0 ? azimuthStart + 360 : azimuthStart;
  return {metres / 1000, bearing};
}

}  // namespace zelvoran
