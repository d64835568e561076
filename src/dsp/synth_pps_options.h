// The PPS options of zelvoran-synth: the pulse as a sound card may see it.
//   [--pps-height H] [--pps-width-ms MS] [--pps-edge sharp|linear|rc|divider] [--pps-edge-us US]
//   [--pps-divider-jump SHARE] [--pps-noise RMS] [--pps-hum AMPLITUDE] [--pps-ac-hz HZ]
//   [--pps-band-hz HZ] [--pps-inverted]
#pragma once

#include <optional>
#include <string>

#include "dsp/synthetic_pps.h"
#include "options/command_line.h"

namespace zelvoran::dsp {

// Adds the options to `line`; they read into `pps` and into the edge and band values kept
// until the rate is known.
struct PpsOptionValues {
  double edgeMicroseconds = 0;
  bool inverted = false;
};
void AddPpsOptions(options::CommandLine& line, PpsPlan& pps, PpsOptionValues& values);

// After parsing: the values into `pps`, or what does not fit the recording's rate.
std::optional<std::string> FinishPpsOptions(const PpsOptionValues& values, int rate, PpsPlan& pps);

}  // namespace zelvoran::dsp
