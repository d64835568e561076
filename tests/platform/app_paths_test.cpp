// Where the data files and the settings file are found: beside the program when its folder
// holds the data files, else, installed, in ../share/zelvoran/ and the configuration folder.
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::TempDir;
using testing::WriteFile;

struct Case {
  const char* name;
  const char* besideProgram;  // data file beside the program, or ""
  const char* inShare;        // data file in ../share/zelvoran/, or ""
  const char* xdg;            // XDG_CONFIG_HOME; "@" stands for the test folder's "cfg"
  bool installed;
  const char* dataDir;       // relative to the test folder
  const char* settingsFile;  // relative to the test folder
  const char* stateDir;      // relative to the test folder
};

const Case kCases[] = {
    {"build folder", "ZELVORAN.HLP", "", "@", false, "prefix/bin/", "prefix/bin/zelvoran.ini",
     "prefix/bin/zelvoran-state/"},
    {"portable folder with only the load file", "zelvoran.cld", "", "@", false, "prefix/bin/",
     "prefix/bin/zelvoran.ini", "prefix/bin/zelvoran-state/"},
    {"data beside wins over an install", "ZELVORAN.HLP", "ZELVORAN.HLP", "@", false, "prefix/bin/",
     "prefix/bin/zelvoran.ini", "prefix/bin/zelvoran-state/"},
    {"installed", "", "ZELVORAN.HLP", "@", true, "prefix/share/zelvoran/",
     "cfg/zelvoran/zelvoran.ini", "state/zelvoran/"},
    {"installed, no XDG_CONFIG_HOME", "", "zelvoran.cld", "", true, "prefix/share/zelvoran/",
     "home/.config/zelvoran/zelvoran.ini", "state/zelvoran/"},
    {"installed, a relative XDG_CONFIG_HOME is ignored", "", "ZELVORAN.HLP", "cfg", true,
     "prefix/share/zelvoran/", "home/.config/zelvoran/zelvoran.ini", "state/zelvoran/"},
    {"no data anywhere stays beside the program", "", "", "@", false, "prefix/bin/",
     "prefix/bin/zelvoran.ini", "prefix/bin/zelvoran-state/"},
};

TEST(AppPathsTest, DecidesByWhereTheDataFilesAre) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir.File("prefix/bin"));
    std::filesystem::create_directories(dir.File("prefix/share/zelvoran"));
    if (*c.besideProgram) WriteFile(dir.File("prefix/bin/") + c.besideProgram, "x");
    if (*c.inShare) WriteFile(dir.File("prefix/share/zelvoran/") + c.inShare, "x");
    const std::string xdg = std::string(c.xdg) == "@" ? dir.File("cfg") : c.xdg;
    // The program's folder as an install names it, with a ".." on the way.
    const AppPaths paths =
        FindAppPaths(dir.File("prefix/bin/../bin/"), {xdg, dir.File("state"), dir.File("home")});
    EXPECT_EQ(paths.installed, c.installed);
    EXPECT_EQ(std::filesystem::path(paths.dataDir).lexically_normal(),
              std::filesystem::path(dir.File(c.dataDir)).lexically_normal());
    EXPECT_EQ(paths.dataDir.back(), '/');
    EXPECT_EQ(std::filesystem::path(paths.settingsFile).lexically_normal(),
              std::filesystem::path(dir.File(c.settingsFile)).lexically_normal());
    EXPECT_EQ(std::filesystem::path(paths.stateDir).lexically_normal(),
              std::filesystem::path(dir.File(c.stateDir)).lexically_normal());
  }
}

TEST(AppPathsTest, InstalledTheStateFolderFollowsTheHomeWhenXdgStateHomeIsUnsetOrRelative) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("prefix/share/zelvoran"));
  WriteFile(dir.File("prefix/share/zelvoran/ZELVORAN.HLP"), "x");
  for (const char* xdgState : {"", "state"}) {
    SCOPED_TRACE(xdgState);
    const AppPaths paths = FindAppPaths(dir.File("prefix/bin/"), {"", xdgState, dir.File("home")});
    EXPECT_EQ(paths.stateDir, dir.File("home/.local/state/zelvoran/"));
  }
  // No home at all: the settings stay beside the program, as a portable run keeps them.
  const AppPaths homeless = FindAppPaths(dir.File("prefix/bin/"), {"", "", ""});
  EXPECT_TRUE(homeless.installed);
  EXPECT_EQ(homeless.settingsFile, dir.File("prefix/bin/zelvoran.ini"));
}

TEST(AppPathsTest, TheHomeOfThePasswordDatabaseIsAnAbsoluteFolder) {
  const std::string home = HomeFromPasswordDatabase();
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(home.front(), '/');
}

}  // namespace
}  // namespace zelvoran
