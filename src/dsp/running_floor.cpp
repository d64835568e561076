// The median of a block's mean power over plain noise lies a little under the mean (the mean
// of 64 correlated exponential samples is skewed); the factor brings it back so that a level
// over the floor is over the noise's mean power, as before.
//
// The window is kept sorted. A block comes in as the oldest goes out, so the one taking the
// other's place moves only the values between the two, one step each.
#include "dsp/running_floor.h"

#include <algorithm>

#include "dsp/sorted_replace.h"

namespace zelvoran::dsp {
namespace {

constexpr double kMedianToMean = 1.02;

}  // namespace

void RunningFloor::Add(double power) {
  ring_[Ring(added_)] = power;
  ++added_;
}

bool RunningFloor::Next(bool ending, double& floor) {
  if (given_ >= added_ || (!ending && added_ <= given_ + kReach)) return false;
  for (; oldest_ < given_ - kReach; ++oldest_) {
    if (sorted_ < added_) {
      Replace(ring_[Ring(oldest_)], ring_[Ring(sorted_++)]);
    } else {
      Remove(ring_[Ring(oldest_)]);
    }
  }
  for (; sorted_ < added_; ++sorted_) Insert(ring_[Ring(sorted_)]);
  floor = kMedianToMean * window_[count_ / 2];
  ++given_;
  return true;
}

void RunningFloor::Insert(double power) {
  const auto at = std::upper_bound(window_.begin(), window_.begin() + count_, power);
  std::copy_backward(at, window_.begin() + count_, window_.begin() + count_ + 1);
  *at = power;
  ++count_;
}

void RunningFloor::Remove(double power) {
  const auto at = std::lower_bound(window_.begin(), window_.begin() + count_, power);
  std::copy(at + 1, window_.begin() + count_, at);
  --count_;
}

void RunningFloor::Replace(double out, double in) {
  ReplaceSorted(window_.data(), count_, out, in);
}

}  // namespace zelvoran::dsp
