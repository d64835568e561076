// The board stand-in's port entry.
#include "board/sim_options.h"

#include <gtest/gtest.h>

namespace zelvoran::board {
namespace {

TEST(SimOptionsTest, EntriesAndSpeeds) {
  EXPECT_TRUE(IsSimDevice("sim"));
  EXPECT_TRUE(IsSimDevice(" sim,speed=60"));
  EXPECT_FALSE(IsSimDevice("/dev/ttyS0"));
  EXPECT_FALSE(IsSimDevice("simple"));
  EXPECT_EQ(ParseSimOptions("sim")->speed, 1.0);
  EXPECT_EQ(ParseSimOptions("sim,speed=60")->speed, 60.0);
  EXPECT_EQ(ParseSimOptions("sim, speed = 0.5")->speed, 0.5);
  for (const char* bad :
       {"sim,speed=0", "sim,speed=-1", "sim,speed=fast", "sim,colour=red", "sim,speed", "sim,",
        "sim,speed=0x10", "sim,speed=inf", "sim,speed=100001"}) {
    EXPECT_FALSE(ParseSimOptions(bad)) << bad;
  }
}

}  // namespace
}  // namespace zelvoran::board
