// A place on the earth in decimal degrees, and how it is written: a Maidenhead locator (the
// centre of its square) or "lat,lon".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvoran {

struct GeoPoint {
  double lat = 0;  // degrees north, -90..90
  double lon = 0;  // degrees east, -180..180
};

// A locator of 4 to 10 characters (pairs of letters and digits, either case): the centre
// of its square.
std::optional<GeoPoint> LocatorPoint(std::string_view locator);

// Decimal degrees in range, or nothing.
std::optional<GeoPoint> DegreesPoint(double lat, double lon);

// "IO83ko" or "53.6,-3.1" (blanks around either part allowed): the point, or nothing.
std::optional<GeoPoint> ParsePosition(std::string_view text);

}  // namespace zelvoran
