// 1193180 / 65536 ticks a second, counted from the monotonic clock.
#include "platform/ticks.h"

#include <chrono>

namespace zelvoran {

uint32_t ClockTicks::Ticks() {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return static_cast<uint32_t>(static_cast<uint64_t>(us) * 1193180 / 65536 / 1000000);
}

}  // namespace zelvoran
