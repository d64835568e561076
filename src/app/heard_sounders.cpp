// A sounder heard in more than one row (its period folded, a chirp time drifted) adds them up.
#include "app/heard_sounders.h"

#include "texts/number_text.h"

namespace zelvoran {

std::vector<std::optional<HeardSounder>> HeardSounders(const StatTable& table,
                                                       const SounderNaming& naming) {
  std::vector<std::optional<HeardSounder>> heard(naming.catalogue().Sounders().size());
  std::vector<uint16_t> mostCounted(heard.size(), 0);
  for (uint16_t r = 0; r < table.StatCount(); ++r) {
    const StatRow& row = table.Row(r);
    const auto match = naming.Match(row.Period, row.Phase);
    if (!match) continue;
    auto& h = heard[match->index];
    if (!h) h = HeardSounder{};
    const std::string& last = table.Cell(r, kColLast);
    if (last > h->last) h->last = last;
    h->count += row.Count;
    if (row.Count > mostCounted[match->index]) {
      mostCounted[match->index] = row.Count;
      h->delayNs = match->delayNs;
    }
  }
  return heard;
}

SounderEntry EntryForRow(const StatRow& row, const std::string& name, long double delaySeconds) {
  const int64_t periodMs = int64_t{row.Period} * 1000;
  int64_t chirpMs = Round((row.Phase - delaySeconds) * 1000) % periodMs;
  if (chirpMs < 0) chirpMs += periodMs;
  const std::string millis = std::to_string(1000 + chirpMs % 1000).substr(1);
  SounderEntry entry;
  entry.name = name;
  entry.schedule = std::to_string(row.Period) + ":" + std::to_string(chirpMs / 1000) + "." + millis;
  entry.source = "named from this station's statistics";
  return entry;
}

}  // namespace zelvoran
