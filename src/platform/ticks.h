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

// Ticks of the monotonic clock, 65536 an hour as the PC's timer gave them.
class ClockTicks : public TickCounter {
 public:
  uint32_t Ticks() override;
};

}  // namespace zelvoran
