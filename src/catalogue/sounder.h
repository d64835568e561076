// One row of the catalogue: a sounder schedule as listeners write it, period:chirp, with
// where it stands and who runs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/geo_point.h"

namespace zelvoran {

inline constexpr double kDefaultSweepRate = 100000;  // Hz per second
// The least matching precision, however many decimals a chirp time is written with.
inline constexpr int64_t kLeastChirpPrecisionNs = 2'000'000;

enum class CatalogueOrigin { kShipped, kUser };

struct Sounder {
  std::string name;
  uint16_t period = 0;    // seconds
  long double chirp = 0;  // seconds into the period at which the sweep passes 0 Hz
  std::string chirpText;  // as written, so that an edit keeps its decimals
  // Half a unit of the chirp time's last written decimal, at least 2 ms.
  int64_t precisionNs = kLeastChirpPrecisionNs;
  double rate = kDefaultSweepRate;
  std::optional<GeoPoint> position;
  std::string positionText;  // as written: the locator, or "lat,lon"
  std::optional<double> startMhz;
  std::optional<double> stopMhz;
  std::string operatorName;
  std::string source;
  std::string notes;

  CatalogueOrigin origin = CatalogueOrigin::kShipped;
  int line = 0;  // where it stands in its file
};

// The precision of a chirp time written with `decimals` digits after the point.
int64_t ChirpPrecisionNs(int decimals);

// "300:78.5", the chirp time as written.
std::string ScheduleText(const Sounder& s);

}  // namespace zelvoran
