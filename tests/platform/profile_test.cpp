// The profile file layer: lookup rules, in-place writes, untouched lines, whole-file replace.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(ProfileTest, ReadsValuesWithoutRegardToCaseAndCutsToTheBuffer) {
  TempDir dir;
  const std::string f = dir.File("a.ini");
  WriteFile(f, "[Other]\nname=wrong\n[ZelVoran]\r\n  Name =  Station One  \r\nq=\"quoted\"\r\n");
  EXPECT_EQ(GetPrivateProfileString("zelvoran", "NAME", "", 50, f), "Station One");
  EXPECT_EQ(GetPrivateProfileString("zelvoran", "name", "", 5, f), "Stat");
  EXPECT_EQ(GetPrivateProfileString("zelvoran", "q", "", 50, f), "quoted");
  EXPECT_EQ(GetPrivateProfileString("zelvoran", "missing", "dflt", 50, f), "dflt");
  EXPECT_EQ(GetPrivateProfileString("nosection", "name", "dflt", 3, f), "df");
  EXPECT_EQ(GetPrivateProfileString("zelvoran", "name", "dflt", 50, dir.File("none.ini")), "dflt");
}

TEST(ProfileTest, IntegersTakeTheLeadingNumber) {
  TempDir dir;
  const std::string f = dir.File("a.ini");
  WriteFile(f, "[s]\na=42\nb=-7\nc=12abc\nd=abc\ne=4294967297\n");
  EXPECT_EQ(GetPrivateProfileInt("s", "a", 9, f), 42);
  EXPECT_EQ(GetPrivateProfileInt("s", "b", 9, f), -7);
  EXPECT_EQ(GetPrivateProfileInt("s", "c", 9, f), 12);
  EXPECT_EQ(GetPrivateProfileInt("s", "d", 9, f), 0);
  EXPECT_EQ(GetPrivateProfileInt("s", "e", 9, f), 1);  // wraps at 32 bits
  EXPECT_EQ(GetPrivateProfileInt("s", "z", 9, f), 9);
}

TEST(ProfileTest, WritesInPlaceAndKeepsEverythingElse) {
  TempDir dir;
  const std::string f = dir.File("a.ini");
  WriteFile(f, "; comment\r\n[one]\r\nKEY=old\r\nother=1\r\n\r\n[two]\r\nx=y\r\n");
  EXPECT_TRUE(WritePrivateProfileString("ONE", "key", "new", f));
  EXPECT_TRUE(WritePrivateProfileString("one", "added", "2", f));
  EXPECT_TRUE(WritePrivateProfileString("three", "k", "v", f));
  EXPECT_EQ(ReadFile(f),
            "; comment\r\n[one]\r\nkey=new\r\nother=1\r\nadded=2\r\n\r\n[two]\r\nx=y\r\n"
            "[three]\r\nk=v\r\n");
  EXPECT_FALSE(std::filesystem::exists(f + ".new"));
}

TEST(ProfileTest, AFailedWriteLeavesTheFileAsItWas) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  const std::string f = dir.File("plain/a.ini");  // a file stands where the folder would
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", f));
  EXPECT_EQ(ReadFile(dir.File("plain")), "x");
}

TEST(ProfileTest, TheFirstWriteMakesTheMissingFolders) {
  TempDir dir;
  const std::string f = dir.File("config/zelvoran/a.ini");
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", f));
  EXPECT_EQ(ReadFile(f), "[s]\nk=v\n");
}

}  // namespace
}  // namespace zelvoran
