// Schedules are compared in whole nanoseconds, as the receiver names the rows of its table.
#include "sdr/known_sounders.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "catalogue/catalogue_file.h"
#include "platform/small_file.h"

namespace zelvoran::sdr {
namespace {

constexpr size_t kMostCatalogueBytes = 4 << 20;
constexpr double kSameRateHzPerS = 1;

int64_t Nanoseconds(long double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1e9L));
}

}  // namespace

std::vector<KnownSounder> KnownSoundersOf(const std::vector<zelvoran::Sounder>& catalogue) {
  std::vector<KnownSounder> known;
  for (const zelvoran::Sounder& s : catalogue) {
    known.push_back({s.name, static_cast<double>(s.period), static_cast<double>(s.chirp), s.rate});
  }
  return known;
}

std::string CatalogueNameOf(const KnownSounder& sounder,
                            const std::vector<zelvoran::Sounder>& catalogue) {
  for (const zelvoran::Sounder& s : catalogue) {
    if (s.period == 0 || static_cast<double>(s.period) != sounder.periodS) continue;
    if (std::abs(s.rate - sounder.rateHzPerS) > kSameRateHzPerS) continue;
    const int64_t period = Nanoseconds(s.period);
    int64_t offset = (Nanoseconds(sounder.chirpS) - Nanoseconds(s.chirp)) % period;
    if (offset < 0) offset += period;
    offset = std::min(offset, period - offset);
    if (offset <= s.precisionNs) return s.name;
  }
  return {};
}

std::optional<std::vector<zelvoran::Sounder>> ReadSounderFile(const std::string& path,
                                                              std::string& error) {
  const SmallFile file = ReadSmallFile(path, kMostCatalogueBytes);
  if (!file.found) {
    error = path + ": no such file";
    return std::nullopt;
  }
  if (!file.problem.empty()) {
    error = file.problem;
    return std::nullopt;
  }
  const CatalogueFile parsed = ParseCatalogue(file.bytes, CatalogueOrigin::kUser);
  if (!parsed.problems.empty()) {
    const CsvProblem& first = parsed.problems.front();
    error = path + " line " + std::to_string(first.line) + ": " + first.reason;
    return std::nullopt;
  }
  std::vector<zelvoran::Sounder> sounders;
  for (const CatalogueRow& row : parsed.rows) {
    if (row.sounder) sounders.push_back(*row.sounder);
  }
  if (sounders.empty()) {
    error = path + ": no sounders in it";
    return std::nullopt;
  }
  return sounders;
}

}  // namespace zelvoran::sdr
