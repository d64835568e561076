// The computer's clock, the one every live time is read against.
#pragma once

#include <time.h>

namespace zelvoran::dsp {

inline double RealtimeSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace zelvoran::dsp
