// An ionogram as an HDF5 file, the layout every reader of these files relies on:
//   power_db      float32, frequency x delay (dB over each frequency's median noise)
//   frequency_hz  float64, bin centres, RF
//   delay_s       float64, bin centres after the sounder's chirp time
//   attributes utc_start (ISO 8601), period_s, chirp_time_s, rate_hz_s, timing, sounder.
#pragma once

#include <string>

#include "sdr/ionogram.h"
#include "sdr/sample_clock.h"
#include "sdr/utc_stamp.h"

namespace zelvoran::sdr {

// What an ionogram was made of, beside its numbers.
struct IonogramHeader {
  UtcStamp utcStart;  // the ionogram's first dechirped sample
  double periodS = 0;
  double chirpTimeS = 0;  // within the period
  double rateHzPerS = 0;
  Timing timing = Timing::Host;
  std::string sounder;  // empty when no name is known
};

// "YYYYMMDD-HHMMSS-PERIOD-CHIRP": the UTC start, the period in seconds and the chirp time in
// seconds within it, to the microsecond without trailing zeros ("20260320-140121-300-12.345678").
std::string IonogramFileStem(const IonogramHeader& header);

// Writes `path` whole or not at all: to a temporary name beside it, renamed when complete, so a
// reader never opens half a file. False with `error` saying why.
bool WriteIonogramFile(const std::string& path, const Ionogram& ionogram,
                       const IonogramHeader& header, std::string& error);

}  // namespace zelvoran::sdr
