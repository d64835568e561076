// The profile file layer: lookup rules, in-place writes, untouched lines and line ends, and
// the one whole-file replacement.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/file_replace.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

ProfileFile Loaded(const std::string& text) {
  TempDir dir;
  WriteFile(dir.File("a.ini"), text);
  return ProfileFile::Load(dir.File("a.ini")).value();
}

TEST(ProfileTest, ReadsValuesWithoutRegardToCaseAndCutsToTheBuffer) {
  const ProfileFile f =
      Loaded("[Other]\nname=wrong\n[ZelVoran]\r\n  Name =  Station One  \r\nq=\"quoted\"\r\n");
  EXPECT_EQ(f.String("zelvoran", "NAME", "", 50), "Station One");
  EXPECT_EQ(f.String("zelvoran", "name", "", 5), "Stat");
  EXPECT_EQ(f.String("zelvoran", "q", "", 50), "quoted");
  EXPECT_EQ(f.String("zelvoran", "missing", "dflt", 50), "dflt");
  EXPECT_EQ(f.String("nosection", "name", "dflt", 3), "df");
  TempDir dir;
  EXPECT_EQ(GetPrivateProfileString("zelvoran", "name", "dflt", 50, dir.File("none.ini")), "dflt");
}

TEST(ProfileTest, CutsWholeUtf8Characters) {
  const ProfileFile f = Loaded("[s]\nname=Sta\xC3\xA9tion\n");  // "é" is bytes 4 and 5
  EXPECT_EQ(f.String("s", "name", "", 5), "Sta");
  EXPECT_EQ(f.String("s", "name", "", 6), "Sta\xC3\xA9");
}

TEST(ProfileTest, IntegersTakeTheLeadingNumber) {
  const ProfileFile f = Loaded("[s]\na=42\nb=-7\nc=12abc\nd=abc\ne=4294967297\n");
  EXPECT_EQ(f.Int("s", "a", 9), 42);
  EXPECT_EQ(f.Int("s", "b", 9), -7);
  EXPECT_EQ(f.Int("s", "c", 9), 12);
  EXPECT_EQ(f.Int("s", "d", 9), 0);
  EXPECT_EQ(f.Int("s", "e", 9), 1);  // wraps at 32 bits
  EXPECT_EQ(f.Int("s", "z", 9), 9);
}

TEST(ProfileTest, WritesInPlaceAndKeepsEverythingElse) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"; comment\r\n[one]\r\nKEY=old\r\nother=1\r\n\r\n[two]\r\nx=y\r\n",
       "; comment\r\n[one]\r\nkey=new\r\nother=1\r\nadded=2\r\n\r\n[two]\r\nx=y\r\n"
       "[three]\r\nk=v\r\n"},
      // each line keeps its own end; new lines take the first line's
      {"[one]\nkey=old\r\nx=1", "[one]\nkey=new\r\nx=1\nadded=2\n[three]\nk=v\n"},
      // a byte-order mark stays in front of the first section
      {"\xEF\xBB\xBF[one]\r\n", "\xEF\xBB\xBF[one]\r\nkey=new\r\nadded=2\r\n[three]\r\nk=v\r\n"},
      {"", "[ONE]\nkey=new\nadded=2\n[three]\nk=v\n"},
  };
  for (const auto& c : cases) {
    ProfileFile f = Loaded(c.before);
    f.Set("ONE", "key", "new");
    f.Set("one", "added", "2");
    f.Set("three", "k", "v");
    EXPECT_EQ(f.Text(), c.after) << c.before;
  }
  EXPECT_EQ(Loaded("\xEF\xBB\xBF[one]\r\nkey=v\r\n").String("one", "key", "", 9), "v");
}

TEST(ProfileTest, ValuesThatReadingWouldChangeAreWrittenInQuotes) {
  for (const char* value : {" padded ", "\"quoted\"", "plain", "", "ends in CR\r"}) {
    ProfileFile f;
    f.Set("s", "k", value);
    EXPECT_EQ(Loaded(f.Text()).String("s", "k", "dflt", 50), value);
  }
}

TEST(ProfileTest, WhatIsNotARegularFileIsNeitherReadNorWaitedOn) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::string problem;
  EXPECT_FALSE(ProfileFile::Load(dir.File("fifo"), &problem));  // returns at once
  EXPECT_NE(problem.find("not a regular file"), std::string::npos);
  EXPECT_FALSE(ProfileFile::Load(dir.Dir()));
  EXPECT_TRUE(ProfileFile::Load(dir.File("missing.ini")));  // no file is an empty one
}

TEST(ProfileTest, TheFirstWriteMakesTheMissingFolders) {
  TempDir dir;
  const std::string f = dir.File("config/zelvoran/a.ini");
  ProfileFile file;
  file.Set("s", "k", "v");
  EXPECT_FALSE(file.Save(f));
  EXPECT_EQ(ReadFile(f), "[s]\nk=v\n");
}

TEST(FileReplaceTest, WritesOnceThroughALinkKeepingThePermissions) {
  TempDir dir;
  const std::string target = dir.File("real.ini");
  WriteFile(target, "old\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.ini", dir.File("link.ini").c_str()), 0);
  EXPECT_FALSE(ReplaceFile(dir.File("link.ini"), "new\n"));
  EXPECT_EQ(ReadFile(target), "new\n");
  struct stat st {};
  ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(ReplacementTemporary(target)));

  // a link whose target does not exist yet creates the target
  ASSERT_EQ(symlink("later.ini", dir.File("ahead.ini").c_str()), 0);
  EXPECT_FALSE(ReplaceFile(dir.File("ahead.ini"), "x\n"));
  EXPECT_EQ(ReadFile(dir.File("later.ini")), "x\n");
}

TEST(FileReplaceTest, AFailedWriteLeavesTheOldFileIntact) {
  TempDir dir;
  const std::string f = dir.File("a.ini");
  EXPECT_TRUE(ReplaceFile(dir.File("sub/a.ini"), "v\n"));  // the folder does not exist
  EXPECT_FALSE(std::filesystem::exists(dir.File("sub")));

  WriteFile(f, "old contents\n");
  {
    testing::FileSizeLimit fullDisk(4);
    const auto error = ReplaceFile(f, "new contents\n");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(f), std::string::npos) << *error;
  }
  EXPECT_EQ(ReadFile(f), "old contents\n");
  EXPECT_FALSE(std::filesystem::exists(ReplacementTemporary(f)));
}

TEST(FileReplaceTest, StaleTemporariesAreReplacedAndRemovedAtStart) {
  TempDir dir;
  const std::string f = dir.File("a.ini");
  const std::string own = ReplacementTemporary(f);
  WriteFile(own, "half writ");
  EXPECT_FALSE(ReplaceFile(f, "whole\n"));
  EXPECT_EQ(ReadFile(f), "whole\n");
  // Those of this program, of another one and of an older version; not those of other files.
  const std::vector<std::string> stale = {own, f + ".new.4242", f + ".new"};
  const std::vector<std::string> others = {f + ".newer", f + ".new.12a", dir.File("b.ini.new.1")};
  for (const auto& name : stale) WriteFile(name, "half writ");
  for (const auto& name : others) WriteFile(name, "not ours");
  RemoveStaleReplacement(f);
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(ReadFile(f), "whole\n");
}

TEST(FileReplaceTest, TheTemporaryNameIsThisProgramsOwn) {
  const std::string temp = ReplacementTemporary("/tmp/zelvoran.ini");
  EXPECT_EQ(temp, "/tmp/zelvoran.ini.new." + std::to_string(getpid()));
}

}  // namespace
}  // namespace zelvoran
