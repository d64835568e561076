// The sounders of the statistics table as the SDR is to follow them for ionograms: where a row
// is a catalogue sounder's, by that sounder's name, period, chirp time and rate (the chirp time
// it sends at, so an ionogram's delays are the path's); otherwise by the row's period and chirp
// time at the usual rate, unnamed. Each sounder once.
#pragma once

#include <vector>

#include "app/sounder_naming.h"
#include "sdr/known_sounder.h"
#include "stats/stat_table.h"

namespace zelvoran {

std::vector<sdr::KnownSounder> FollowedSounders(const StatTable& table,
                                                const SounderNaming& naming);

}  // namespace zelvoran
