// The time base's fields: written by the time base alone, read by the detections, the
// waterfalls and the statistics. Times of day are UTC seconds since midnight; -1 means not set.
#pragma once

#include <cstdint>

namespace zelvoran {

struct TimeBaseState {
  long double PpsTime = 0;
  int32_t NmeaTime = 0;
  int32_t SampleCount = 0;
  uint16_t PpsSampleOffset = 0;  // 13-bit codec sample index of the PPS edge
  long double PpsFraction = 0;   // position of the edge inside that sample, 0..255/256
};

}  // namespace zelvoran
