// When a stream's frames were sampled, where all the sound system says is when each block
// arrives: a block cannot arrive before its last frame was sampled, and a loaded machine only
// ever makes it later. The earliest arrivals against the frames counted mark the converter's
// clock; between them it is let drift by the most a card's clock is off, so that a late
// block moves no time.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zelvoran::dsp {

class ArrivalClock {
 public:
  explicit ArrivalClock(double rate) : rate_(rate) {}

  // A block of `frames` arrived at `arrived` (the computer's clock, seconds); returns when
  // its first frame was sampled.
  double Block(uint64_t frames, double arrived) {
    const double first = static_cast<double>(counted_);
    counted_ += frames;
    const double offset = arrived - static_cast<double>(counted_) / rate_;
    const double drifted = offset_ + kMostDrift * (arrived - lastArrival_);
    offset_ = std::isnan(offset_) || offset < drifted ? offset : drifted;
    lastArrival_ = arrived;
    return offset_ + first / rate_;
  }
  // Frames were lost before the next block: the count no longer tells the clock.
  void Lost() { offset_ = std::numeric_limits<double>::quiet_NaN(); }

 private:
  static constexpr double kMostDrift = 200e-6;  // seconds a second
  const double rate_;
  uint64_t counted_ = 0;
  double offset_ = std::numeric_limits<double>::quiet_NaN();  // arrival less frames counted
  double lastArrival_ = 0;
};

}  // namespace zelvoran::dsp
