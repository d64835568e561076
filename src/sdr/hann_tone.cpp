// For a periodic Hann window the three bins about a tone's peak at bin k + d are, to a common
// complex factor, r(d + 1), r(d), r(d - 1) with alternating signs, and
// d = 2 Re((X[k-1] - X[k+1]) / (2 X[k] - X[k-1] - X[k+1])) holds exactly for a lone tone (to the
// order of 1/n). The response is the window's three Dirichlet kernels, exactly.
#include "sdr/hann_tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRounds = 4;  // of the joint estimate: two tones two bins apart settle in three

// sum over m < n of exp(2 pi i nu m / n), nu in bins.
std::complex<double> Dirichlet(double nu, size_t n) {
  const double size = static_cast<double>(n);
  nu -= size * std::round(nu / size);
  const double below = std::sin(kPi * nu / size);
  const double magnitude = std::abs(below) < 1e-12 ? size : std::sin(kPi * nu) / below;
  return std::polar(magnitude, kPi * nu * (size - 1) / size);
}

double Wrapped(double bin, size_t n) {
  const double size = static_cast<double>(n);
  return bin - size * std::floor(bin / size + 0.5);
}

size_t IndexOf(int64_t k, size_t n) {
  const auto size = static_cast<int64_t>(n);
  return static_cast<size_t>(((k % size) + size) % size);
}

}  // namespace

std::complex<double> HannResponse(const HannTone& tone, int64_t k, size_t n) {
  const double nu = tone.bin - static_cast<double>(k);
  return tone.amplitude *
         (0.5 * Dirichlet(nu, n) - 0.25 * Dirichlet(nu + 1, n) - 0.25 * Dirichlet(nu - 1, n));
}

HannTone HannPeak(std::complex<double> below, std::complex<double> at, std::complex<double> above,
                  int64_t k, size_t n) {
  const std::complex<double> across = 2.0 * at - below - above;
  double d = 0;
  if (std::abs(across) > 0) d = std::clamp(2 * ((below - above) / across).real(), -1.0, 1.0);
  HannTone tone{Wrapped(static_cast<double>(k) + d, n), {1, 0}};
  const std::complex<double> unit = HannResponse(tone, k, n);
  tone.amplitude = std::abs(unit) > 0 ? at / unit : 0;
  return tone;
}

void ResolveHannTones(const Iq* spectrum, size_t n, std::vector<HannTone>& tones) {
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < tones.size(); ++i) {
      const auto k = static_cast<int64_t>(std::llround(tones[i].bin));
      std::complex<double> x[3];
      for (int j = 0; j < 3; ++j) {
        x[j] = std::complex<double>(spectrum[IndexOf(k - 1 + j, n)]);
        if (round == 0) continue;  // the neighbours are not known yet
        for (size_t other = 0; other < tones.size(); ++other) {
          if (other != i) x[j] -= HannResponse(tones[other], k - 1 + j, n);
        }
      }
      tones[i] = HannPeak(x[0], x[1], x[2], k, n);
    }
  }
}

}  // namespace zelvoran::sdr
