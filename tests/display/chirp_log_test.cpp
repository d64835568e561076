// The chirp log: its 21 lines, the log file and the "must have" filter.
#include "display/chirp_log.h"

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;

TEST(ChirpLogTest, KeepsTheLatest21Lines) {
  ChirpLog log;
  for (int i = 1; i <= 21; ++i) log.AddLogLine("line " + std::to_string(i));
  EXPECT_EQ(log.lines().front(), "line 1");
  log.AddLogLine("line 22");
  EXPECT_EQ(log.lines().size(), 21u);
  EXPECT_EQ(log.lines().front(), "line 2");
  EXPECT_EQ(log.lines().back(), "line 22");
}

TEST(ChirpLogTest, FileRuleAndFilter) {
  const struct {
    bool ticked;
    const char* filter;
    const char* written;
  } cases[] = {
      {false, "450", "a 300\r\nb 450\r\nc 450x\r\n"},  // unticked: every line
      {true, "450", "b 450\r\nc 450x\r\n"},
      {true, "", ""},   // an empty filter is found nowhere
      {true, "A", ""},  // case matters
  };
  for (const auto& c : cases) {
    TempDir dir;
    ChirpLog log;
    log.AddLogLine("before logging");
    ASSERT_FALSE(log.OpenLogFile(dir.File("chirplog.txt")));
    log.SetLogFilter(c.filter);
    log.SetFilterTicked(c.ticked);
    for (const char* line : {"a 300", "b 450", "c 450x"}) log.AddLogLine(line);
    EXPECT_EQ(ReadFile(dir.File("chirplog.txt")), c.written) << c.filter;  // no close needed
    EXPECT_EQ(log.lines().size(), 4u);
  }
}

TEST(ChirpLogTest, OpeningEmptiesTheFileAndClosingStopsLogging) {
  TempDir dir;
  testing::WriteFile(dir.File("old.txt"), "old contents\r\n");
  ChirpLog log;
  ASSERT_FALSE(log.OpenLogFile(dir.File("old.txt")));
  EXPECT_EQ(ReadFile(dir.File("old.txt")), "");
  log.AddLogLine("one");
  EXPECT_FALSE(log.CloseLogFile());
  log.AddLogLine("two");
  EXPECT_EQ(ReadFile(dir.File("old.txt")), "one\r\n");
  EXPECT_FALSE(log.LogFileOpen());
}

TEST(ChirpLogTest, AppendingKeepsWhatTheFileHeld) {
  TempDir dir;
  testing::WriteFile(dir.File("old.txt"), "12:00:00  000012.345  30.00\r\n");
  ChirpLog log;
  ASSERT_FALSE(log.OpenLogFile(dir.File("old.txt"), /*append=*/true));
  log.AddLogLine("one");
  EXPECT_EQ(ReadFile(dir.File("old.txt")), "12:00:00  000012.345  30.00\r\none\r\n");
}

TEST(ChirpLogTest, TellsAFileOfLogLinesFromOtherFiles) {
  TempDir dir;
  const struct {
    const char* held;  // nullptr: no file
    LogFileFound found;
  } cases[] = {
      {nullptr, LogFileFound::kNone},
      {"", LogFileFound::kNone},
      {"23:59:59  086399.999999  63.75  1800 1799.999999\r\n", LogFileFound::kLogLines},
      {"23:59:59", LogFileFound::kOther},  // cut short
      {"notes about the night\n", LogFileFound::kOther},
      {"2:59:59  0.1\r\n", LogFileFound::kOther},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("log.txt");
    std::remove(path.c_str());
    if (c.held != nullptr) testing::WriteFile(path, c.held);
    EXPECT_EQ(FindLogFile(path), c.found) << (c.held ? c.held : "no file");
  }
  EXPECT_EQ(FindLogFile(dir.Dir()), LogFileFound::kOther);  // a folder is not emptied
}

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST(ChirpLogTest, FilterIsCutTo40Characters) {
  const std::string degree = "\u00b0";  // two bytes in UTF-8
  const std::string euro = "\u20ac";    // three bytes
  const struct {
    std::string entered, kept;
  } cases[] = {
      {std::string(45, 'x'), std::string(40, 'x')},
      {std::string(40, 'x'), std::string(40, 'x')},
      {std::string(39, 'x') + degree + "yz", std::string(39, 'x') + degree},
      {std::string(39, 'x') + euro + euro, std::string(39, 'x') + euro},
      {Repeat(degree, 41), Repeat(degree, 40)},
  };
  for (const auto& c : cases) {
    ChirpLog log;
    log.SetLogFilter(c.entered);
    EXPECT_EQ(log.LogFilter(), c.kept) << c.entered;
  }
}

TEST(ChirpLogTest, FailuresAreReportedOncePerRunAndTheLineStillShows) {
  TempDir dir;
  ChirpLog log;
  EXPECT_TRUE(log.OpenLogFile("/nonexistent/dir/chirplog.txt"));
  EXPECT_FALSE(log.LogFileOpen());
  ASSERT_FALSE(log.OpenLogFile(dir.File("chirplog.txt")));
  testing::FileSizeLimit fullDisk(0);
  log.SetLogFilter("450");
  log.SetFilterTicked(true);
  const auto error = log.AddLogLine("a 450");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Cannot write the chirp log file: File too large"), std::string::npos);
  EXPECT_EQ(log.lines().back(), "a 450");
  EXPECT_TRUE(log.LogFileOpen());
  EXPECT_FALSE(log.AddLogLine("b 300"));  // kept out by the filter: the run goes on
  EXPECT_FALSE(log.AddLogLine("c 450"));
  const auto closed = log.CloseLogFile();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->find("2 lines not written to the chirp log file"), 0u) << *closed;
}

TEST(ChirpLogTest, AFullDiskLosesWholeLinesAndCountsThem) {
  TempDir dir;
  ChirpLog log;
  ASSERT_FALSE(log.OpenLogFile(dir.File("chirplog.txt")));
  const std::string line(20, 'a');  // 22 bytes with its line end
  {
    testing::FileSizeLimit fullDisk(30);
    EXPECT_FALSE(log.AddLogLine(line));
    EXPECT_TRUE(log.AddLogLine(std::string(20, 'b')));  // 8 bytes would have fitted
    EXPECT_FALSE(log.AddLogLine(std::string(20, 'c')));
  }
  EXPECT_EQ(ReadFile(dir.File("chirplog.txt")), line + "\r\n");
  const auto report = log.AddLogLine(std::string(20, 'd'));
  ASSERT_TRUE(report);
  EXPECT_NE(report->find("2 lines not written"), std::string::npos) << *report;
  EXPECT_EQ(ReadFile(dir.File("chirplog.txt")), line + "\r\n" + std::string(20, 'd') + "\r\n");
  EXPECT_FALSE(log.CloseLogFile());
}

}  // namespace
}  // namespace zelvoran
