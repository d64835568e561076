// The matched filter's output for one sweep alone (its lobe): taken down to baseband, centred
// on the envelope's maximum and 1 there. A sweep heard by several modes leaves one lobe per
// mode, and their sidelobes lean on each other's peaks; with the lobe's own shape the modes
// are told apart.
#pragma once

#include <array>
#include <complex>
#include <cstddef>

namespace zelvoran::dsp {

class SweepLobe {
 public:
  static constexpr int kReach = 64;  // output samples either side of the peak
  static constexpr int kSteps = 16;  // table points per output sample
  static constexpr size_t kPoints = 2 * kReach * kSteps + 1;
  static constexpr double kCentreHz = 1650;  // the passband's middle: 0 Hz of the baseband

  // From the filter's output spectrum for a sweep of level amplitude across the band: bins
  // [first, end) of `binHz` each, at the 8 kHz output rate.
  void Make(const std::complex<double>* response, size_t first, size_t end, double binHz);
  // The lobe at first - time, first + 1 - time, ... output samples from its peak (`count` of
  // them, into `out`); 0 beyond kReach.
  void Shifted(double time, int first, size_t count, std::complex<double>* out) const;

 private:
  std::array<std::complex<float>, kPoints> table_{};
};

}  // namespace zelvoran::dsp
