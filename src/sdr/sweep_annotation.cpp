#include "sdr/sweep_annotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvoran::sdr {
namespace {

constexpr float kEchoDb = 15;
constexpr size_t kEchoBins = 3;

}  // namespace

bool ShowsEchoes(const Ionogram& ionogram) {
  size_t bins = 0;
  const size_t delays = ionogram.delayS.size();
  for (size_t f = 0; f < ionogram.frequencyHz.size(); ++f) {
    const auto first = ionogram.powerDb.begin() + static_cast<std::ptrdiff_t>(f * delays);
    if (delays > 0 &&
        *std::max_element(first, first + static_cast<std::ptrdiff_t>(delays)) >= kEchoDb)
      ++bins;
  }
  return bins >= kEchoBins;
}

SigmfAnnotation SweepAnnotation(const Ionogram& ionogram, const IonogramHeader& header,
                                uint64_t fileSample, double sampleRate) {
  // Bins cut by a retune are missing: the grid's step is the nearest two.
  double binHz = 0;
  for (size_t f = 1; f < ionogram.frequencyHz.size(); ++f) {
    const double step = ionogram.frequencyHz[f] - ionogram.frequencyHz[f - 1];
    binHz = binHz == 0 ? step : std::min(binHz, step);
  }
  const double lowHz = ionogram.frequencyHz.front() - binHz / 2;
  const double highHz = ionogram.frequencyHz.back() + binHz / 2;
  SigmfAnnotation note;
  note.sampleStart = fileSample;
  note.sampleCount =
      static_cast<uint64_t>(std::llround((highHz - lowHz) / header.rateHzPerS * sampleRate));
  note.freqLowerHz = lowHz;
  note.freqUpperHz = highHz;
  note.label = "sweep";
  char schedule[96];
  std::snprintf(schedule, sizeof schedule, "%g:%.6f at %g kHz/s, followed", header.periodS,
                header.chirpTimeS, header.rateHzPerS / 1e3);
  note.comment = (header.sounder.empty() ? "" : header.sounder + ", ") + schedule;
  return note;
}

}  // namespace zelvoran::sdr
