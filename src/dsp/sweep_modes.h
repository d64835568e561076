// The modes of one sweep (or its echoes) about its strongest output sample. Each mode leaves
// the filter's lobe; the sidelobes of each lean on the others' peaks, so that the strongest
// sample can stand on a weaker mode and each peak is pulled towards its neighbours. The modes
// are fitted together with the lobe's own shape (least squares over every sample about the
// peak, which weighs each mode by its energy along the whole sweep), and the strongest is
// timed with the others taken away.
#pragma once

#include <cstddef>

#include "dsp/baseband_window.h"
#include "dsp/sweep_lobe.h"

namespace zelvoran::dsp {

struct StrongestMode {
  double offset;  // from the window's middle, in output samples
  double power;   // its peak's power
  size_t modes;   // resolved about the peak
};

// `floor`: the noise power of one output sample.
StrongestMode FindStrongestMode(const BasebandWindow& window, const SweepLobe& lobe, double floor);

}  // namespace zelvoran::dsp
