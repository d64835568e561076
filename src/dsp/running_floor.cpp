// The median of a block's mean power over plain noise lies a little under the mean (the mean
// of 64 correlated exponential samples is skewed); the factor brings it back so that a level
// over the floor is over the noise's mean power, as before.
#include "dsp/running_floor.h"

#include <algorithm>

namespace zelvoran::dsp {
namespace {

constexpr double kMedianToMean = 1.02;

}  // namespace

void RunningFloor::Add(double power) {
  ring_[static_cast<size_t>(added_ % static_cast<int64_t>(kSize))] = power;
  Insert(power);
  ++added_;
}

bool RunningFloor::Next(bool ending, double& floor) {
  if (given_ >= added_ || (!ending && added_ <= given_ + kReach)) return false;
  while (oldest_ < given_ - kReach) {
    Remove(ring_[static_cast<size_t>(oldest_ % static_cast<int64_t>(kSize))]);
    ++oldest_;
  }
  floor = kMedianToMean * sorted_[count_ / 2];
  ++given_;
  return true;
}

void RunningFloor::Insert(double power) {
  const auto at = std::upper_bound(sorted_.begin(), sorted_.begin() + count_, power);
  std::copy_backward(at, sorted_.begin() + count_, sorted_.begin() + count_ + 1);
  *at = power;
  ++count_;
}

void RunningFloor::Remove(double power) {
  const auto at = std::lower_bound(sorted_.begin(), sorted_.begin() + count_, power);
  std::copy(at + 1, sorted_.begin() + count_, at);
  --count_;
}

}  // namespace zelvoran::dsp
