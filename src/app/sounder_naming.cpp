// Matching is asked afresh for every line and row: the catalogue and the position may change
// while the receiver runs, and a table row's chirp time moves with each chirp.
#include "app/sounder_naming.h"

namespace zelvoran {

std::optional<GeoPoint> SounderNaming::Station() const {
  return ParsePosition(settings_.StationPosition);
}

std::optional<SounderMatch> SounderNaming::Match(uint16_t period, long double chirp) const {
  if (catalogue_.Sounders().empty()) return std::nullopt;
  return MatchSounder(catalogue_.Sounders(), Station(), period, chirp);
}

std::string SounderNaming::NameText(uint16_t period, long double phase) const {
  const auto match = Match(period, phase);
  return match ? "  " + SounderOf(*match).name : "";
}

std::string SounderNaming::ReportText(const StatRow& row) const {
  const auto match = Match(row.Period, row.Phase);
  if (!match) return "";
  std::string text = "  " + SounderOf(*match).name + "  " + PathDelayText(match->delayNs);
  if (match->km) text += "  " + KmText(*match->km);
  return text;
}

}  // namespace zelvoran
