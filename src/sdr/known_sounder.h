// A sounder known by its schedule: what an ionogram needs to find its sweeps.
#pragma once

#include <string>

namespace zelvoran::sdr {

struct KnownSounder {
  std::string name;  // empty when not known
  double periodS = 0;
  double chirpS = 0;  // within the period, from UTC midnight
  double rateHzPerS = 100e3;
};

}  // namespace zelvoran::sdr
