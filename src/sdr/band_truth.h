// The ground truth of a synthetic band: every sweep sent (when it passed 0 Hz, whether it
// crossed the tuned band whole, and each mode's strength, fading included, and group delay at
// a dial frequency: the band's centre unless another is named)
// and, per sounder and mode, the delay against frequency. Written as JSON for the benchmark
// and for whoever checks an ionogram against it:
//   {"recording": {...}, "sounders": [{..., "modes": [{"name", "muf_hz",
//      "trace": [[hz, delay_s, snr_db], ...]}]}],
//    "sweeps": [{"sounder", "zero_s", "zero_utc", "chirp_s", "crosses", "centre_hz", "dial_hz",
//      "enter_s", "leave_s", "strongest", "snr_db", "delay_s", "modes": [...]}]}
// Times named *_s in a sweep are seconds from the recording's first sample by UTC, except
// zero_s (seconds from the start day's midnight) and chirp_s (within the period).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdr/band_scenario.h"

namespace zelvoran::sdr {

struct TruthModeAtDial {
  std::string name;
  bool carries = false;  // the dial is below the mode's MUF
  double snrDb = 0;      // this sweep's as it passed the dial, over the noise in 3 kHz
  double delayS = 0;
};

struct TruthSweep {
  size_t sounder = 0;
  int64_t index = 0;     // the sweep's number: it passes 0 Hz at index * period + chirp
  double zeroS = 0;      // from the start day's midnight
  double chirpS = 0;     // within the period
  double centreHz = 0;   // the tuning while it passed the centre
  bool crosses = false;  // the whole band passed, within the recording and one capture
  double enterS = 0;     // from the first sample: the sweep at the band's lower edge
  double leaveS = 0;     // ... and at its upper edge
  int strongest = -1;    // the mode strongest at the dial, -1 when none carries it
  double snrDb = -1000;  // that mode's
  double delayS = 0;     // that mode's, at the dial
  std::vector<TruthModeAtDial> modes;
};

// Every sweep sent whose passage through the tuned band overlaps the recording; its modes at
// `dialHz` (the centre of each capture when 0).
std::vector<TruthSweep> SweepsOf(const BandScenario& scenario, double dialHz = 0);

// The truth as JSON text.
std::string BandTruthText(const BandScenario& scenario, double dialHz = 0);

}  // namespace zelvoran::sdr
