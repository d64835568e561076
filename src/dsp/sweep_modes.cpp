// For given mode times the amplitudes are linear (a small least-squares solve); each time is
// moved in turn to where the modes explain the most energy (Newton steps on a parabola through
// three trials), until none moves. A mode is added where the strongest sample of what the modes
// found so far leave stands, while it is within kShare of the strongest mode and clear of the
// noise.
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
constexpr double kStepReach = 0.75;  // samples a time moves in one step
constexpr double kTrial = 0.05;      // samples either side: the parabola's trials
constexpr double kSettled = 0.005;   // samples: a time that moves less has settled
constexpr int kMostSteps = 4;
constexpr int kMostPasses = 4;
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
    ++count_;
    Place(count_ - 1, time);
    explained_ = Solve();
  }

  // Every time moved in turn to where the modes explain the most, until none moves.
  void Settle() {
    for (int pass = 0; pass < kMostPasses; ++pass) {
      double moved = 0;
      for (size_t k = 0; k < count_; ++k) moved = std::max(moved, Move(k));
      if (moved < kSettled) break;
    }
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

  // Mode k at `time`: its lobe, its products with the others' and with the window.
  void Place(size_t k, double time) {
    time_[k] = time;
    Column& column = column_[k];
    lobe_.Shifted(time, -kSpan, kSamples, column.data());
    for (size_t j = 0; j < count_; ++j) {
      std::complex<double> sum;
      for (size_t i = 0; i < kSamples; ++i) sum += std::conj(column_[j][i]) * column[i];
      gram_[j][k] = sum;
      gram_[k][j] = std::conj(sum);
    }
    std::complex<double> projection;
    for (int i = -kSpan; i <= kSpan; ++i) projection += std::conj(column[Index(i)]) * window_[i];
    projection_[k] = projection;
  }

  // The amplitudes for the present times, and the energy they explain; -inf when two modes
  // cannot be told apart.
  double Solve() {
    const size_t n = std::min(count_, kMostModes);  // so the compiler sees every row in bounds
    std::array<std::array<std::complex<double>, kMostModes + 1>, kMostModes> system{};
    for (size_t j = 0; j < n; ++j) {
      for (size_t k = 0; k < n; ++k) system[j][k] = gram_[j][k];
      system[j][n] = projection_[j];
    }
    // Gaussian elimination with partial pivoting.
    const double least = 1e-9 * std::abs(gram_[0][0]);
    for (size_t c = 0; c < n; ++c) {
      size_t pivot = c;
      for (size_t r = c + 1; r < n; ++r) {
        if (std::abs(system[r][c]) > std::abs(system[pivot][c])) pivot = r;
      }
      std::swap(system[c], system[pivot]);
      if (!(std::abs(system[c][c]) > least)) return -std::numeric_limits<double>::infinity();
      for (size_t r = c + 1; r < n; ++r) {
        const std::complex<double> factor = system[r][c] / system[c][c];
        for (size_t k = c; k <= n; ++k) system[r][k] -= factor * system[c][k];
      }
    }
    for (size_t c = n; c-- > 0;) {
      std::complex<double> sum = system[c][n];
      for (size_t k = c + 1; k < n; ++k) sum -= system[c][k] * amplitude_[k];
      amplitude_[c] = sum / system[c][c];
    }
    double explained = 0;
    for (size_t k = 0; k < n; ++k) {
      explained += std::real(std::conj(projection_[k]) * amplitude_[k]);
    }
    return explained;
  }

  double ExplainedAt(size_t k, double time) {
    Place(k, time);
    return Solve();
  }

  // Mode k's time, kept kGap from the others' and within the window's reach; how far it moved.
  double Move(size_t k) {
    double from = -BasebandWindow::kReach;
    double to = BasebandWindow::kReach;
    for (size_t j = 0; j < count_; ++j) {
      if (j == k) continue;
      if (time_[j] < time_[k]) from = std::max(from, time_[j] + kGap);
      if (time_[j] > time_[k]) to = std::min(to, time_[j] - kGap);
    }
    const double start = time_[k];
    double time = start;
    double explained = explained_;
    for (int step = 0; step < kMostSteps; ++step) {
      const double before = ExplainedAt(k, time - kTrial);
      const double after = ExplainedAt(k, time + kTrial);
      const double bend = before + after - 2 * explained;
      // The parabola's top, or a full step uphill where the energy is not bent down.
      double move = bend < 0 ? kTrial * (before - after) / (2 * bend) : 0;
      if (bend >= 0) move = after > before ? kStepReach : -kStepReach;
      move = std::clamp(move, -kStepReach, kStepReach);
      double next = std::clamp(time + move, from, to);
      double trial = ExplainedAt(k, next);
      if (trial < explained) {
        next = (time + next) / 2;
        trial = ExplainedAt(k, next);
      }
      if (!(trial >= explained)) break;
      const double moved = std::abs(next - time);
      time = next;
      explained = trial;
      if (moved < kSettled) break;
    }
    ExplainedAt(k, time);
    explained_ = Solve();
    return std::abs(time - start);
  }

  const BasebandWindow& window_;
  const SweepLobe& lobe_;
  size_t count_ = 0;
  double explained_ = 0;
  std::array<double, kMostModes> time_{};
  std::array<Column, kMostModes> column_{};
  std::array<std::array<std::complex<double>, kMostModes>, kMostModes> gram_{};
  std::array<std::complex<double>, kMostModes> projection_{};
  std::array<std::complex<double>, kMostModes> amplitude_{};
};

// Where between samples i - 1 and i + 1 the parabola through their powers tops.
double TopNear(int i, double below, double at, double above) {
  const double bend = below - 2 * at + above;
  return i + (bend < 0 ? std::clamp(0.5 * (below - above) / bend, -0.5, 0.5) : 0.0);
}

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
    fit.Add(TopNear(next, std::norm(fit.Residual(next - 1)), nextPower,
                    std::norm(fit.Residual(next + 1))));
    fit.Settle();
  }
  if (fit.Count() == 1) return {peak, std::norm(window.At(peak)), 1};
  const size_t best = fit.Strongest();
  const BasebandWindow alone = fit.Without(best);
  const double at = alone.PeakWithin(fit.Time(best) - 0.5, fit.Time(best) + 0.5);
  return {at, std::norm(alone.At(at)), fit.Count()};
}

}  // namespace zelvoran::dsp
