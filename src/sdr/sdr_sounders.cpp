#include "sdr/sdr_sounders.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/catalogue.h"
#include "platform/app_paths.h"
#include "sdr/known_sounders.h"

namespace zelvoran::sdr {
namespace {

// The receiver's catalogue; its faults are the receiver's to tell, the good rows still name.
std::vector<zelvoran::Sounder> ReceiverCatalogue() {
  const AppPaths paths = FindAppPaths();
  const std::string user =
      (std::filesystem::path(paths.settingsFile).parent_path() / kCatalogueFileName).string();
  Catalogue catalogue;
  catalogue.Load(paths.dataDir + kCatalogueFileName, user);
  return catalogue.Sounders();
}

}  // namespace

std::optional<std::vector<KnownSounder>> SoundersToFollow(const SdrOptions& options,
                                                          std::string& error) {
  std::vector<zelvoran::Sounder> catalogue;
  if (!options.soundersFile.empty()) {
    auto rows = ReadSounderFile(options.soundersFile, error);
    if (!rows) return std::nullopt;
    catalogue = std::move(*rows);
  } else if (!options.sounders.empty()) {
    catalogue = ReceiverCatalogue();
  }
  std::vector<KnownSounder> sounders = options.sounders;
  for (KnownSounder& s : sounders) s.name = CatalogueNameOf(s, catalogue);
  if (options.soundersFile.empty()) return sounders;
  for (const KnownSounder& row : KnownSoundersOf(catalogue)) {
    const auto same = [&row](const KnownSounder& s) { return s.name == row.name; };
    if (std::none_of(sounders.begin(), sounders.end(), same)) sounders.push_back(row);
  }
  return sounders;
}

}  // namespace zelvoran::sdr
