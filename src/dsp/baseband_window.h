// The matched filter's output about a peak, taken down to baseband (the passband's middle at
// 0 Hz): smooth enough there for a windowed-sinc interpolation between its samples.
#pragma once

#include <array>
#include <complex>

namespace zelvoran::dsp {

class BasebandWindow {
 public:
  static constexpr int kHalfTaps = 12;  // of the interpolating kernel
  static constexpr int kReach = 24;     // 3 ms either side of the middle: a sweep's modes
  static constexpr int kSpan = kReach + kHalfTaps + 2;

  // Sample i of -kSpan..kSpan.
  std::complex<double>& operator[](int i) { return samples_[static_cast<size_t>(i + kSpan)]; }
  const std::complex<double>& operator[](int i) const {
    return samples_[static_cast<size_t>(i + kSpan)];
  }
  // The output `u` samples from the middle.
  std::complex<double> At(double u) const;
  // Where the envelope is greatest on [from, to], within a thousandth of a sample.
  double PeakWithin(double from, double to) const;

 private:
  std::array<std::complex<double>, 2 * kSpan + 1> samples_{};
};

}  // namespace zelvoran::dsp
