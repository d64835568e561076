#include "sdr/click_train.h"

#include <cmath>

namespace zelvoran::sdr {

double ClickTrain::Tolerance() const {
  return (measured_ ? kLockedTolerance : kSeekTolerance) * nominal_;
}

void ClickTrain::Hear(double sample, std::vector<double>& pps) {
  Reach(sample, pps);
  if (!locked_) {
    Seek(sample, pps);
    return;
  }
  const double whole = std::max(1.0, std::round((sample - last_) / rate_));
  expected_ = last_ + whole * rate_;
  const double miss = std::abs(sample - expected_);
  if (miss > Tolerance() * whole) return;
  if (!pending_ || miss < std::abs(pendingAt_ - expected_)) {
    pending_ = true;
    pendingAt_ = sample;
  }
}

bool ClickTrain::Expects(double from, double to) const {
  if (!locked_) return true;
  const double nearest = std::max(1.0, std::round((0.5 * (from + to) - last_) / rate_));
  for (double whole = std::max(1.0, nearest - 1); whole <= nearest + 1; ++whole) {
    const double at = last_ + whole * rate_;
    const double reach = Tolerance() * whole;
    if (from <= at + reach && to >= at - reach) return true;
  }
  return false;
}

void ClickTrain::Reach(double sample, std::vector<double>& pps) {
  if (!locked_) return;
  if (pending_ && sample > pendingAt_ + 2 * Tolerance()) {
    pending_ = false;
    Accept(pendingAt_, pps);
  }
  if (sample - last_ > kLostAfter * rate_) {
    locked_ = false;
    measured_ = false;
    pending_ = false;
    rate_ = nominal_;
    recentCount_ = 0;
  }
}

// Three clicks a second apart by one clock: two impulses a second apart are not rare in a
// noisy band, three spaced alike are.
void ClickTrain::Seek(double sample, std::vector<double>& pps) {
  const size_t kept = std::min(recentCount_, kRecent);
  for (size_t i = 0; i < kept; ++i) {
    const double gap = sample - recent_[i];
    if (std::abs(gap - nominal_) > kSeekTolerance * nominal_) continue;
    for (size_t j = 0; j < kept; ++j) {
      if (std::abs(recent_[i] - recent_[j] - gap) > kLockedTolerance * nominal_) continue;
      locked_ = true;
      first_ = recent_[j];
      last_ = recent_[j];
      secondsSinceFirst_ = 0;
      pps.push_back(recent_[j]);
      Accept(recent_[i], pps);
      Accept(sample, pps);
      return;
    }
  }
  recent_[recentCount_++ % kRecent] = sample;
}

void ClickTrain::Accept(double sample, std::vector<double>& pps) {
  const double whole = std::max(1.0, std::round((sample - last_) / rate_));
  secondsSinceFirst_ += whole;
  last_ = sample;
  rate_ = (last_ - first_) / secondsSinceFirst_;
  measured_ = secondsSinceFirst_ >= 2;
  pps.push_back(sample);
}

}  // namespace zelvoran::sdr
