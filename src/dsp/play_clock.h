// How much of a recording is due: the wall time it has been let play, times its speed. A
// recording can wait where live input cannot, so it is held, its clock stopped, while the
// receiver is not listening (the line not yet at the stream's rate, or the boot code running):
// its first seconds then reach a receiver that is still starting. A hold lasts at most
// `mostHeld` at a time, so a listener that never sets the line still gets the stream.
#pragma once

#include <chrono>

namespace zelvoran::dsp {

class PlayClock {
 public:
  using Clock = std::chrono::steady_clock;

  PlayClock(double speed, Clock::duration mostHeld, Clock::time_point now);

  // Seconds of the recording due at `now`, the receiver listening or not since the last look.
  double Due(bool listening, Clock::time_point now);
  // The last look held the recording.
  bool Held() const { return held_; }

 private:
  const double speed_;
  const Clock::duration mostHeld_;
  Clock::time_point last_;
  Clock::duration played_{0};
  Clock::time_point deafSince_;  // when the receiver stopped listening
  bool deaf_ = false;
  bool held_ = false;
};

}  // namespace zelvoran::dsp
