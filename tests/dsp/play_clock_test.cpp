// A recording's clock, held while the receiver is not listening, for a few seconds at most.
#include "dsp/play_clock.h"

#include <gtest/gtest.h>

namespace zelvoran::dsp {
namespace {

using std::chrono::seconds;

TEST(PlayClockTest, StopsWhileTheReceiverIsNotListeningForAtMostTheHold) {
  struct Look {
    int atS;
    bool listening;
    bool held;
    double due;  // recording seconds, at speed 10
  };
  struct Case {
    const char* what;
    std::vector<Look> looks;
  };
  // With the hold at 4 s, the reboot row is held from 2 s, still held at 5 s, and let go at the 7
  // s look, whose due stays 20; the second after that adds 10. In the last row the holds span 0 to
  // 3 s and 4 to 7 s: if the first counted towards the second, the limit would be passed by 7 s.
  const Case cases[] = {
      {"listening from the start", {{0, true, false, 0}, {2, true, false, 20}}},
      {"listening late",
       {{0, false, true, 0}, {2, false, true, 0}, {3, true, false, 0}, {5, true, false, 20}}},
      {"never listening: the hold ends",
       {{0, false, true, 0}, {3, false, true, 0}, {4, false, false, 0}, {6, false, false, 20}}},
      {"a reboot holds again, and so long only",
       {{0, true, false, 0},
        {1, true, false, 10},
        {2, false, true, 20},
        {5, false, true, 20},
        {7, false, false, 20},
        {8, true, false, 30}}},
      {"listening between looks starts the next hold afresh",
       {{0, false, true, 0}, {3, true, false, 0}, {4, false, true, 10}, {7, false, true, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlayClock::Clock::time_point start{};
    PlayClock clock(10, seconds(4), start);
    for (const Look& look : c.looks) {
      SCOPED_TRACE(look.atS);
      // Due goes first: Held is given no time, so it tells the state that this look left behind.
      EXPECT_DOUBLE_EQ(clock.Due(look.listening, start + seconds(look.atS)), look.due);
      EXPECT_EQ(clock.Held(), look.held);
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
