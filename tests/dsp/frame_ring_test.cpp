// The hand-over from a sound card's callback: blocks kept whole and in order across the
// ring's end, each frame with its own time, and a block that finds no room dropped whole.
#include "dsp/frame_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvoran::dsp {
namespace {

constexpr double kRate = 1000;

// Stereo frame i: (i, -i).
std::vector<float> Frames(int first, int count) {
  std::vector<float> f;
  for (int i = first; i < first + count; ++i) {
    f.push_back(static_cast<float>(i));
    f.push_back(static_cast<float>(-i));
  }
  return f;
}

TEST(FrameRingTest, BlocksComeOutWholeInOrderWithTheirTimesAcrossTheEnd) {
  FrameRing ring(10, 2, 4);
  std::vector<float> out(2 * 10);
  double host = 0;
  int next = 0;    // frame number expected next
  int pushed = 0;  // frame numbers handed in
  for (int round = 0; round < 6; ++round) {
    // Two blocks of 4 frames, each stamped with the time of its first frame.
    for (int b = 0; b < 2; ++b, pushed += 4) {
      ASSERT_TRUE(ring.Push(Frames(pushed, 4).data(), 4, 100.0 + pushed / kRate));
    }
    // Read 3 at a time: a read never runs past its block.
    while (next < pushed) {
      const size_t n = ring.Pop(out.data(), 3, host, kRate);
      ASSERT_GT(n, 0u);
      EXPECT_LE(static_cast<int>(n), 4 - next % 4);
      EXPECT_DOUBLE_EQ(host, 100.0 + next / kRate);
      for (size_t i = 0; i < n; ++i, ++next) {
        ASSERT_EQ(out[2 * i], static_cast<float>(next));
        ASSERT_EQ(out[2 * i + 1], static_cast<float>(-next));
      }
    }
    EXPECT_EQ(ring.Pop(out.data(), 3, host, kRate), 0u);
  }
  EXPECT_EQ(ring.DroppedFrames(), 0u);
}

TEST(FrameRingTest, ABlockWithoutRoomIsDroppedWholeAndCounted) {
  FrameRing ring(10, 2, 2);
  double host = 0;
  std::vector<float> out(2 * 10);
  ASSERT_TRUE(ring.Push(Frames(0, 6).data(), 6, 1.0));
  EXPECT_FALSE(ring.Push(Frames(6, 6).data(), 6, 1.006));  // 12 frames do not fit in 10
  ASSERT_TRUE(ring.Push(Frames(12, 4).data(), 4, 1.012));
  EXPECT_FALSE(ring.Push(Frames(16, 1).data(), 1, 1.016));  // no stamp left for a third block
  EXPECT_EQ(ring.DroppedFrames(), 7u);
  EXPECT_EQ(ring.Pop(out.data(), 10, host, kRate), 6u);
  EXPECT_DOUBLE_EQ(host, 1.0);
  EXPECT_EQ(ring.Pop(out.data(), 10, host, kRate), 4u);
  EXPECT_DOUBLE_EQ(host, 1.012);  // after the gap, the time of the block itself
  EXPECT_EQ(out[0], 12.f);
}

}  // namespace
}  // namespace zelvoran::dsp
