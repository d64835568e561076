// Sounders to follow from a catalogue file: its rows, the names it gives schedules, and files
// that are not catalogues at all.
#include "sdr/known_sounders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

constexpr const char* kCatalogue =
    "name,period,chirp,rate\n"
    "Near,300,12.345678,\n"
    "Wrapped,300,0.001,\n"
    "Slow,300,50,50000\n"
    "Coarse,240,7,\n";

std::vector<zelvoran::Sounder> Rows(const testing::TempDir& dir) {
  testing::WriteFile(dir.File("sounders.csv"), kCatalogue);
  std::string error;
  auto rows = ReadSounderFile(dir.File("sounders.csv"), error);
  EXPECT_TRUE(rows) << error;
  return rows.value_or(std::vector<zelvoran::Sounder>{});
}

TEST(KnownSounders, EveryRowBecomesASounderToFollow) {
  testing::TempDir dir;
  const std::vector<KnownSounder> known = KnownSoundersOf(Rows(dir));
  ASSERT_EQ(known.size(), 4u);
  EXPECT_EQ(known[0], (KnownSounder{"Near", 300, 12.345678, 100e3}));
  EXPECT_EQ(known[2], (KnownSounder{"Slow", 300, 50, 50e3}));
  EXPECT_EQ(known[3].periodS, 240);
}

TEST(KnownSounders, AScheduleIsNamedByTheRowItMatches) {
  testing::TempDir dir;
  const auto rows = Rows(dir);
  struct Case {
    KnownSounder sounder;
    const char* name;
  } cases[] = {
      {{"", 300, 12.345678, 100e3}, "Near"},
      {{"", 300, 12.3462, 100e3}, "Near"},      // within the 2 ms a chirp time is good to
      {{"", 300, 12.3500, 100e3}, ""},          // 4 ms off
      {{"", 600, 12.345678, 100e3}, ""},        // another period
      {{"", 300, 12.345678, 50e3}, ""},         // another rate
      {{"", 300, 50, 50e3}, "Slow"},            //
      {{"", 300, 299.9995, 100e3}, "Wrapped"},  // across the period's end
      {{"", 240, 7.0019, 100e3}, "Coarse"},     // a whole second written: still 2 ms
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CatalogueNameOf(c.sounder, rows), c.name) << c.sounder.chirpS;
  }
}

TEST(KnownSounders, AFileThatIsNoCatalogueIsOneLine) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("bad.csv"), "name,period,chirp\nGood,300,1\nBad,300,400\n");
  testing::WriteFile(dir.File("empty.csv"), "name,period,chirp\n");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string says;
  } cases[] = {
      {dir.File("bad.csv"), dir.File("bad.csv") + " line 3: "},
      {dir.File("empty.csv"), "no sounders in it"},
      {dir.File("missing.csv"), "no such file"},
      {dir.File("fifo"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.Dir(), "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadSounderFile(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
