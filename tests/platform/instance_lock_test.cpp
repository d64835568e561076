// One receiver on one settings file: the second is told who holds it, the lock goes with its
// holder.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace zelvoran {
namespace {

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing::TempDir dir;
  const std::string settings = dir.File("config/zelvoran/zelvoran.ini");  // no folder yet
  {
    const InstanceLock first(settings);
    EXPECT_EQ(first.outcome(), InstanceLock::Outcome::kTaken) << first.problem();
    const InstanceLock second(settings);
    EXPECT_EQ(second.outcome(), InstanceLock::Outcome::kHeldElsewhere);
    EXPECT_EQ(second.problem(), "Zelvoran is already running (process " + std::to_string(getpid()) +
                                    ") with the settings file " + settings);
    // Another settings file is another lock.
    EXPECT_EQ(InstanceLock(dir.File("other.ini")).outcome(), InstanceLock::Outcome::kTaken);
  }
  EXPECT_EQ(InstanceLock(settings).outcome(), InstanceLock::Outcome::kTaken);
  EXPECT_FALSE(std::filesystem::exists(settings));  // the settings file itself is not made
}

// The holder's id replaces the last holder's, whether that one was longer or shorter.
TEST(InstanceLockTest, TheLockFileHoldsTheHolderIdOnly) {
  for (const std::string last : {"", "7\n", "123456789012345\n"}) {
    testing::TempDir dir;
    const std::string settings = dir.File("zelvoran.ini");
    std::ofstream(LockFileOf(settings)) << last;
    const InstanceLock lock(settings);
    ASSERT_EQ(lock.outcome(), InstanceLock::Outcome::kTaken) << lock.problem();
    std::ostringstream held;
    held << std::ifstream(LockFileOf(settings)).rdbuf();
    EXPECT_EQ(held.str(), std::to_string(getpid()) + "\n") << "over " << last;
  }
}

TEST(InstanceLockTest, AFolderWithoutRoomForTheLockIsSaid) {
  testing::TempDir dir;
  // A folder where the lock file should be.
  std::filesystem::create_directories(LockFileOf(dir.File("zelvoran.ini")));
  const InstanceLock lock(dir.File("zelvoran.ini"));
  EXPECT_EQ(lock.outcome(), InstanceLock::Outcome::kUnavailable);
  EXPECT_NE(lock.problem().find("zelvoran.ini.lock"), std::string::npos) << lock.problem();
}

}  // namespace
}  // namespace zelvoran
