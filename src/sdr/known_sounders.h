// The catalogue's rows as sounders to follow, and the names it gives sounders known only by
// their schedule.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/sounder.h"
#include "sdr/known_sounder.h"

namespace zelvoran::sdr {

// Every row of the catalogue, in its order.
std::vector<KnownSounder> KnownSoundersOf(const std::vector<zelvoran::Sounder>& catalogue);

// The name of the catalogue row with the same period and rate whose chirp time lies within
// the row's precision of `sounder`'s (modulo the period); empty when none does.
std::string CatalogueNameOf(const KnownSounder& sounder,
                            const std::vector<zelvoran::Sounder>& catalogue);

// A catalogue file read whole (a FIFO, a device or a huge file refused); nullopt with `error`
// ("FILE: reason" or "FILE line N: reason") when it cannot be read or a row is bad.
std::optional<std::vector<zelvoran::Sounder>> ReadSounderFile(const std::string& path,
                                                              std::string& error);

}  // namespace zelvoran::sdr
