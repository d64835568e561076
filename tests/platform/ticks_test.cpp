// The tick counter's arithmetic, at clock values of a long uptime.
#include "platform/ticks.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

TEST(TicksTest, CountsEighteenPointTwoASecondAtAnyUptime) {
  constexpr uint64_t kSecond = 1'000'000;
  constexpr uint64_t kDay = 86'400 * kSecond;
  const struct {
    uint64_t us;
    uint32_t ticks;
  } cases[] = {
      {0, 0},
      {kSecond, 18},               // 18.2065
      {3600 * kSecond, 65543},     // an hour: 65543.2
      {65536 * kSecond, 1193180},  // one whole block of 65536 s
      {180 * kDay, 283'147'207},   // past where a 64-bit product of the clock overflowed
      {2730 * kDay, 4'294'399'306},
      {2731 * kDay, 1'005'050},     // the 32-bit count has wrapped, as the PC's did
      {UINT64_MAX, 1'050'033'604},  // the clock's own end
  };
  for (const auto& c : cases) EXPECT_EQ(TicksAfter(c.us), c.ticks) << c.us;
}

TEST(TicksTest, ClockTicksRunForward) {
  ClockTicks clock;
  const uint32_t first = clock.Ticks();
  EXPECT_LE(clock.Ticks() - first, 1u);
}

}  // namespace
}  // namespace zelvoran
