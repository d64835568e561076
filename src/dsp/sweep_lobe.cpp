// Tabulated once per set of weights (a few thousand points of a few hundred bins), read with a
// cubic through the four nearest points: the baseband lobe turns at most a tenth of a radian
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

// The points of one call lie a whole number of samples apart, so all share the cubic's weights
// (Catmull-Rom's).
void SweepLobe::Shifted(double time, int first, size_t count, std::complex<double>* out) const {
  const double x = (static_cast<double>(first) - time + kReach) * kSteps;
  const double whole = std::floor(x);
  const double t = x - whole;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double w0 = 0.5 * (-t + 2 * t2 - t3);
  const double w1 = 1 + 0.5 * (3 * t3 - 5 * t2);
  const double w2 = 0.5 * (t + 4 * t2 - 3 * t3);
  const double w3 = 0.5 * (t3 - t2);
  auto i = static_cast<long>(whole);
  for (size_t j = 0; j < count; ++j, i += kSteps) {
    if (i < 1 || i + 2 >= static_cast<long>(kPoints)) {
      out[j] = {};
      continue;
    }
    const auto at = static_cast<size_t>(i);
    out[j] = std::complex<double>(table_[at - 1]) * w0 + std::complex<double>(table_[at]) * w1 +
             std::complex<double>(table_[at + 1]) * w2 + std::complex<double>(table_[at + 2]) * w3;
  }
}

}  // namespace zelvoran::dsp
