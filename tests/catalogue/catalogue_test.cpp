// The two files together: the user's rows over the shipped ones, problems as lines to tell,
// the user's edits written through, and a file changed on disk read again.
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <thread>

#include "catalogue/catalogue_watch.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Names(const Catalogue& c) {
  std::vector<std::string> names;
  for (const Sounder& s : c.Sounders()) {
    names.push_back(s.name + " " + std::to_string(s.period) +
                    (s.origin == CatalogueOrigin::kUser ? " user" : ""));
  }
  return names;
}

class CatalogueTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string shipped = dir.File("shipped.csv");
  std::string user = dir.File("sounders.csv");
};

TEST_F(CatalogueTest, UserRowsReplaceShippedRowsOfTheSameNameAndPeriod) {
  WriteFile(shipped, "name,period,chirp\nInskip,300,78\nInskip,600,10\nCordova,300,285\n");
  WriteFile(user, "name,schedule\nInskip,300:78.012\nMine,900:1\n");
  Catalogue c;
  c.Load(shipped, user);
  EXPECT_TRUE(c.Problems().empty());
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Inskip 600", "Cordova 300", "Inskip 300 user",
                                                "Mine 900 user"}));
  EXPECT_EQ(c.Sounders()[2].chirp, 78.012L);
}

TEST(ShippedCatalogue, EveryRowIsReadAndSaysWhereItCameFrom) {
  Catalogue c;
  c.Load(ZELVORAN_SHIPPED_CATALOGUE, "");
  EXPECT_TRUE(c.Problems().empty()) << c.Problems().front();
  ASSERT_GE(c.Sounders().size(), 4u);
  for (const Sounder& s : c.Sounders()) EXPECT_FALSE(s.source.empty()) << s.name;
}

TEST_F(CatalogueTest, ProblemsAreLinesToTellAndTheGoodRowsAreUsed) {
  WriteFile(user, "name,period,chirp\nGood,300,1\nBad,300,x\n");
  Catalogue c;
  c.Load(dir.Dir(), user);  // a folder where the shipped file should be
  ASSERT_EQ(c.Problems().size(), 2u);
  EXPECT_EQ(c.Problems()[0].rfind("cannot read the sounder catalogue " + dir.Dir(), 0), 0u)
      << c.Problems()[0];
  EXPECT_EQ(c.Problems()[1], user + " line 3: chirp \"x\" is not a decimal number of seconds");
  EXPECT_EQ(Names(c), std::vector<std::string>{"Good 300 user"});

  Catalogue noFiles;
  noFiles.Load(dir.File("not-installed.csv"), dir.File("not-yet.csv"));
  EXPECT_TRUE(noFiles.Problems().empty()) << "a file that is not there is no fault";
}

TEST_F(CatalogueTest, EditsAreWrittenThroughAndKeepWhatTheListenerWrote) {
  Catalogue c;
  c.Load("", user);
  EXPECT_EQ(c.PutUserRow(std::nullopt, {"Inskip", "300:78.012", "IO83ko", "", "", ""}),
            std::nullopt);
  EXPECT_EQ(c.PutUserRow(std::nullopt, {"Akrotiri", "300:240", "35.19,33.38", "", "", ""}),
            std::nullopt);
  ASSERT_EQ(c.Sounders().size(), 2u);
  ASSERT_TRUE(c.Sounders()[1].position);
  EXPECT_EQ(c.Sounders()[1].position->lat, 35.19);
  EXPECT_EQ(ReadFile(user),
            "# This station's own sounders: a row here replaces a shipped row of the same name "
            "and period.\r\n"
            "name,period,chirp,rate,lat,lon,locator,start_mhz,stop_mhz,operator,source,notes\r\n"
            "Inskip,300,78.012,,,,IO83ko,,,,,\r\n"
            "Akrotiri,300,240,,35.19,33.38,,,,,,\r\n");

  WriteFile(user, "# kept\r\nname,schedule,heard\r\nInskip,300:78,often\r\nBad,300:x,\r\n");
  c.Load("", user);
  const std::string before = ReadFile(user);
  EXPECT_EQ(c.PutUserRow(3, {"Inskip", "300:x", "", "", "", ""}),
            "chirp \"x\" is not a decimal number of seconds");
  EXPECT_EQ(c.PutUserRow(3, {"Inskip", "300:79", "nowhere", "", "", ""}),
            "\"nowhere\" is not a locator or lat,lon");
  EXPECT_EQ(ReadFile(user), before) << "a refused edit leaves the file alone";
  EXPECT_EQ(c.PutUserRow(3, {"Inskip", "300:79", "", "op", "", ""}), std::nullopt);
  EXPECT_EQ(ReadFile(user),
            "# kept\r\nname,schedule,heard,period,chirp,operator\r\n"
            "Inskip,,often,300,79,op\r\nBad,300:x,\r\n");
  EXPECT_EQ(c.DeleteUserRow(3), std::nullopt);
  EXPECT_EQ(ReadFile(user),
            "# kept\r\nname,schedule,heard,period,chirp,operator\r\nBad,300:x,\r\n");
  EXPECT_TRUE(c.Sounders().empty());
}

TEST_F(CatalogueTest, OneFileForBothIsTheUsers) {
  WriteFile(user, "name,period,chirp\nInskip,300,78\n");
  Catalogue c;
  c.Load(dir.Dir() + "./sounders.csv", user);
  EXPECT_EQ(Names(c), std::vector<std::string>{"Inskip 300 user"});
}

TEST_F(CatalogueTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  WriteFile(user, "name,period,chirp\n\"Open quote,300,1\n");
  Catalogue c;
  c.Load("", user);
  const auto refused = c.PutUserRow(std::nullopt, {"New", "300:1", "", "", "", ""});
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, user + " cannot be read whole; mend it first");
  EXPECT_EQ(ReadFile(user), "name,period,chirp\n\"Open quote,300,1\n");
}

// A FIFO would wait for a writer for ever and a device would never end: neither is read.
TEST_F(CatalogueTest, WhatIsNoRegularFileIsRefusedWithoutWaitingOnIt) {
  ASSERT_EQ(::mkfifo(user.c_str(), 0600), 0);
  Catalogue c;
  c.Load("", user);
  EXPECT_EQ(c.Problems(), std::vector<std::string>{"cannot read the sounder catalogue " + user +
                                                   ": not a regular file"});
  EXPECT_TRUE(c.PutUserRow(std::nullopt, {"New", "300:1", "", "", "", ""}))
      << "what could not be read is never written over";
  c.Load("/dev/zero", "");
  EXPECT_EQ(c.Problems(), std::vector<std::string>{
                              "cannot read the sounder catalogue /dev/zero: not a regular file"});
}

TEST_F(CatalogueTest, AChangeOnDiskIsReadAgain) {
  WriteFile(shipped, "name,period,chirp\nInskip,300,78\n");
  Catalogue c;
  c.Load(shipped, user);
  int changes = 0;
  CatalogueWatch watch(c, [&] { ++changes; });
  auto waitFor = [&](int count) {
    const QDeadlineTimer deadline(10000);
    while (changes < count && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
  };
  WriteFile(user, "name,period,chirp\nMine,600,5\n");  // made after the start
  waitFor(1);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Inskip 300", "Mine 600 user"}));
  WriteFile(shipped + ".new", "name,period,chirp\nCordova,300,285\n");
  std::rename((shipped + ".new").c_str(), shipped.c_str());  // replaced as editors do
  waitFor(2);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Cordova 300", "Mine 600 user"}));
}

}  // namespace
}  // namespace zelvoran
