// A bin of the grid covers the sweep's own frequency from bin * span to (bin + 1) * span; its
// echoes reach down by rate * longest delay. Its samples are those of its time after the sweep's
// 0 Hz moment, from bin * span / rate to (bin + 1) * span / rate, and a guard either side for the
// decimating filter.
#include "sdr/sweep_follower.h"

#include <cmath>
#include <limits>

namespace zelvoran::sdr {
namespace {

constexpr double kGuardS = 0.01;
// A tuner rounds its frequency: the first bin still fits when it lands this far above.
constexpr double kSlackHz = 1000;

}  // namespace

SweepFollower::SweepFollower(SweepFollowSetup setup)
    : setup_(std::move(setup)),
      half_(setup_.ionogram.bandUse * setup_.ionogram.sampleRate / 2),
      fromBin_(BinOf(setup_.fromHz)),
      toBin_(static_cast<int64_t>(std::ceil(setup_.toHz / setup_.ionogram.spanHz)) - 1) {}

int64_t SweepFollower::BinOf(double hz) const {
  return static_cast<int64_t>(std::floor(hz / setup_.ionogram.spanHz));
}

double SweepFollower::CentreForFirstBin(int64_t bin, double rate) const {
  return static_cast<double>(bin) * setup_.ionogram.spanHz + half_ -
         rate * setup_.ionogram.maxDelayS - kSlackHz;
}

int64_t SweepFollower::LastBinOf(double centreHz) const {
  return BinOf(centreHz + half_) - 1;
}

double SweepFollower::StartCentre(const KnownSounder& sounder) const {
  return CentreForFirstBin(fromBin_, sounder.rateHzPerS);
}

double SweepFollower::BinStartS(const Sweep& sweep, int64_t bin) const {
  return sweep.zeroS + static_cast<double>(bin) * setup_.ionogram.spanHz /
                           setup_.sounders[sweep.sounder].rateHzPerS;
}

double SweepFollower::EndS(const Sweep& sweep) const {
  return BinStartS(sweep, toBin_ + 1) + kGuardS;
}

// Of each sounder the first sweep not yet past the last bin; of those the one that starts first.
SweepFollower::Sweep SweepFollower::NextSweep(double nowS) const {
  Sweep best;
  double bestStart = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < setup_.sounders.size(); ++i) {
    const KnownSounder& s = setup_.sounders[i];
    Sweep sweep{i, 0, 0};
    const double endAfterZero = EndS(sweep);
    sweep.index =
        static_cast<int64_t>(std::floor((nowS - s.chirpS - endAfterZero) / s.periodS)) + 1;
    sweep.zeroS = static_cast<double>(sweep.index) * s.periodS + s.chirpS;
    const double start = BinStartS(sweep, fromBin_);
    if (start < bestStart) {
      best = sweep;
      bestStart = start;
    }
  }
  return best;
}

int64_t SweepFollower::LastBinToHear(const Sweep& sweep, double blockS) const {
  const double rate = setup_.sounders[sweep.sounder].rateHzPerS;
  const int64_t last = LastBinOf(tuned_);
  if (last >= toBin_) return last;
  // When the bins left after this tuning would all be lost to a retune at its end, it comes
  // earlier, so that the last bin is heard and the loss falls inside.
  const auto lost = static_cast<int64_t>(
      std::ceil((leadS_ + 2 * kGuardS + blockS) * rate / setup_.ionogram.spanHz));
  const auto first = static_cast<int64_t>(
      std::ceil((tuned_ - half_ + rate * setup_.ionogram.maxDelayS) / setup_.ionogram.spanHz));
  return std::max(first, std::min(last, toBin_ - lost - 1));
}

std::optional<double> SweepFollower::Retune(double nowS, double blockS) {
  if (setup_.sounders.empty()) return std::nullopt;
  if (!following_ || nowS >= EndS(*following_)) following_ = NextSweep(nowS);
  const Sweep& sweep = *following_;
  const double rate = setup_.sounders[sweep.sounder].rateHzPerS;
  double wanted = tuned_;
  if (nowS < BinStartS(sweep, fromBin_) - kGuardS) {
    wanted = CentreForFirstBin(fromBin_, rate);
  } else if (nowS >= BinStartS(sweep, LastBinToHear(sweep, blockS) + 1) + kGuardS) {
    // On to the first bin that starts once the device has settled.
    const double settled = nowS + leadS_ + kGuardS;
    const auto next =
        static_cast<int64_t>(std::ceil((settled - sweep.zeroS) * rate / setup_.ionogram.spanHz));
    if (next <= toBin_) wanted = CentreForFirstBin(next, rate);
  }
  if (wanted == tuned_) return std::nullopt;
  tuned_ = wanted;
  return wanted;
}

}  // namespace zelvoran::sdr
