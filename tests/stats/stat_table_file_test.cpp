// The statistics table kept across a restart: written, read back, and its bad lines left out.
#include "stats/stat_table_file.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

struct Quiet : StatTableObserver {
  void SetStatCaption(const std::string& c) override { caption = c; }
  void StatCellsChanged() override {}
  std::string caption;
};

TEST(StatTableFileTest, TheTableReadsBackRowForRow) {
  Quiet quiet;
  StatTable table(quiet);
  table.Start("24/12/2026 08:00:00");
  table.AddStat("08:10:00", "08:15:00", 300, 12.345678L);
  table.AddStat("08:11:00", "08:16:00", 450, 177.777777L);
  table.AddStat("08:12:00", "08:17:00", 300, 12.3457L);  // the same sounder again
  const std::string text = StatTableFile(table);

  Quiet otherQuiet;
  StatTable back(otherQuiet);
  back.Start("later");
  std::string problem;
  ASSERT_TRUE(RestoreStatTable(back, text, problem)) << problem;
  EXPECT_EQ(back.StatStartText(), "24/12/2026 08:00:00");
  EXPECT_EQ(otherQuiet.caption, "Chirp Statistics [2]");
  ASSERT_EQ(back.StatCount(), 2);
  for (uint16_t r = 0; r < 2; ++r) {
    for (int c = 0; c < kStatColumns; ++c) EXPECT_EQ(back.Cell(r, c), table.Cell(r, c)) << r;
  }
  EXPECT_EQ(StatTableFile(back), text);
  // The rows go on as they would have: the next sighting counts on.
  back.AddStat("09:00:00", "09:05:00", 300, 12.3458L);
  EXPECT_EQ(back.Cell(0, kColCount), "4");
}

TEST(StatTableFileTest, LinesThatDoNotReadAreLeftOutAndAForeignFileIsRefused) {
  const std::string text =
      "zelvoran statistics 1\nstart\tnow\n"
      "row\t300\t12345000000\t2\t08:10\t08:15\n"
      "row\t0\t1000\t2\t08:10\t08:15\n"            // no period
      "row\t300\t300000000000\t2\t08:10\t08:15\n"  // a chirp time beyond the period
      "row\t300\t-1\t2\t08:10\t08:15\n"
      "row\t99999\t1\t2\t08:10\t08:15\n"        // a period beyond 16 bits
      "row\t600\t1\t2\tnoon\t08:15\n"           // not a time
      "row\t600\t1x\t2\t08:10\t08:15\n"         // not a whole number
      "row\t900\t5000000000\t7\t08:20\t08:25";  // the last line without its end
  Quiet quiet;
  StatTable table(quiet);
  std::string problem;
  ASSERT_TRUE(RestoreStatTable(table, text, problem));
  ASSERT_EQ(table.StatCount(), 2);
  EXPECT_EQ(table.Cell(0, kColPeriod), "900");  // in chirp-time order
  EXPECT_EQ(table.Cell(0, kColCount), "7");
  EXPECT_EQ(table.Cell(1, kColPeriod), "300");

  for (const char* foreign : {"", "zelvoran statistics 2\nstart\tx\n", "zelvoran statistics 1\n"}) {
    table.Start("kept");
    EXPECT_FALSE(RestoreStatTable(table, foreign, problem)) << foreign;
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(table.StatStartText(), "kept");
  }
}

TEST(StatTableFileTest, AtMostAFullTableIsTaken) {
  std::string text = "zelvoran statistics 1\nstart\tnow\n";
  for (int i = 0; i < kStatRows + 5; ++i) {
    text += "row\t300\t" + std::to_string(i * 1'000'000'000LL) + "\t2\t08:10\t08:15\n";
  }
  Quiet quiet;
  StatTable table(quiet);
  std::string problem;
  ASSERT_TRUE(RestoreStatTable(table, text, problem));
  EXPECT_EQ(table.StatCount(), kStatRows);
}

}  // namespace
}  // namespace zelvoran
