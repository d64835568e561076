// A catalogue file's rows: columns by header name, the listener's period:chirp notation,
// places as degrees or locators, and bad rows named with their lines.
#include "catalogue/catalogue_file.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

TEST(CatalogueFile, ColumnsInAnyOrderAndCase) {
  const CatalogueFile file = ParseCatalogue(
      "Chirp,NOTES,Name,period,locator,wanted_by\n"
      "78,\"weekdays, mostly\",Inskip,300,IO83ko,me\n",
      CatalogueOrigin::kShipped);
  ASSERT_TRUE(file.problems.empty());
  ASSERT_EQ(file.rows.size(), 1u);
  const Sounder& s = *file.rows[0].sounder;
  EXPECT_EQ(s.name, "Inskip");
  EXPECT_EQ(s.period, 300);
  EXPECT_EQ(s.chirp, 78);
  EXPECT_EQ(s.notes, "weekdays, mostly");
  EXPECT_EQ(s.rate, kDefaultSweepRate);
  EXPECT_EQ(s.line, 2);
  ASSERT_TRUE(s.position);
  EXPECT_NEAR(s.position->lat, 53.604167, 1e-6);  // the centre of the square
  EXPECT_NEAR(s.position->lon, -3.125, 1e-6);
}

TEST(CatalogueFile, ScheduleStandsInForEmptyPeriodAndChirp) {
  const CatalogueFile file = ParseCatalogue(
      "name,schedule,period,chirp\n"
      "A,300:78.25,,\n"
      "B,300:1,600,5\n"
      "C,300:1\n",
      CatalogueOrigin::kUser);
  ASSERT_TRUE(file.problems.empty());
  EXPECT_EQ(file.rows[0].sounder->period, 300);
  EXPECT_EQ(file.rows[0].sounder->chirp, 78.25L);
  EXPECT_EQ(file.rows[1].sounder->period, 600);
  EXPECT_EQ(file.rows[1].sounder->chirp, 5);
  EXPECT_EQ(file.rows[2].sounder->chirp, 1);
  EXPECT_EQ(file.rows[2].sounder->origin, CatalogueOrigin::kUser);
}

TEST(CatalogueFile, PrecisionIsHalfTheLastDecimalAndAtLeastTwoMilliseconds) {
  const struct {
    const char* chirp;
    int64_t ns;
  } cases[] = {{"78", 500'000'000},
               {"78.5", 50'000'000},
               {"78.25", 5'000'000},
               {"78.125", 2'000'000},
               {"78.1234567", 2'000'000}};
  for (const auto& c : cases) {
    const CatalogueFile file = ParseCatalogue(
        std::string("name,period,chirp\nX,300,") + c.chirp + "\n", CatalogueOrigin::kShipped);
    ASSERT_TRUE(file.rows[0].sounder) << c.chirp;
    EXPECT_EQ(file.rows[0].sounder->precisionNs, c.ns) << c.chirp;
  }
}

TEST(CatalogueFile, BadRowsAreNamedWithTheirLinesAndTheOthersUsed) {
  const CatalogueFile file = ParseCatalogue(
      "# comments count as lines\n"
      "name,period,chirp,lat,lon,locator,rate,start_mhz,schedule\n"
      ",300,1\n"
      "NoPeriod,,1\n"
      "Zero,0,1\n"
      "Big,65536,1\n"
      "Frac,300.5,1\n"
      "Word,300,abc\n"
      "Late,300,300\n"
      "Negative,300,-1\n"
      "HalfPlace,300,1,52.1\n"
      "FarNorth,300,1,91,0\n"
      "BadLocator,300,1,,,IO8\n"
      "BadRate,300,1,,,,0\n"
      "BadStart,300,1,,,,,2MHz\n"
      "BadSchedule,,,,,,,,300-78\n"
      "Good,65535,65534.5,35.19,33.38\n",
      CatalogueOrigin::kShipped);
  const std::vector<std::pair<int, std::string>> expected = {
      {3, "no name"},
      {4, "no period"},
      {5, "period \"0\" is not a whole number of seconds from 1 to 65535"},
      {6, "period \"65536\" is not a whole number of seconds from 1 to 65535"},
      {7, "period \"300.5\" is not a whole number of seconds from 1 to 65535"},
      {8, "chirp \"abc\" is not a decimal number of seconds"},
      {9, "chirp \"300\" is not from 0 to below the period 300"},
      {10, "chirp \"-1\" is not from 0 to below the period 300"},
      {11, "lat without lon"},
      {12, "lat \"91\" and lon \"0\" are not degrees"},
      {13, "locator \"IO8\" is not a locator of 4 to 10 characters"},
      {14, "rate \"0\" is not a positive number of Hz per second"},
      {15, "start_mhz \"2MHz\" is not a frequency in MHz"},
      {16, "schedule \"300-78\" is not PERIOD:CHIRP"},
  };
  ASSERT_EQ(file.problems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(file.problems[i].line, expected[i].first);
    EXPECT_EQ(file.problems[i].reason, expected[i].second);
  }
  ASSERT_EQ(file.rows.size(), 15u);
  ASSERT_TRUE(file.rows.back().sounder);
  EXPECT_EQ(file.rows.back().sounder->name, "Good");
  EXPECT_FALSE(file.unreadableRecords);
}

TEST(CatalogueFile, AHeaderWithoutTheNeededColumnsIsOneProblem) {
  const CatalogueFile file = ParseCatalogue("label,period\nInskip,300\n", CatalogueOrigin::kUser);
  ASSERT_EQ(file.problems.size(), 1u);
  EXPECT_EQ(file.problems[0].line, 1);
  EXPECT_FALSE(file.rows[0].sounder);
}

TEST(CatalogueFile, WrittenBackWithItsCommentsExtraColumnsAndBadRows) {
  const std::string text =
      "# mine\r\n"
      "name,period,chirp,heard_on\r\n"
      "Inskip,300,78,\"7 MHz, 10 MHz\"\r\n"
      "# broken, kept as it is\r\n"
      "Bad,300,x,\r\n";
  CatalogueFile file = ParseCatalogue(text, CatalogueOrigin::kUser);
  EXPECT_EQ(CatalogueText(file), text);

  file.rows[0].record = WithFields(file, file.rows[0].record,
                                   {{"chirp", "79.5"}, {"operator", "someone"}, {"notes", ""}});
  EXPECT_EQ(CatalogueText(file),
            "# mine\r\n"
            "name,period,chirp,heard_on,operator\r\n"
            "Inskip,300,79.5,\"7 MHz, 10 MHz\",someone\r\n"
            "# broken, kept as it is\r\n"
            "Bad,300,x,\r\n");
}

}  // namespace
}  // namespace zelvoran
