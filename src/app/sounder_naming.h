// The catalogue as the receiver uses it: the sounders it knows and the station's position
// from the settings, naming what the period analysis found in the log lines, the statistics
// rows and the saved report. With no catalogue read, nothing is named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/geo_point.h"
#include "catalogue/sounder_match.h"
#include "stats/stat_table.h"
#include "texts/receiver_settings.h"
#include "timing/detection_sinks.h"

namespace zelvoran {

class SounderNaming final : public SounderNames {
 public:
  explicit SounderNaming(const ReceiverSettings& settings) : settings_(settings) {}

  Catalogue& catalogue() { return catalogue_; }
  const Catalogue& catalogue() const { return catalogue_; }

  // The station's position, when the settings give one that reads.
  std::optional<GeoPoint> Station() const;
  // The catalogue sounder heard at `period` with chirp time `chirp`, if any.
  std::optional<SounderMatch> Match(uint16_t period, long double chirp) const;
  const Sounder& SounderOf(const SounderMatch& match) const {
    return catalogue_.Sounders()[match.index];
  }

  // "  Inskip" after a log line's period and chirp time.
  std::string NameText(uint16_t period, long double phase) const override;
  // "  Inskip  +12.34  420" after a report row's five cells (the kilometres with both
  // positions known); nothing for a row not named.
  std::string ReportText(const StatRow& row) const;

 private:
  const ReceiverSettings& settings_;
  Catalogue catalogue_;
};

}  // namespace zelvoran
