// 1193180 / 65536 ticks a second, counted from the monotonic clock.
#include "platform/ticks.h"

#include <chrono>

namespace zelvoran {

uint32_t TicksAfter(uint64_t microseconds) {
  // Whole tick periods of 65536 s (1193180 ticks each) first, so that no product leaves
  // 64 bits however long the machine has been up; the count wraps at 32 bits as the PC's did.
  constexpr uint64_t kUsPerBlock = 65536ull * 1000000ull;
  constexpr uint64_t kTicksPerBlock = 1193180;
  const uint64_t blocks = microseconds / kUsPerBlock;
  const uint64_t rest = microseconds % kUsPerBlock;
  return static_cast<uint32_t>(blocks * kTicksPerBlock + rest * kTicksPerBlock / kUsPerBlock);
}

uint32_t ClockTicks::Ticks() {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return TicksAfter(static_cast<uint64_t>(us));
}

}  // namespace zelvoran
