// The shared block of the waterfalls' pictures: distinct blocks while it has room, the heap
// after, and blocks given back taken again.
#include "display/picture_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/receiver_state.h"
#include "display/waterfall.h"

namespace zelvoran {
namespace {

constexpr size_t kPictureBytes = sizeof(uint32_t) * kWaterfallWidth * kWaterfallHeight;

TEST(PictureMemoryTest, BlocksAreApartAndComeBackForTheNextPictures) {
  std::vector<uint8_t*> taken;
  while (auto* at = static_cast<uint8_t*>(TakePictureMemory(kPictureBytes))) {
    taken.push_back(at);
    ASSERT_LE(taken.size(), 64u);
  }
  ASSERT_GE(taken.size(), static_cast<size_t>(kWaterfalls));  // a receiver's pictures fit
  std::sort(taken.begin(), taken.end());
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(taken[i]) % 64, 0u);
    if (i > 0) {
      EXPECT_GE(taken[i] - taken[i - 1], static_cast<ptrdiff_t>(kPictureBytes));
    }
    std::fill_n(taken[i], kPictureBytes, static_cast<uint8_t>(i));  // every byte is writable
  }
  EXPECT_EQ(TakePictureMemory(kPictureBytes), nullptr);
  EXPECT_EQ(TakePictureMemory(kPictureBytes - 4), nullptr);  // another size: the heap's
  int onHeap = 0;
  EXPECT_FALSE(ReturnPictureMemory(&onHeap));
  for (uint8_t* at : taken) EXPECT_TRUE(ReturnPictureMemory(at));
  void* again = TakePictureMemory(kPictureBytes);
  EXPECT_EQ(again, taken.front());
  ReturnPictureMemory(again);
}

// More waterfalls than the block holds: the rest draw on the heap, each its own picture.
TEST(PictureMemoryTest, WaterfallsBeyondTheBlockHaveTheirOwnPictures) {
  ReceiverState s;
  struct : WaterfallObserver {
    void WaterfallPictureChanged(int) override {}
    void WaterfallNextLabel(int, const std::string&) override {}
  } quiet;
  std::vector<Waterfall> windows;
  windows.reserve(3 * kWaterfalls);
  for (int i = 0; i < 3 * kWaterfalls; ++i) windows.emplace_back(s, quiet, i);
  for (Waterfall& w : windows) {
    EXPECT_EQ(w.Pixel(0, 0), 0xFFFFFFFFu);
    w.ClearPicture();
  }
  for (size_t i = 1; i < windows.size(); ++i) EXPECT_NE(windows[i].pixels(), windows[0].pixels());
  EXPECT_EQ(windows.back().Pixel(29, 100), 0xFF000000u);  // the frame's left line
}

}  // namespace
}  // namespace zelvoran
