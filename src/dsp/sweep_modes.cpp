// For given mode times the amplitudes are linear (a small least-squares solve); the times are
// found by maximising the energy the modes explain, one time at a time over a golden-section
// search, until none moves. A mode is added where the strongest sample of what the modes found
// so far leave stands, while it is within kShare of the strongest mode and clear of the noise.
#include "dsp/sweep_modes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>

namespace zelvoran::dsp {
namespace {

constexpr size_t kMostModes = 4;
constexpr double kShare = 0.1;       // a mode 10 dB under the strongest still leans on it
constexpr double kOverFloor = 10;    // and 10 dB over the noise
constexpr double kGap = 2;           // samples: modes apart, outside each other's main lobe
constexpr double kStepReach = 0.75;  // samples a time moves in one search
constexpr double kSettled = 1e-3;    // samples: a pass that moves no time further ends
constexpr int kMostPasses = 8;
constexpr int kSpan = BasebandWindow::kSpan;
constexpr size_t kSamples = 2 * kSpan + 1;

using Column = std::array<std::complex<double>, kSamples>;

class ModeFit {
 public:
  ModeFit(const BasebandWindow& window, const SweepLobe& lobe) : window_(window), lobe_(lobe) {}

  size_t Count() const { return count_; }
  double Time(size_t k) const { return time_[k]; }
  const std::complex<double>& Amplitude(size_t k) const { return amplitude_[k]; }

  void Add(double time) {
    time_[count_] = time;
    Tabulate(count_, time);
    ++count_;
    Solve();
  }

  // Every time moved in turn to where the modes explain the most, until none moves.
  void Settle() {
    for (int pass = 0; pass < kMostPasses; ++pass) {
      double moved = 0;
      for (size_t k = 0; k < count_; ++k) {
        const double before = time_[k];
        Move(k);
        moved = std::max(moved, std::abs(time_[k] - before));
      }
      if (moved < kSettled) break;
    }
    Solve();
  }

  // What the modes leave at sample i.
  std::complex<double> Residual(int i) const {
    std::complex<double> r = window_[i];
    for (size_t k = 0; k < count_; ++k) r -= amplitude_[k] * column_[k][Index(i)];
    return r;
  }

  size_t Strongest() const {
    size_t best = 0;
    for (size_t k = 1; k < count_; ++k) {
      if (std::norm(amplitude_[k]) > std::norm(amplitude_[best])) best = k;
    }
    return best;
  }

  // The window with every mode but `kept` taken away.
  BasebandWindow Without(size_t kept) const {
    BasebandWindow alone = window_;
    for (int i = -kSpan; i <= kSpan; ++i) {
      for (size_t k = 0; k < count_; ++k) {
        if (k != kept) alone[i] -= amplitude_[k] * column_[k][Index(i)];
      }
    }
    return alone;
  }

  bool Clear(double time) const {
    for (size_t k = 0; k < count_; ++k) {
      if (std::abs(time - time_[k]) < kGap) return false;
    }
    return true;
  }

 private:
  static size_t Index(int i) { return static_cast<size_t>(i + kSpan); }

  void Tabulate(size_t k, double time) {
    for (int i = -kSpan; i <= kSpan; ++i) column_[k][Index(i)] = lobe_.At(i - time);
  }

  // The amplitudes for the present times; the energy they explain, or -inf when two modes
  // cannot be told apart.
  double Solve() {
    std::array<std::array<std::complex<double>, kMostModes + 1>, kMostModes> system{};
    for (size_t j = 0; j < count_; ++j) {
      for (size_t k = 0; k < count_; ++k) {
        std::complex<double> sum;
        for (size_t i = 0; i < kSamples; ++i) sum += std::conj(column_[j][i]) * column_[k][i];
        system[j][k] = sum;
      }
      std::complex<double> projection;
      for (int i = -kSpan; i <= kSpan; ++i) {
        projection += std::conj(column_[j][Index(i)]) * window_[i];
      }
      system[j][count_] = projection;
      projections_[j] = projection;
    }
    // Gaussian elimination with partial pivoting.
    for (size_t c = 0; c < count_; ++c) {
      size_t pivot = c;
      for (size_t r = c + 1; r < count_; ++r) {
        if (std::abs(system[r][c]) > std::abs(system[pivot][c])) pivot = r;
      }
      std::swap(system[c], system[pivot]);
      if (std::abs(system[c][c]) < 1e-9 * std::abs(system[0][0]) || system[c][c] == 0.0) {
        return -std::numeric_limits<double>::infinity();
      }
      for (size_t r = c + 1; r < count_; ++r) {
        const std::complex<double> factor = system[r][c] / system[c][c];
        for (size_t k = c; k <= count_; ++k) system[r][k] -= factor * system[c][k];
      }
    }
    for (size_t c = count_; c-- > 0;) {
      std::complex<double> sum = system[c][count_];
      for (size_t k = c + 1; k < count_; ++k) sum -= system[c][k] * amplitude_[k];
      amplitude_[c] = sum / system[c][c];
    }
    double explained = 0;
    for (size_t k = 0; k < count_; ++k)
      explained += std::real(std::conj(projections_[k]) * amplitude_[k]);
    return explained;
  }

  // Mode k's time, within kStepReach of where it is and kGap of the others.
  void Move(size_t k) {
    double from = std::max<double>(time_[k] - kStepReach, -BasebandWindow::kReach);
    double to = std::min<double>(time_[k] + kStepReach, BasebandWindow::kReach);
    for (size_t j = 0; j < count_; ++j) {
      if (j == k) continue;
      if (time_[j] < time_[k]) from = std::max(from, time_[j] + kGap);
      if (time_[j] > time_[k]) to = std::min(to, time_[j] - kGap);
    }
    if (!(from < to)) return;
    const auto explained = [&](double time) {
      Tabulate(k, time);
      return Solve();
    };
    const double ratio = 0.6180339887498949;
    double a = from, b = to;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double ec = explained(c), ed = explained(d);
    while (b - a > kSettled) {
      if (ec > ed) {
        b = d;
        d = c;
        ed = ec;
        c = b - ratio * (b - a);
        ec = explained(c);
      } else {
        a = c;
        c = d;
        ec = ed;
        d = a + ratio * (b - a);
        ed = explained(d);
      }
    }
    time_[k] = (a + b) / 2;
    Tabulate(k, time_[k]);
  }

  const BasebandWindow& window_;
  const SweepLobe& lobe_;
  size_t count_ = 0;
  std::array<double, kMostModes> time_{};
  std::array<Column, kMostModes> column_{};
  std::array<std::complex<double>, kMostModes> amplitude_{};
  std::array<std::complex<double>, kMostModes> projections_{};
};

}  // namespace

StrongestMode FindStrongestMode(const BasebandWindow& window, const SweepLobe& lobe, double floor) {
  const double peak = window.PeakWithin(-1, 1);
  ModeFit fit(window, lobe);
  fit.Add(peak);
  while (fit.Count() < kMostModes) {
    const double least =
        std::max(kShare * std::norm(fit.Amplitude(fit.Strongest())), kOverFloor * floor);
    int next = 0;
    double nextPower = least;
    for (int i = -BasebandWindow::kReach; i <= BasebandWindow::kReach; ++i) {
      const double power = std::norm(fit.Residual(i));
      if (power > nextPower && fit.Clear(i) && power >= std::norm(fit.Residual(i - 1)) &&
          power >= std::norm(fit.Residual(i + 1))) {
        next = i;
        nextPower = power;
      }
    }
    if (nextPower == least) break;
    fit.Add(next);
    fit.Settle();
  }
  if (fit.Count() == 1) return {peak, std::norm(window.At(peak)), 1};
  const size_t best = fit.Strongest();
  const BasebandWindow alone = fit.Without(best);
  const double at = alone.PeakWithin(fit.Time(best) - 0.5, fit.Time(best) + 0.5);
  return {at, std::norm(alone.At(at)), fit.Count()};
}

}  // namespace zelvoran::dsp
