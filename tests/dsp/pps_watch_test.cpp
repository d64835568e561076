// The PPS channel watched for edges: said once, with its level, for a recording's first 5 s
// without an edge, and live for each 5 s without one.
#include "dsp/pps_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvoran::dsp {
namespace {

constexpr int kRate = 8000;

// `seconds` of a constant level, in blocks of a tenth of a second; the notices said.
std::vector<std::string> Watch(PpsWatch& watch, double seconds, float level = 0.01f) {
  std::vector<float> block(kRate / 10, level);
  std::vector<std::string> said;
  for (int i = 0; i < static_cast<int>(seconds * 10); ++i) {
    watch.Scan(block.data(), 1, block.size());
    if (std::string line = watch.NoticeDue(); !line.empty()) said.push_back(line);
  }
  return said;
}

TEST(PpsWatchTest, ARecordingIsWatchedInItsFirstFiveSecondsOnly) {
  PpsWatch silent(kRate, false, "right");
  const auto said = Watch(silent, 30);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "no PPS edge on the right channel in the first 5 s (peak -40.0 dBFS, RMS -40.0 dBFS)");

  PpsWatch timed(kRate, false, "left");
  Watch(timed, 4);
  timed.EdgeTaken();
  EXPECT_TRUE(Watch(timed, 30).empty());  // edges lost later are no notice in a recording
}

TEST(PpsWatchTest, LiveEachFiveSecondsWithoutAnEdgeAreSaidOnce) {
  PpsWatch watch(kRate, true, "left");
  EXPECT_EQ(Watch(watch, 4.9).size(), 0u);
  const auto first = Watch(watch, 20, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], "no PPS edge on the left channel for 5 s (peak -40.0 dBFS, RMS -40.1 dBFS)");
  watch.EdgeTaken();
  EXPECT_EQ(Watch(watch, 4).size(), 0u);
  watch.EdgeTaken();
  EXPECT_EQ(Watch(watch, 12).size(), 1u);  // lost again
}

}  // namespace
}  // namespace zelvoran::dsp
