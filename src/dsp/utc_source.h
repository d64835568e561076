// Names the UTC second of each PPS edge: NMEA sentences or gpsd for live input.
#pragma once

#include <cstdint>

namespace zelvoran::dsp {

class UtcSource {
 public:
  virtual ~UtcSource() = default;
  // The UTC second of day (0..86399) of a PPS edge the computer's clock saw at hostSeconds
  // (CLOCK_REALTIME), or -1 while it is not known (no fix yet).
  virtual int32_t SecondOfEdge(double hostSeconds) = 0;
  // The UTC second of day of the edge nearest hostSeconds, a time where an edge is expected
  // but none was seen; it must not change how edges are named. -1 while not known.
  virtual int32_t SecondNear(double hostSeconds) = 0;
};

}  // namespace zelvoran::dsp
