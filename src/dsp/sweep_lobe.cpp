// Tabulated once per set of weights (a few thousand points of a few hundred bins), read with a
// cubic through the four nearest points: the baseband lobe turns at most a fifth of a radian
// between points, so the table is far finer than the output's noise.
#include "dsp/sweep_lobe.h"

#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOutputRate = 8000;

// The baseband output `tau` samples after the sweep's moment.
std::complex<double> Response(const std::complex<double>* response, size_t first, size_t end,
                              double binHz, double tau) {
  const double turn = 2 * kPi * binHz * tau / kOutputRate;  // per bin
  const std::complex<double> step = std::polar(1.0, turn);
  std::complex<double> rotation =
      std::polar(1.0, 2 * kPi * (binHz * static_cast<double>(first) - SweepLobe::kCentreHz) * tau /
                          kOutputRate);
  std::complex<double> sum;
  for (size_t k = first; k < end; ++k, rotation *= step) sum += response[k] * rotation;
  return sum;
}

}  // namespace

void SweepLobe::Make(const std::complex<double>* response, size_t first, size_t end, double binHz) {
  const auto at = [&](double tau) { return Response(response, first, end, binHz, tau); };
  // The envelope's maximum, which a compensation may move from the sweep's moment: on a grid
  // of the table's step, then by halving the step about the best point.
  double peak = 0;
  double best = 0;
  for (int j = -8 * kSteps; j <= 8 * kSteps; ++j) {
    const double tau = static_cast<double>(j) / kSteps;
    const double power = std::norm(at(tau));
    if (power > best) {
      best = power;
      peak = tau;
    }
  }
  for (double step = 0.5 / kSteps; step > 1e-6; step /= 2) {
    for (const double tau : {peak - step, peak + step}) {
      const double power = std::norm(at(tau));
      if (power > best) {
        best = power;
        peak = tau;
      }
    }
  }
  if (best == 0) return;
  const std::complex<double> top = at(peak);
  for (size_t j = 0; j < kPoints; ++j) {
    const double tau = static_cast<double>(j) / kSteps - kReach;
    table_[j] = std::complex<float>(at(peak + tau) / top);
  }
}

std::complex<double> SweepLobe::At(double tau) const {
  const double x = (tau + kReach) * kSteps;
  if (!(x >= 1 && x < static_cast<double>(kPoints) - 2)) return {};
  const auto i = static_cast<size_t>(x);
  const double t = x - static_cast<double>(i);
  const std::complex<double> p0(table_[i - 1]), p1(table_[i]), p2(table_[i + 1]), p3(table_[i + 2]);
  // Catmull-Rom.
  return p1 + 0.5 * t *
                  (p2 - p0 +
                   t * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + t * (3.0 * (p1 - p2) + p3 - p0)));
}

}  // namespace zelvoran::dsp
