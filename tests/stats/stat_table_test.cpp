// The sounder table: matching, ordered insertion, folding of multiples, deletion and report.
#include "stats/stat_table.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

struct Captions : StatTableObserver {
  void SetStatCaption(const std::string& c) override { caption = c; }
  void StatCellsChanged() override { ++changes; }
  std::string caption;
  int changes = 0;
};

class StatTableTest : public ::testing::Test {
 protected:
  StatTableTest() { table.Start("22/12/2026 10:00:00"); }

  // Period and chirp cell of each row, top to bottom.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (uint16_t i = 0; i < table.StatCount(); ++i) {
      rows.push_back(table.Cell(i, kColPeriod) + " " + table.Cell(i, kColChirp) + " " +
                     table.Cell(i, kColFirst) + " " + table.Cell(i, kColLast) + " " +
                     table.Cell(i, kColCount));
    }
    return rows;
  }

  Captions captions;
  StatTable table{captions};
};

using Texts = std::vector<std::string>;

TEST_F(StatTableTest, FirstChirpMakesARowCountingTwo) {
  EXPECT_EQ(captions.caption, "Chirp Statistics [0]");
  table.AddStat("10:01:55", "10:06", 300, 12.3573L);
  EXPECT_EQ(Rows(), (Texts{"300 12.357300 10:01 10:06 2"}));
  EXPECT_EQ(captions.caption, "Chirp Statistics [1]");
}

TEST_F(StatTableTest, SameSounderWithinToleranceUpdatesItsRow) {
  table.AddStat("10:01", "10:06", 300, 12.0L);
  table.AddStat("10:02", "10:11", 300, 12.0019L);
  EXPECT_EQ(Rows(), (Texts{"300 12.001900 10:01 10:11 3"}));
  table.AddStat("10:02", "10:16", 300, 12.0039L);  // 0.002 from the updated phase: new row
  EXPECT_EQ(table.StatCount(), 2);
}

// Phases exactly 2 ms apart in decimal are two sounders whatever the width of the extended
// real makes of their binary difference (just below 0.002 on one machine, above on another).
TEST_F(StatTableTest, PhasesTwoMillisecondsApartAreTwoRowsOnEveryMachine) {
  const long double pairs[][2] = {{12.0019L, 12.0039L}, {33.0777L, 33.0797L}, {40.1056L, 40.1036L}};
  for (const auto& pair : pairs) {
    table.Clear("now");
    table.AddStat("a", "b", 300, pair[0]);
    table.AddStat("a", "b", 300, pair[1]);
    EXPECT_EQ(table.StatCount(), 2) << static_cast<double>(pair[0]);
  }
}

TEST_F(StatTableTest, RowsStayInPhaseOrder) {
  table.AddStat("a", "b", 300, 100);
  table.AddStat("a", "b", 300, 300 - 1);
  table.AddStat("a", "b", 450, 100);  // same phase, other period: after the equal row
  table.AddStat("a", "b", 600, 200);  // between two rows
  EXPECT_EQ(Rows(), (Texts{"300 100.000000 a b 2", "450 100.000000 a b 2", "600 200.000000 a b 2",
                           "300 299.000000 a b 2"}));
}

TEST_F(StatTableTest, MultiplesFoldIntoTheShorterPeriod) {
  table.AddStat("09:00", "10:00", 600, 423.4561L);
  table.AddStat("09:30", "10:00", 900, 723.4559L);
  table.AddStat("08:15", "10:00", 700, 123.4560L);  // not a multiple of 300: stays
  table.SetStatCount(table.StatCount());
  const uint16_t before = table.StatCount();
  table.AddStat("10:05", "10:10", 300, 123.4560L);
  // The 600 row folds first (count 3), then the 900 row: First and Count come from it.
  EXPECT_EQ(Rows(), (Texts{"700 123.456000 08:15 10:00 2", "300 123.456000 09:30 10:10 3"}));
  EXPECT_EQ(table.StatCount(), before + 1 - 2);
  EXPECT_EQ(captions.caption, "Chirp Statistics [2]");
}

TEST_F(StatTableTest, FoldedPhaseMustBeWithinTolerance) {
  table.AddStat("a", "b", 600, 423.4581L);  // folds to 123.4581: 0.0021 away
  table.AddStat("a", "b", 300, 123.4560L);
  EXPECT_EQ(table.StatCount(), 2);
}

TEST_F(StatTableTest, AFullTableTakesNoNewSounder) {
  for (int i = 0; i < 100; ++i) table.AddStat("a", "b", 1800, i * 10.0L);
  EXPECT_EQ(table.StatCount(), 100);
  table.AddStat("a", "b", 300, 0.5L);  // would fold the 1800 rows at 0.5 + k*300: nothing
  EXPECT_EQ(table.StatCount(), 100);
  table.AddStat("a", "b", 1800, 10.001L);  // a known sounder still updates
  EXPECT_EQ(table.Cell(1, kColCount), "3");
}

TEST_F(StatTableTest, DeleteAndClear) {
  table.AddStat("a", "b", 300, 1);
  table.AddStat("a", "b", 300, 2);
  table.DeleteStatRow(5);  // no such row
  EXPECT_EQ(table.StatCount(), 2);
  table.DeleteStatRow(0);
  EXPECT_EQ(Rows(), (Texts{"300 2.000000 a b 2"}));
  EXPECT_EQ(table.Cell(1, kColPeriod), "");
  table.DeleteStatRow(0);
  EXPECT_EQ(captions.caption, "Chirp Statistics [0]");
  table.AddStat("a", "b", 300, 3);
  table.Clear("later");
  EXPECT_EQ(table.StatCount(), 0);
  EXPECT_EQ(table.Cell(0, kColPeriod), "");
  EXPECT_EQ(table.StatStartText(), "later");
  table.SetStatCount(101);
  EXPECT_EQ(table.StatCount(), 0);
}

TEST_F(StatTableTest, Report) {
  EXPECT_EQ(table.Report("Chirp Beacons G4XYZ", "end", -1, 0).size(), 5u);
  table.AddStat("10:01", "11:56", 300, 12.3573L);
  const auto lines = table.Report("Chirp Beacons G4XYZ", "22/12/2026 12:00:00", 43199, 71500);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "Chirp Beacons G4XYZ statistics", "Start (computer clock): 22/12/2026 10:00:00",
                "End (computer clock): 22/12/2026 12:00:00", "End (gps clock): 11:59:59",
                "Frequency 7150.0 kHz", "300  12.357300  10:01  11:56  2"}));
}

}  // namespace
}  // namespace zelvoran
