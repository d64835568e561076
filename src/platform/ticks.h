// The time-of-day tick counter the loader's waits count in: about 18.2 ticks a second.
#pragma once

#include <cstdint>

namespace zelvoran {

class TickCounter {
 public:
  virtual uint32_t Ticks() = 0;

 protected:
  ~TickCounter() = default;
};

// The tick count after that many microseconds of the clock, modulo 2^32.
uint32_t TicksAfter(uint64_t microseconds);

// Ticks of the monotonic clock, 65536 an hour as the PC's timer gave them.
class ClockTicks : public TickCounter {
 public:
  uint32_t Ticks() override;
};

}  // namespace zelvoran
