#include "windows/followed_sounders.h"

#include <algorithm>

namespace zelvoran {

std::vector<sdr::KnownSounder> FollowedSounders(const StatTable& table,
                                                const SounderNaming& naming) {
  std::vector<sdr::KnownSounder> followed;
  for (uint16_t i = 0; i < table.StatCount(); ++i) {
    const StatRow& row = table.Row(i);
    if (row.Period == 0) continue;
    sdr::KnownSounder s;
    s.periodS = row.Period;
    s.chirpS = static_cast<double>(row.Phase);
    s.rateHzPerS = kDefaultSweepRate;
    if (const auto match = naming.Match(row.Period, row.Phase)) {
      const Sounder& known = naming.SounderOf(*match);
      s.name = known.name;
      s.periodS = known.period;
      s.chirpS = static_cast<double>(known.chirp);
      s.rateHzPerS = known.rate;
    }
    const bool listed = std::any_of(followed.begin(), followed.end(), [&s](const auto& f) {
      return f.periodS == s.periodS && f.chirpS == s.chirpS && f.rateHzPerS == s.rateHzPerS;
    });
    if (!listed) followed.push_back(std::move(s));
  }
  return followed;
}

}  // namespace zelvoran
