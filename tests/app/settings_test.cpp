// The settings file: defaults, reading rules and cuts, the period list, the written file.
#include "app/settings.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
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
            "PPS=normal\nfrequency=0.0\n");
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
      {"name=ABCDEFGHIJKL", [](auto& s) { return s.StationName == "ABCDEFGHIJKL"; }},
      {"name=ABCDEFGH\xC3\xA9", [](auto& s) { return s.StationName == "ABCDEFGH\xC3\xA9"; }},
      {"frequency=7150.0", [](auto& s) { return s.UsbFrequency == 71500; }},
      {"frequency=30000", [](auto& s) { return s.UsbFrequency == 0; }},  // out of range
      {"frequency=abc", [](auto& s) { return s.UsbFrequency == 0; }},
      {"position=IO83ko", [](auto& s) { return s.StationPosition == "IO83ko"; }},
      {"position=53.5,-3.1", [](auto& s) { return s.StationPosition == "53.5,-3.1"; }},
      {"comport=COM12", [](auto& s) { return s.ComPortName == "COM1"; }},
      {"rxdelay=-0.012345", [](auto& s) { return s.RxDelay == -0.012345L; }},  // not cut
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

TEST(SettingsTest, ThePositionIsWrittenOnceSetAndThenKept) {
  TempDir dir;
  const std::string file = dir.File("z.ini");
  WriteFile(file, "[zelvoran]\ncomport=COM1\n");
  ReceiverState s;
  ReadSettings(s, file);
  WriteSettings(s, file);
  EXPECT_EQ(ReadFile(file).find("position"), std::string::npos) << "an older file gains no key";
  s.StationPosition = "IO83ko";
  WriteSettings(s, file);
  EXPECT_NE(ReadFile(file).find("\nposition=IO83ko\n"), std::string::npos);
  s.StationPosition.clear();
  WriteSettings(s, file);
  EXPECT_NE(ReadFile(file).find("\nposition=\n"), std::string::npos);
}

TEST(SettingsTest, WritingKeepsOtherSectionsAndReplacesInPlace) {
  TempDir dir;
  WriteFile(dir.File("z.ini"), "; my receiver\n[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=sim\n");
  ReceiverState s;
  ReadSettings(s, dir.File("z.ini"));
  s.Threshold = 12.5L;
  WriteSettings(s, dir.File("z.ini"));
  EXPECT_EQ(
      ReadFile(dir.File("z.ini")),
      "; my receiver\n[zelvoran]\ncomport=COM1\nqtmboot=FALSE\ngain=0\nthreshold=12.50\n"
      "NMEAOffset=0\nrxdelay=0.000000\nname=\ncompfile=\n"
      "periods=300,450,480,600,720,900,1800\nPPS=normal\nfrequency=0.0\n\n[ports]\nCOM1=sim\n");
}

TEST(SettingsTest, NamesAndTheFrequencyComeBackAsTheyWereWritten) {
  TempDir dir;
  ReceiverState s;
  s.StationName = std::string(249, 'n') + "\xC3\xA9\xE2\x82\xAC";  // 254 bytes, UTF-8
  s.CompFileName = "/home/listener/" + std::string(200, 'c') + ".txt";
  s.UsbFrequency = 71502;
  s.RxDelay = -12.345678L;
  ASSERT_FALSE(WriteSettings(s, dir.File("z.ini")));
  ReceiverState back;
  ReadSettings(back, dir.File("z.ini"));
  EXPECT_EQ(back.StationName, s.StationName);
  EXPECT_EQ(back.CompFileName, s.CompFileName);
  EXPECT_EQ(back.UsbFrequency, 71502);
  EXPECT_EQ(back.RxDelay, -12.345678L);
}

TEST(SettingsTest, AByteOrderMarkIsIgnoredAndLineEndsAreKept) {
  TempDir dir;
  const std::string f = dir.File("z.ini");
  WriteFile(f, "\xEF\xBB\xBF[zelvoran]\r\nname=G4XYZ\r\n\r\n[ports]\r\nCOM1=sim\r\n");
  ReceiverState s;
  ReadSettings(s, f);
  EXPECT_EQ(s.StationName, "G4XYZ");
  ASSERT_FALSE(WriteSettings(s, f));
  const std::string written = ReadFile(f);
  EXPECT_EQ(written.find("\xEF\xBB\xBF[zelvoran]\r\nname=G4XYZ\r\ncomport=COM0\r\n"), 0u);
  EXPECT_NE(written.find("\r\n\r\n[ports]\r\nCOM1=sim\r\n"), std::string::npos);
  EXPECT_EQ(written.find("\r\r"), std::string::npos);
}

TEST(SettingsTest, TheFileIsReplacedOnceAtShutdown) {
  TempDir dir;
  WriteFile(dir.File("z.ini"), "[zelvoran]\ncomport=COM1\n");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir.Dir().c_str(), IN_MOVED_TO), 0);
  ReceiverState s;
  ASSERT_FALSE(WriteSettings(s, dir.File("z.ini")));
  int renames = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      ++renames;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  close(watch);
  EXPECT_EQ(renames, 1);
}

TEST(SettingsTest, AFileThatCannotBeWrittenIsReportedAndKept) {
  TempDir dir;
  const std::string f = dir.File("z.ini");
  const std::string old = "[zelvoran]\nname=OLD\n[ports]\nCOM1=sim\n";
  WriteFile(f, old);
  ReceiverState s;
  s.StationName = "NEW";
  {
    testing::FileSizeLimit fullDisk(16);
    const auto error = WriteSettings(s, f);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Cannot write the settings file " + f), std::string::npos) << *error;
  }
  EXPECT_EQ(ReadFile(f), old);

  // A file that does not read is not written over: its other sections would be lost.
  const auto error = WriteSettings(s, dir.Dir());
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("not a regular file"), std::string::npos) << *error;
}

}  // namespace
}  // namespace zelvoran
