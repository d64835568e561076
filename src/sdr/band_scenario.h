// What a synthetic band recording holds: the receiver (rate, centre, clock error, retunes),
// the noise, the sounders with their propagation modes, broadcast carriers, impulsive noise and
// the PPS clicks coupled into the antenna input. Read from JSON, or the built-in band at 7.2 MHz.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdr/sample_format.h"
#include "sdr/utc_stamp.h"

namespace zelvoran::sdr {

// One way from a sounder to the listener: a group delay that rises towards the maximum usable
// frequency like a layer's trace, delay(f) = delay + curve * (1 / sqrt(1 - (f / muf)^2) - 1),
// and nothing at or above that frequency. A ground wave has no maximum (muf 0) and no curve.
struct PropagationMode {
  std::string name;   // "ground", "E", "1F2o", "1F2x", "2F2o" ...
  double delayS = 0;  // group delay far below the MUF
  double curveS = 0;  // how far the trace climbs as the frequency nears the MUF
  double mufHz = 0;   // 0: none
  double snrDb = 0;   // power over the noise in 3 kHz
  double dopplerHz = 0;
  double fadeHz = 0;     // slow fading: the amplitude swings by fadeDepth at this rate
  double fadeDepth = 0;  // 0..1

  // Group delay at `hz`; meaningful only where Carries(hz).
  double DelayAt(double hz) const;
  // Whether the mode carries `hz` (below its MUF).
  bool Carries(double hz) const;
  // Amplitude factor over frequency: 1 well below the MUF, falling to 0 over the last 20 kHz.
  double Taper(double hz) const;
};

struct Sounder {
  std::string name;
  double periodS = 300;
  double chirpS = 0;  // within the period: when the sweep would pass 0 Hz
  double rateHzPerS = 100e3;
  double startHz = 2e6;    // the sweep is sent from here...
  double stopHz = 30e6;    // ...to here
  double snrSpreadDb = 0;  // each sweep's modes stronger or weaker by up to this, at random
  double heard = 1;        // the share of sweeps sent at all (0..1)
  std::vector<PropagationMode> modes;
};

struct Carrier {
  double hz = 0;
  double snrDb = 0;  // in 3 kHz
  double amDepth = 0.5;
};

struct Retune {
  double atS = 0;  // seconds from the start by the recording's own count of samples
  double centreHz = 0;
};

struct BandScenario {
  UtcStamp start;  // true UTC of the first sample
  double seconds = 60;
  double sampleRate = 2.4e6;
  double centreHz = 7.2e6;
  double ppm = 0;         // the sample clock runs fast by this
  double hostErrorS = 0;  // the recorder's clock against UTC, in each capture's core:datetime
  SampleFormat format = SampleFormat::Ci16Le;
  uint64_t seed = 1;
  double noiseDbfs = -45;  // total noise power over the whole band
  bool pps = true;
  double ppsDb = 43;  // click peak over the noise's rms: near full scale
  double impulsesPerS = 0;
  double impulseMinDb = 10;  // peak over the noise's rms
  double impulseMaxDb = 35;
  std::vector<Carrier> carriers;
  std::vector<Sounder> sounders;
  std::vector<Retune> retunes;  // after the start, in order

  // The centre at recording second `atS`.
  double CentreAt(double atS) const;
};

// The built-in band: 7.2 MHz at 2.4 Msps, a handful of sounders near and far with ground wave,
// E, F2 o and x and two-hop modes, broadcast carriers, impulses and PPS clicks.
BandScenario DefaultBandScenario();

// Reads a scenario from JSON text; fields left out keep the built-in band's values. nullopt
// with `error` saying what is wrong.
std::optional<BandScenario> ParseBandScenario(const std::string& json, std::string& error);
// The same from a file, read whole only when it is a regular file of a scenario's size; `error`
// then begins with the path.
std::optional<BandScenario> ReadBandScenario(const std::string& path, std::string& error);

}  // namespace zelvoran::sdr

namespace zelvoran::sdr {

// Adds `count` sounders at the default periods with chirp times, paths (near, middle or far)
// and strengths (-16 to +14 dB in 3 kHz) drawn from the scenario's seed: a crowded band.
void AddRandomSounders(BandScenario& scenario, int count);

}  // namespace zelvoran::sdr

namespace zelvoran::sdr {

// Sweep `sweep` of sounder `sounder` (the one passing 0 Hz at sweep * period + chirp seconds
// after the start day's midnight): whether it is sent at all, and how much stronger than its
// sounder's modes it comes in. The same for the synthesis and its truth.
bool SweepSent(const BandScenario& scenario, size_t sounder, int64_t sweep);
double SweepOffsetDb(const BandScenario& scenario, size_t sounder, int64_t sweep);

// Mode `mode` of that sweep: its carrier phase, and its fading's amplitude factor at
// `atSeconds` (from the start day's midnight).
double ModePhase(const BandScenario& scenario, size_t sounder, size_t mode, int64_t sweep);
double ModeFade(const BandScenario& scenario, size_t sounder, size_t mode, int64_t sweep,
                double atSeconds);

// Seconds from the start day's midnight to the first sample.
double StartOfDay(const BandScenario& scenario);

}  // namespace zelvoran::sdr
