// A moment in UTC kept as whole Unix seconds and a fraction, so that a microsecond survives
// beside a date (a double of Unix seconds holds only a quarter of one), and its ISO 8601 text
// as SigMF's core:datetime writes it: 2026-12-24T08:00:00.123456Z.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvoran::sdr {

struct UtcStamp {
  int64_t seconds = 0;  // since 1970-01-01T00:00:00Z, leap seconds not counted
  double fraction = 0;  // 0 <= fraction < 1

  // The stamp `s` seconds later (or earlier, for s < 0), its fraction kept in [0, 1).
  UtcStamp Plus(double s) const;
  // Seconds from `origin` to this stamp.
  double Since(const UtcStamp& origin) const;
  // Unix seconds of the midnight that begins this stamp's day.
  int64_t Midnight() const;
};

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)"; nullopt for anything else.
std::optional<UtcStamp> ParseIsoTime(std::string_view text);
// The ISO text with `decimals` places of the second (0..9), rounded to nearest, and "Z".
std::string IsoTimeText(const UtcStamp& stamp, int decimals = 6);

}  // namespace zelvoran::sdr
