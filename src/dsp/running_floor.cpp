// The median of a block's mean power over plain noise lies a little under the mean (the mean
// of 64 correlated exponential samples is skewed); the factor brings it back so that a level
// over the floor is over the noise's mean power, as before.
//
// The window is kept sorted. A block comes in as the oldest goes out, so the one taking the
// other's place moves only the values between the two, one step each.
#include "dsp/running_floor.h"

#include <algorithm>

#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

constexpr double kMedianToMean = 1.02;

struct Places {
  size_t under;  // values under `out`
  size_t below;  // values under `in`
};

ZELVORAN_WIDE_VECTORS
Places Count(const double* values, size_t count, double out, double in) {
  size_t under = 0;
  size_t below = 0;
  for (size_t i = 0; i < count; ++i) {
    under += values[i] < out ? 1 : 0;
    below += values[i] < in ? 1 : 0;
  }
  return {under, below};
}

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

// Where the two go is counted over the whole window in one loop that the compiler vectorises,
// rather than searched for with branches that go either way at random.
void RunningFloor::Replace(double out, double in) {
  const Places places = Count(window_.data(), count_, out, in);
  const size_t from = places.under;                     // the first equal to `out`
  const size_t to = places.below - (out < in ? 1 : 0);  // once `out` is gone
  if (to > from) {
    std::copy(window_.begin() + from + 1, window_.begin() + to + 1, window_.begin() + from);
  } else if (to < from) {
    std::copy_backward(window_.begin() + to, window_.begin() + from, window_.begin() + from + 1);
  }
  window_[to] = in;
}

}  // namespace zelvoran::dsp
