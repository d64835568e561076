// The settings file: defaults, reading rules and cuts, the period list, the written file.
#include "app/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(SettingsTest, NoFileGivesTheDefaultsAndWritesThemInOrder) {
  TempDir dir;
  ReceiverState s;
  ReadSettings(s, dir.File("zelvoran.ini"));
  EXPECT_EQ(s.ComPortName, "COM0");
  EXPECT_FALSE(s.BootOnStart);
  EXPECT_EQ(s.CodecGain, 0);
  EXPECT_EQ(s.NmeaOffset, 0);
  EXPECT_EQ(s.RxDelay, 0);
  EXPECT_EQ(s.Threshold, 15);
  EXPECT_EQ(s.StationName, "");
  EXPECT_EQ(s.CompFileName, "");
  EXPECT_EQ(s.Periods, (std::array<int32_t, 10>{300, 450, 480, 600, 720, 900, 1800, 0, 0, 0}));
  EXPECT_FALSE(s.PpsInverted);

  WriteSettings(s, dir.File("zelvoran.ini"));
  EXPECT_EQ(ReadFile(dir.File("zelvoran.ini")),
            "[zelvoran]\ncomport=COM0\nqtmboot=FALSE\ngain=0\nthreshold=15.00\nNMEAOffset=0\n"
            "rxdelay=0.000000\nname=\ncompfile=\nperiods=300,450,480,600,720,900,1800\n"
            "PPS=normal\n");
}

struct ValueCase {
  const char* line;
  std::function<bool(const ReceiverState&)> holds;
};

TEST(SettingsTest, ReadingRulesOfEachKey) {
  const ValueCase cases[] = {
      {"threshold=12.5", [](auto& s) { return s.Threshold == 12; }},
      {"threshold=13.5", [](auto& s) { return s.Threshold == 14; }},
      {"threshold=abc", [](auto& s) { return s.Threshold == 15; }},
      {"qtmboot=true", [](auto& s) { return !s.BootOnStart; }},
      {"qtmboot=TRUE", [](auto& s) { return s.BootOnStart; }},
      {"PPS=Inverted", [](auto& s) { return !s.PpsInverted; }},
      {"PPS=inverted", [](auto& s) { return s.PpsInverted; }},
      {"name=ABCDEFGHIJKL", [](auto& s) { return s.StationName == "ABCDEFGHI"; }},
      {"comport=COM12", [](auto& s) { return s.ComPortName == "COM1"; }},
      {"rxdelay=0.0123456789", [](auto& s) { return s.RxDelay == 0.012345L; }},  // 8 characters
      {"rxdelay=x", [](auto& s) { return s.RxDelay == 0; }},
      {"gain=-3", [](auto& s) { return s.CodecGain == -3; }},
      {"gain=70000", [](auto& s) { return s.CodecGain == 4464; }},  // 16 bits kept
      {"NMEAOffset=-2", [](auto& s) { return s.NmeaOffset == -2; }},
      {"GAIN=7", [](auto& s) { return s.CodecGain == 7; }},  // keys match in any case
      {"compfile=/home/listener/receiver/compensation-2026.txt",
       [](auto& s) { return s.CompFileName == "/home/listener/receiver/compensation-2026.txt"; }},
  };
  for (const ValueCase& c : cases) {
    TempDir dir;
    WriteFile(dir.File("z.ini"), std::string("[ZELVORAN]\r\n") + c.line + "\r\n");
    ReceiverState s;
    ReadSettings(s, dir.File("z.ini"));
    EXPECT_TRUE(c.holds(s)) << c.line;
  }
}

TEST(SettingsTest, PeriodListsReadAndWrittenBack) {
  using Slots = std::array<int32_t, 10>;
  const struct {
    const char* text;
    Slots slots;
    const char* written;
  } cases[] = {
      {"900, 1800 ,60", {900, 1800, 60}, "900,1800,60"},
      {"300;450", {}, "0"},  // one token that is not a number
      {"-300", {300}, "300"},
      {"300.5", {300, 5}, "300,5"},
      {"300,0,450", {300, 0, 450}, "300,450"},
      {"0,300", {0, 300}, "0,300"},
      {"1,2,3,4,5,6,7,8,9,10,11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1,2,3,4,5,6,7,8,9,10"},
      {"40000", {-25536}, "-25536"},  // 16 bits signed
      {"x1,200", {200}, "200"},
  };
  for (const auto& c : cases) {
    ReceiverState s;
    ParsePeriods(s, c.text);
    EXPECT_EQ(s.Periods, c.slots) << c.text;
    EXPECT_EQ(FormatPeriods(s), c.written) << c.text;
  }
}

TEST(SettingsTest, LongPeriodListIsCutTo49Characters) {
  TempDir dir;
  WriteFile(dir.File("z.ini"),
            "[zelvoran]\nperiods=10000,10000,10000,10000,10000,10000,10000,10000,2222\n");
  ReceiverState s;
  ReadSettings(s, dir.File("z.ini"));
  EXPECT_EQ(s.Periods[8], 2);  // the 49th character ends the list
}

TEST(SettingsTest, WritingKeepsOtherSectionsAndReplacesInPlace) {
  TempDir dir;
  WriteFile(dir.File("z.ini"), "; my receiver\n[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=sim\n");
  ReceiverState s;
  ReadSettings(s, dir.File("z.ini"));
  s.Threshold = 12.5L;
  WriteSettings(s, dir.File("z.ini"));
  EXPECT_EQ(ReadFile(dir.File("z.ini")),
            "; my receiver\n[zelvoran]\ncomport=COM1\nqtmboot=FALSE\ngain=0\nthreshold=12.50\n"
            "NMEAOffset=0\nrxdelay=0.000000\nname=\ncompfile=\n"
            "periods=300,450,480,600,720,900,1800\nPPS=normal\n\n[ports]\nCOM1=sim\n");
}

}  // namespace
}  // namespace zelvoran
