// Dechirping: the IQ times the conjugate of a reference sweep at the sounders' rate, so that a
// sweep received with zero time T0 and group delay tau becomes a steady tone of
// rate * (epoch - T0 - tau) hertz, aliased into the sample rate: one bin of a spectrum for a whole
// crossing of the band, whatever the centre. The reference's RF frequency is
// rate * (t - epoch), t in UTC seconds from the clock's day origin.
#pragma once

#include <cstddef>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

struct DechirpSpan {
  double firstSeconds;  // UTC (from the day origin) of the first sample
  double stepSeconds;   // between samples, by the clock
  double centreHz;
  double rateHzPerS;
  double epochSeconds;
};

// out[n] = in[n] * conj(reference at firstSeconds + n * stepSeconds), for `count` samples.
void Dechirp(const DechirpSpan& span, const Iq* in, size_t count, Iq* out);

// The moment (seconds from the day origin) at which the sweep seen as a tone of `toneHz`
// passed 0 Hz plus its delay, the one of the aliases whose sweep is inside the band at `atSeconds`.
// `sampleRateHz` is the true rate the tone is aliased into.
double ToneToZero(const DechirpSpan& span, double toneHz, double sampleRateHz, double atSeconds);

// Where the sweep of tone `toneHz` is in the band at `atSeconds`: its offset from the centre,
// -rate/2 <= offset < rate/2.
double ToneOffsetAt(const DechirpSpan& span, double toneHz, double sampleRateHz, double atSeconds);

}  // namespace zelvoran::sdr
