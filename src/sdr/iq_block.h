// One block of IQ samples as every SDR source hands it on: complex float samples at full scale
// +-1, the index of the first since the source began, and what was true while they were taken.
// A source never lets a block straddle a retune: one block, one centre frequency.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "sdr/utc_stamp.h"

namespace zelvoran::sdr {

using Iq = std::complex<float>;

struct IqBlock {
  std::vector<Iq> samples;
  uint64_t firstSample = 0;  // index of samples[0] in the source's whole stream
  double sampleRate = 0;     // nominal samples per second
  double centreHz = 0;       // the tuned centre frequency for every sample of the block

  // The capture this block belongs to: it began at sample `captureStart`, and, when the source
  // knows it (a recording's core:datetime), that sample's UTC by the recorder's clock.
  uint64_t captureStart = 0;
  std::optional<UtcStamp> captureUtc;

  // The device's own time of samples[0] in nanoseconds (a GPS-disciplined SDR's timestamps).
  std::optional<int64_t> hardwareTimeNs;
  // The computer's clock (CLOCK_REALTIME) when samples[0] arrived; NaN for a recording.
  double hostSeconds = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace zelvoran::sdr
