// The sounders zelvoran-sdr follows: a catalogue file's rows beside the --sounder ones, each
// named where a row matches, and none twice.
#include "sdr/sdr_sounders.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

TEST(SdrSounders, AFileAddsItsRowsAndNamesTheGivenOnes) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("s.csv"),
                     "name,period,chirp,rate\nNear,300,12.345678,\nSlow,600,50,50000\n");
  SdrOptions options;
  options.sounders = {{"", 300, 12.3457, 100e3}, {"", 450, 1, 100e3}};
  options.soundersFile = dir.File("s.csv");
  std::string error;
  const auto sounders = SoundersToFollow(options, error);
  ASSERT_TRUE(sounders) << error;
  const std::vector<KnownSounder> expected = {
      {"Near", 300, 12.3457, 100e3}, {"", 450, 1, 100e3}, {"Slow", 600, 50, 50e3}};
  EXPECT_EQ(*sounders, expected);

  options.soundersFile = dir.File("none.csv");
  EXPECT_FALSE(SoundersToFollow(options, error));
  EXPECT_EQ(error, dir.File("none.csv") + ": no such file");
}

}  // namespace
}  // namespace zelvoran::sdr
