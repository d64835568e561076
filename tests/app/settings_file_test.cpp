// The whole settings file of a running receiver: the waterfalls' choices and the windows'
// places come back, older files without them start as before, and an unchanged file is left
// alone.
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/settings.h"
#include "app/start_up.h"
#include "support/hub_fixture.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

struct Station : testing::HubFixture {
  void Start(const std::string& file) { StartReceiver(receiver, file, "now"); }
  testing::TempDir dir;
};

TEST(SettingsFileTest, WaterfallChoicesAndWindowPlacesComeBack) {
  Station first;
  const std::string file = first.dir.File("zelvoran.ini");
  testing::WriteFile(file, "[zelvoran]\nperiods=300,450,900\n");
  first.Start(file);
  first.receiver.waterfall(0).ChirpMs = 12345;
  first.receiver.waterfall(3).PeriodIndex = 2;
  first.receiver.waterfall(3).ChirpMs = 899999;
  first.s().Places[kMainPlace] = WindowPlace{10, 20, true};
  first.s().Places[kFirstWaterfallPlace + 3] = WindowPlace{-5, 700, false};
  first.s().StayOnTop = false;
  ASSERT_FALSE(WriteSettingsFile(first.receiver, file, WriteWhen::kAlways));
  const std::string written = testing::ReadFile(file);
  EXPECT_NE(written.find("[waterfalls]\nwaterfall1=0,12345\nwaterfall2=0,-1\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("waterfall4=2,899999\n"), std::string::npos) << written;
  EXPECT_NE(written.find("[windows]\nmain=10,20,shown\nwaterfall4=-5,700,hidden\nontop=FALSE\n"),
            std::string::npos)
      << written;

  Station second;
  second.Start(file);
  EXPECT_EQ(second.receiver.waterfall(0).ChirpMs, 12345);
  EXPECT_EQ(second.receiver.waterfall(3).Period(), 900);
  EXPECT_EQ(second.receiver.waterfall(3).ChirpMs, 899999);
  EXPECT_EQ(second.receiver.waterfall(1).ChirpMs, kIdle);
  EXPECT_EQ(second.s().Places[kMainPlace], (WindowPlace{10, 20, true}));
  EXPECT_EQ(second.s().Places[kFirstWaterfallPlace + 3], (WindowPlace{-5, 700, false}));
  EXPECT_FALSE(second.s().Places[kLogPlace]);
  EXPECT_FALSE(second.s().StayOnTop);
}

TEST(SettingsFileTest, ValuesThatDoNotFitStartTheWindowIdleAndUnplaced) {
  Station station;
  const std::string file = station.dir.File("zelvoran.ini");
  testing::WriteFile(file,
                     "[zelvoran]\nperiods=300,450\n[waterfalls]\n"
                     "waterfall1=0,300000\n"  // a chirp time not within the period
                     "waterfall2=5,1000\n"    // an empty slot
                     "waterfall3=10,1000\n"   // no such slot
                     "waterfall4=1,2x\n"
                     "waterfall5=1,-7\n"
                     "waterfall6=1,449999\n"
                     "[windows]\nmain=1,2\nlog=1,2,open\nstatistics=99999999999,0,shown\n"
                     "ontop=no\n");
  station.Start(file);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(station.receiver.waterfall(i).ChirpMs, kIdle);
    EXPECT_EQ(station.receiver.waterfall(i).PeriodIndex, i == 4 ? 1 : 0);
  }
  EXPECT_EQ(station.receiver.waterfall(5).ChirpMs, 449999);
  for (const auto& place : station.s().Places) EXPECT_FALSE(place);
  EXPECT_TRUE(station.s().StayOnTop);  // only FALSE turns it off
}

TEST(SettingsFileTest, TheRunningKeepWritesOnlyWhatChanged) {
  Station station;
  const std::string file = station.dir.File("zelvoran.ini");
  station.Start(file);
  ASSERT_FALSE(WriteSettingsFile(station.receiver, file, WriteWhen::kIfChanged));
  struct stat first {};
  ASSERT_EQ(stat(file.c_str(), &first), 0);
  ASSERT_FALSE(WriteSettingsFile(station.receiver, file, WriteWhen::kIfChanged));
  struct stat again {};
  ASSERT_EQ(stat(file.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino);  // not replaced
  station.receiver.waterfall(7).ChirpMs = 1000;
  ASSERT_FALSE(WriteSettingsFile(station.receiver, file, WriteWhen::kIfChanged));
  ASSERT_EQ(stat(file.c_str(), &again), 0);
  EXPECT_NE(again.st_ino, first.st_ino);
  EXPECT_NE(testing::ReadFile(file).find("waterfall8=0,1000\n"), std::string::npos);
}

TEST(SettingsFileTest, OnlyTheDevicesChosenAnewAreChanges) {
  EXPECT_EQ(ChangedDevices({"sim", "/dev/ttyS1", "", ""}, {"sim", "dsp", "", "/dev/ttyUSB0"}),
            (std::vector<PortDeviceChange>{{"COM2", "dsp"}, {"COM4", "/dev/ttyUSB0"}}));
  EXPECT_TRUE(ChangedDevices({"sim"}, {""}).empty());
}

}  // namespace
}  // namespace zelvoran
