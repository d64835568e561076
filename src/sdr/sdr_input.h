// Opens what zelvoran-sdr's options name: a recording or an SDR (with its retune schedule and
// --seconds), and the GPS that names the seconds of live input.
#pragma once

#include <memory>
#include <string>

#include "dsp/utc_source.h"
#include "sdr/iq_source.h"
#include "sdr/sdr_options.h"

namespace zelvoran::sdr {

struct SdrInput {
  std::unique_ptr<IqSource> source;
  std::unique_ptr<dsp::UtcSource> utc;
  std::string hardware;  // for a recording's core:hw
  bool live = false;
};

// False with the one line that says why when something cannot be opened, or when the dial is
// not inside the tuned band.
bool OpenSdrInput(const SdrOptions& options, SdrInput& input, std::string& error);

}  // namespace zelvoran::sdr
