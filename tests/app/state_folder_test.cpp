// The state folder: the pictures and the table written when they changed, read back at the
// next start, and a failing write told once.
#include "app/state_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/hub_fixture.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

constexpr int64_t kNow = 1'766'570'000'000;  // ms since 1970

struct Station : testing::HubFixture {
  Station() {
    for (int i = 0; i < kWaterfalls; ++i) receiver.waterfall(i).Reset();
    receiver.stats().Start("24/12/2026 08:00:00");
  }
  // One capture drawn into waterfall `i`.
  void Capture(int i) {
    Waterfall& w = receiver.waterfall(i);
    w.ChirpMs = 5000;
    const std::vector<uint8_t> run(200, 180);
    w.AddSamples(run.data(), run.size(), 4980);
  }
};

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(StateFolderTest, PicturesAndTableComeBackAtTheNextStart) {
  testing::TempDir dir;
  const std::string folder = dir.File("state/");  // made at the first write
  {
    Station station;
    StateFolder state(folder);
    EXPECT_TRUE(state.Restore(station.receiver, kNow).empty());
    station.s().PpsTime = 36000;
    station.Capture(2);
    station.receiver.stats().AddStat("08:10:00", "08:15:00", 300, 12.345678L);
    EXPECT_TRUE(state.Keep(station.receiver, kNow).empty());
    EXPECT_NE(Inode(state.PictureFile(2)), 0u);
    EXPECT_NE(Inode(state.TableFile()), 0u);
  }
  Station station;
  station.receiver.waterfall(2).ChirpMs = 5000;  // as the settings file gives it back
  StateFolder state(folder);
  EXPECT_TRUE(state.Restore(station.receiver, kNow).empty());
  EXPECT_NE(station.receiver.waterfall(2).picture().pixel(30, 100), 0xFFFFFFFFu);
  EXPECT_EQ(station.receiver.waterfall(2).Column, 1);
  EXPECT_EQ(station.receiver.stats().StatCount(), 1);
  EXPECT_EQ(station.receiver.stats().Cell(0, kColChirp), "12.345678");
  EXPECT_EQ(station.receiver.stats().StatStartText(), "24/12/2026 08:00:00");
}

TEST(StateFolderTest, OnlyWhatChangedIsWrittenAgain) {
  testing::TempDir dir;
  Station station;
  StateFolder state(dir.Dir());
  state.Keep(station.receiver, kNow);
  const ino_t picture = Inode(state.PictureFile(0));
  const ino_t other = Inode(state.PictureFile(1));
  const ino_t table = Inode(state.TableFile());
  state.Keep(station.receiver, kNow + 30'000);
  EXPECT_EQ(Inode(state.PictureFile(0)), picture);
  EXPECT_EQ(Inode(state.TableFile()), table);
  station.s().PpsTime = 36000;
  station.Capture(0);
  station.receiver.stats().AddStat("08:10:00", "08:15:00", 300, 1.5L);
  state.Keep(station.receiver, kNow + 60'000);
  EXPECT_NE(Inode(state.PictureFile(0)), picture);
  EXPECT_EQ(Inode(state.PictureFile(1)), other);
  EXPECT_NE(Inode(state.TableFile()), table);
}

TEST(StateFolderTest, AFirstStartWritesNothingUntilSomethingChanges) {
  testing::TempDir dir;
  Station station;
  StateFolder state(dir.File("state/"));
  EXPECT_TRUE(state.Restore(station.receiver, kNow).empty());
  EXPECT_TRUE(state.Keep(station.receiver, kNow).empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("state")));
  station.s().PpsTime = 36000;
  station.Capture(1);
  state.Keep(station.receiver, kNow);
  EXPECT_NE(Inode(state.PictureFile(1)), 0u);
  EXPECT_EQ(Inode(state.PictureFile(0)), 0u);
  EXPECT_EQ(Inode(state.TableFile()), 0u);
}

TEST(StateFolderTest, AFileThatDoesNotReadIsNamedAndTheOthersComeBack) {
  testing::TempDir dir;
  {
    Station station;
    station.receiver.stats().AddStat("08:10:00", "08:15:00", 300, 1.5L);
    StateFolder(dir.Dir()).Keep(station.receiver, kNow);
  }
  testing::WriteFile(dir.File("waterfall4.png"), "not a picture");
  testing::WriteFile(dir.File("waterfall5.png.new.77"), "cut short");
  Station station;
  StateFolder state(dir.Dir());
  const auto problems = state.Restore(station.receiver, kNow);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("waterfall4.png: not a PNG picture"), std::string::npos)
      << problems[0];
  EXPECT_EQ(station.receiver.stats().StatCount(), 1);
  EXPECT_EQ(Inode(dir.File("waterfall5.png.new.77")), 0u);
}

TEST(StateFolderTest, AFailingWriteIsToldOnceUntilItWorksAgain) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("state"), "a file where the folder should be");
  Station station;
  StateFolder state(dir.File("state/"));
  const auto first = state.Keep(station.receiver, kNow);
  EXPECT_EQ(first.size(), size_t{kWaterfalls} + 1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].find("Cannot keep "), 0u) << first[0];
  EXPECT_TRUE(state.Keep(station.receiver, kNow).empty());
}

}  // namespace
}  // namespace zelvoran
