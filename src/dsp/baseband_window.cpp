#include "dsp/baseband_window.h"

#include <cmath>
#include <cstdlib>

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// sin(pi (u - i)) is sin(pi u) with the sign of i's parity, and the window's cosine turns by
// a fixed step from one tap to the next: one sine and one turn per point.
std::complex<double> BasebandWindow::At(double u) const {
  const long centre = std::lround(u);
  const double sine = std::sin(kPi * u);
  const std::complex<double> turn = std::polar(1.0, -kPi / (kHalfTaps + 1));
  std::complex<double> window =
      std::polar(1.0, kPi * (u - static_cast<double>(centre - kHalfTaps)) / (kHalfTaps + 1));
  std::complex<double> sum;
  for (long i = centre - kHalfTaps; i <= centre + kHalfTaps; ++i, window *= turn) {
    if (std::labs(i) > kSpan) continue;
    const double x = u - static_cast<double>(i);
    const double sinc = std::abs(x) < 1e-12 ? 1 : (i % 2 == 0 ? sine : -sine) / (kPi * x);
    sum += (*this)[static_cast<int>(i)] * (sinc * (0.5 + 0.5 * window.real()));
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
