// What the statistics table says of each catalogue sounder: when it was last heard, how many
// of its chirps were counted and its path delay, for the Sounders window; and the row a
// listener names from the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/sounder_naming.h"
#include "catalogue/catalogue.h"
#include "stats/stat_table.h"

namespace zelvoran {

struct HeardSounder {
  std::string last;     // HH:MM of the latest chirp of any row it names
  uint32_t count = 0;   // chirps of every row it names
  int64_t delayNs = 0;  // of the row with the most chirps
};

// One entry per catalogue sounder, in the catalogue's order; empty for one not heard.
std::vector<std::optional<HeardSounder>> HeardSounders(const StatTable& table,
                                                       const SounderNaming& naming);

// A user's row for the sounder of table row `row`: its period, and its chirp time less the
// path delay the listener gives, brought into the period and written to the millisecond.
SounderEntry EntryForRow(const StatRow& row, const std::string& name, long double delaySeconds);

}  // namespace zelvoran
