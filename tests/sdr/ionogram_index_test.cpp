// The ionograms of a folder by name: the writer's names read back, other files passed over,
// each sounder's gathered oldest first even as its chirp time moves a little.
#include "sdr/ionogram_index.h"

#include <gtest/gtest.h>

#include "sdr/ionogram_file.h"

namespace zelvoran::sdr {
namespace {

TEST(IonogramIndex, ReadsTheWritersNamesBack) {
  const IonogramHeader h{{1774015281, 0.9}, 300, 12.345678, 100e3, Timing::Pps, "X"};
  const auto read = ReadIonogramName(IonogramFileStem(h) + ".png");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->startUnix, 1774015281);
  EXPECT_EQ(read->periodS, 300);
  EXPECT_EQ(read->chirpS, 12.345678);
  EXPECT_EQ(read->name, "20260320-140121-300-12.345678.png");

  for (const char* other :
       {"20260320-140121-300-12.345678.h5", "20260320-140121-300-12.345678.png.partial",
        "20260320-140121-300.png", "20261320-140121-300-12.png", "20260320-250121-300-12.png",
        "20260320-140121-300-300.png", "20260320-140121-0-1.png", "20260320-140121-300-1e2.png",
        "20260320-140121-300-12.5x.png", "waterfall1.png", ".png"}) {
    EXPECT_FALSE(ReadIonogramName(other)) << other;
  }
}

TEST(IonogramIndex, GathersEachSoundersOldestFirst) {
  const auto series =
      GatherIonograms({"20260320-141000-300-12.3461.png",  // the table moved it
                       "20260320-140000-300-12.345.png", "20260320-140500-300-12.3455.png",
                       "20260320-140200-300-150.png", "20260320-140100-120-50.png",
                       "20260320-140000-300-12.345.h5", "notes.txt"});
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(series[0].periodS, 120);
  ASSERT_EQ(series[1].files.size(), 3u);
  EXPECT_EQ(series[1].chirpS, 12.3461);  // the latest's
  EXPECT_EQ(series[1].files[0].name, "20260320-140000-300-12.345.png");
  EXPECT_EQ(series[1].files[2].name, "20260320-141000-300-12.3461.png");
  EXPECT_EQ(series[2].chirpS, 150);
  EXPECT_TRUE(GatherIonograms({}).empty());
}

}  // namespace
}  // namespace zelvoran::sdr
