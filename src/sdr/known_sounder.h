// A sounder to follow: what an ionogram needs to find its sweeps. The receiver's statistics
// table, the catalogue and zelvoran-sdr's --sounder all name the sounders an SDR follows so.
#pragma once

#include <string>

namespace zelvoran::sdr {

struct KnownSounder {
  std::string name;  // empty when not known
  double periodS = 0;
  double chirpS = 0;  // within the period, from UTC midnight: when the sweep is sent at 0 Hz
  double rateHzPerS = 100e3;

  bool operator==(const KnownSounder&) const = default;
};

}  // namespace zelvoran::sdr
