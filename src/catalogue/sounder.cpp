// The precision a chirp time's decimals give, and the listener's notation of a schedule.
#include "catalogue/sounder.h"

#include <algorithm>

namespace zelvoran {

int64_t ChirpPrecisionNs(int decimals) {
  int64_t halfUnit = 500'000'000;
  for (int i = 0; i < decimals && halfUnit > 0; ++i) halfUnit /= 10;
  return std::max(halfUnit, kLeastChirpPrecisionNs);
}

std::string ScheduleText(const Sounder& s) {
  return std::to_string(s.period) + ":" + s.chirpText;
}

}  // namespace zelvoran
