// Blocks timed by their arrival on a simulated clock: a busy machine delays some of them,
// none arrives before it was sampled, and the card's clock is off from the computer's.
#include "dsp/arrival_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zelvoran::dsp {
namespace {

TEST(ArrivalClockTest, LateBlocksMoveNoTime) {
  constexpr double kRate = 48000;
  constexpr uint64_t kBlock = 4080;
  for (const double ppm : {-80.0, 0.0, 80.0}) {
    SCOPED_TRACE(ppm);
    ArrivalClock clock(kRate);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> delay(0.0005, 0.002);  // the driver's own
    std::uniform_real_distribution<double> chance(0, 1);
    const double start = 1'800'000'000.25;
    double stalledUntil = 0;
    for (uint64_t frames = 0; frames < 48000 * 120; frames += kBlock) {
      const double sampled = start + static_cast<double>(frames) / (kRate * (1 + ppm * 1e-6));
      const double ended = sampled + static_cast<double>(kBlock) / (kRate * (1 + ppm * 1e-6));
      // Now and then the machine holds the reader up to 0.3 s: the blocks sampled meanwhile
      // arrive together when it goes on.
      if (chance(random) < 0.05) stalledUntil = ended + 0.3 * chance(random);
      const double timed = clock.Block(kBlock, std::max(ended + delay(random), stalledUntil));
      if (frames > 48000 * 2) {
        EXPECT_NEAR(timed, sampled, 0.004) << frames;
      }
    }
  }
}

TEST(ArrivalClockTest, LostFramesStartTheClockAgain) {
  ArrivalClock clock(8000);
  EXPECT_DOUBLE_EQ(clock.Block(800, 100.1), 100.0);
  EXPECT_DOUBLE_EQ(clock.Block(800, 100.2), 100.1);
  clock.Lost();  // 0.5 s lost: the count is 0.5 s behind the card
  EXPECT_DOUBLE_EQ(clock.Block(800, 100.8), 100.7);
}

}  // namespace
}  // namespace zelvoran::dsp
