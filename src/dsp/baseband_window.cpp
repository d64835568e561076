#include "dsp/baseband_window.h"

#include <cmath>
#include <cstdlib>

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double x) {
  return x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
}

}  // namespace

std::complex<double> BasebandWindow::At(double u) const {
  const long centre = std::lround(u);
  std::complex<double> sum;
  for (long i = centre - kHalfTaps; i <= centre + kHalfTaps; ++i) {
    if (std::labs(i) > kSpan) continue;
    const double x = u - static_cast<double>(i);
    const double window = 0.5 + 0.5 * std::cos(kPi * x / (kHalfTaps + 1));
    sum += (*this)[static_cast<int>(i)] * (Sinc(x) * window);
  }
  return sum;
}

// Golden-section search.
double BasebandWindow::PeakWithin(double from, double to) const {
  const double ratio = 0.6180339887498949;
  double a = from, b = to;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double pc = std::norm(At(c)), pd = std::norm(At(d));
  for (int k = 0; k < 40; ++k) {
    if (pc > pd) {
      b = d;
      d = c;
      pd = pc;
      c = b - ratio * (b - a);
      pc = std::norm(At(c));
    } else {
      a = c;
      c = d;
      pc = pd;
      d = a + ratio * (b - a);
      pd = std::norm(At(d));
    }
  }
  return (a + b) / 2;
}

}  // namespace zelvoran::dsp
