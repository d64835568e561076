// The sounders zelvoran-sdr follows: the --sounder ones and the rows of a --sounders FILE. Each
// is named by that file where a row matches it, else by the receiver's own catalogue (the
// shipped file and the listener's, as the receiver reads them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdr/known_sounder.h"
#include "sdr/sdr_options.h"

namespace zelvoran::sdr {

// nullopt with the one line that says why when the --sounders FILE cannot be read.
std::optional<std::vector<KnownSounder>> SoundersToFollow(const SdrOptions& options,
                                                          std::string& error);

}  // namespace zelvoran::sdr
