// --link PATH: made where nothing is, removed only while it is still the one made.
#include "board/terminal_link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zelvoran::board {
namespace {

namespace fs = std::filesystem;

TEST(TerminalLinkTest, MadeWhereNothingIsAndRemovedAtTheEnd) {
  testing::TempDir dir;
  const std::string path = dir.File("board");
  std::string problem;
  {
    const auto link = TerminalLink::Make(path, "/dev/pts/7", problem);
    ASSERT_TRUE(link) << problem;
    EXPECT_EQ(fs::read_symlink(path), "/dev/pts/7");
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST(TerminalLinkTest, WhatIsThereAlreadyIsKept) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("v.txt"), "x\n");
  fs::create_directory(dir.File("folder"));
  fs::create_symlink(dir.File("v.txt"), dir.File("to-file"));
  fs::create_symlink("/dev/null", dir.File("to-device"));  // a link in use
  for (const char* name : {"v.txt", "folder", "to-file", "to-device"}) {
    std::string problem;
    EXPECT_FALSE(TerminalLink::Make(dir.File(name), "/dev/pts/7", problem)) << name;
    EXPECT_NE(problem.find("something is there already"), std::string::npos) << problem;
  }
  EXPECT_EQ(testing::ReadFile(dir.File("v.txt")), "x\n");
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_EQ(fs::read_symlink(dir.File("to-file")), dir.File("v.txt"));
  EXPECT_EQ(fs::read_symlink(dir.File("to-device")), "/dev/null");
  std::string problem;
  EXPECT_FALSE(TerminalLink::Make(dir.File("no/such/folder/link"), "/dev/pts/7", problem));
  EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
}

TEST(TerminalLinkTest, AnEarlierRunsLinkToAVanishedTerminalIsReplaced) {
  testing::TempDir dir;
  const std::string path = dir.File("board");
  fs::create_symlink("/dev/pts/999999", path);
  std::string problem;
  const auto link = TerminalLink::Make(path, "/dev/pts/7", problem);
  ASSERT_TRUE(link) << problem;
  EXPECT_EQ(fs::read_symlink(path), "/dev/pts/7");
}

TEST(TerminalLinkTest, AFileThatTookTheLinksPlaceIsNotRemoved) {
  testing::TempDir dir;
  const std::string path = dir.File("board");
  {
    std::string problem;
    const auto link = TerminalLink::Make(path, "/dev/pts/7", problem);
    ASSERT_TRUE(link) << problem;
    fs::remove(path);
    testing::WriteFile(path, "mine\n");
  }
  EXPECT_EQ(testing::ReadFile(path), "mine\n");
}

}  // namespace
}  // namespace zelvoran::board
