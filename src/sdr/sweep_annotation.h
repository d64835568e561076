// A followed sweep as a recording's annotation: written when its ionogram shows echoes, so the
// recording says where each sweep heard lies, over the frequencies it was heard on.
#pragma once

#include <cstdint>

#include "sdr/ionogram.h"
#include "sdr/ionogram_file.h"
#include "sdr/sigmf_meta.h"

namespace zelvoran::sdr {

// A few frequency bins whose strongest delay stands far over the noise: the maximum of a bin's
// delays of noise alone is about 10 dB over their median, so 15 dB in three bins is no chance.
bool ShowsEchoes(const Ionogram& ionogram);

// From the ionogram's first sample (`fileSample` in the recording) over the time the sweep took
// across its bins; label "sweep", the sounder and its schedule in the comment.
SigmfAnnotation SweepAnnotation(const Ionogram& ionogram, const IonogramHeader& header,
                                uint64_t fileSample, double sampleRate);

}  // namespace zelvoran::sdr
