#include "dsp/play_clock.h"

namespace zelvoran::dsp {

PlayClock::PlayClock(double speed, Clock::duration mostHeld, Clock::time_point now)
    : speed_(speed), mostHeld_(mostHeld), last_(now) {}

// The time since the last look counts as played unless that look held the recording.
double PlayClock::Due(bool listening, Clock::time_point now) {
  if (!held_) played_ += now - last_;
  last_ = now;
  if (!listening && !deaf_) deafSince_ = now;
  deaf_ = !listening;
  held_ = deaf_ && now - deafSince_ < mostHeld_;
  return std::chrono::duration<double>(played_).count() * speed_;
}

}  // namespace zelvoran::dsp
