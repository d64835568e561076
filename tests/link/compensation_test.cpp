// The compensation file: its line rules and the sixteen coefficient commands.
#include "link/compensation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scripted_device.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

std::string Lines(std::initializer_list<const char*> lines, const char* end = "\r\n") {
  std::string text;
  for (const char* line : lines) text += std::string(line) + end;
  return text;
}

TEST(CompensationTest, LineRules) {
  const struct {
    std::string text;
    std::vector<long double> first;  // the leading coefficients; the rest must be 0
  } cases[] = {
      {Lines({"0.5", "0", "0"}), {0.5L}},
      {"0.5 0.25 0.125\r\n", {0.5L, 0, 0}},  // the rest of a line is skipped
      {Lines({"0.1", "0.2", "0.3"}), {0.1L, 0.2L, 0.3L}},
      {Lines({"0.1", "0.2"}, "\n"), {0.1L, 0}},     // a lone LF ends no line
      {Lines({"0.1", "0.2"}, "\r"), {0.1L, 0.2L}},  // a lone CR does
      {"\r\n\r\n  \t-2.5e-1 comment\r\n+1E0\r\n", {-0.25L, 1}},
      {"0.5\r\n\x1A"
       "0.7\r\n",
       {0.5L, 0}},  // Ctrl-Z ends the file
      {"", {0}},
  };
  for (const auto& c : cases) {
    const auto values = ReadCompensation(c.text);
    ASSERT_TRUE(values) << c.text;
    for (size_t i = 0; i < kCoefficients; ++i) {
      const long double expected = i < c.first.size() ? c.first[i] : 0;
      EXPECT_EQ((*values)[i], expected) << c.text << " #" << i;
    }
  }
  for (const char* bad : {"0.5\r\n0\r\n0\r\n0\r\nabc\r\n", "0,5\r\n", "1e\r\n", "--1\r\n"}) {
    EXPECT_FALSE(ReadCompensation(bad)) << bad;
  }
}

TEST(CompensationTest, SendsSixteenCommandsOnlyForACompleteRead) {
  testing::TempDir dir;
  testing::ScriptedPort port;
  EXPECT_EQ(LoadCompensation(port.s, port.ports), CompensationResult::kNoFile);
  port.s.CompFileName = dir.File("missing.txt");
  EXPECT_EQ(LoadCompensation(port.s, port.ports), CompensationResult::kOpenFailed);
  port.s.CompFileName = dir.Dir();  // a folder opens but does not read
  EXPECT_EQ(LoadCompensation(port.s, port.ports), CompensationResult::kOpenFailed);
  testing::WriteFile(dir.File("bad.txt"), "0.5\r\nabc\r\n");
  port.s.CompFileName = dir.File("bad.txt");
  EXPECT_EQ(LoadCompensation(port.s, port.ports), CompensationResult::kBadNumber);
  EXPECT_TRUE(port.device->sent.empty());

  testing::WriteFile(dir.File("good.txt"), Lines({"0.5"}));
  port.s.CompFileName = dir.File("good.txt");
  EXPECT_EQ(LoadCompensation(port.s, port.ports), CompensationResult::kSent);
  ASSERT_EQ(port.device->sent.size(), 16u * 6u);
  EXPECT_EQ(std::vector<uint8_t>(port.device->sent.begin(), port.device->sent.begin() + 12),
            (std::vector<uint8_t>{0xC0, 0x03, 0x00, 0x40, 0x00, 0x00, 0xC0, 0x03, 0x01, 0x00, 0x00,
                                  0x00}));
}

// A file of `text` followed by a terabyte of holes: only a reader that stops in time and
// holds no more than a number gets through it.
std::string EndlessFile(const testing::TempDir& dir, const std::string& name,
                        const std::string& text) {
  const std::string path = dir.File(name);
  testing::WriteFile(path, text);
  EXPECT_EQ(truncate(path.c_str(), off_t{1} << 40), 0);
  return path;
}

TEST(CompensationTest, FilesThatNeverEndOrNeverOpen) {
  testing::TempDir dir;
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "0.25\r\n";
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const struct {
    std::string file;
    CompensationResult result;
  } cases[] = {
      {EndlessFile(dir, "good.txt", sixteen),
       CompensationResult::kSent},  // the sixteenth number ends it
      {EndlessFile(dir, "bad.txt", "0.5\r\nabc\r\n"),
       CompensationResult::kBadNumber},                     // so does an error
      {dir.File("fifo"), CompensationResult::kOpenFailed},  // no writer is waited for
      {"/dev/urandom", CompensationResult::kOpenFailed},
  };
  for (const auto& c : cases) {
    testing::ScriptedPort port;
    port.s.CompFileName = c.file;
    EXPECT_EQ(LoadCompensation(port.s, port.ports), c.result) << c.file;
    EXPECT_EQ(port.device->sent.size(), c.result == CompensationResult::kSent ? 96u : 0u);
  }
}

TEST(CompensationTest, AProblemNamesTheFileAndWhy) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const std::string bad = dir.File("bad.txt");
  testing::WriteFile(bad, "0.5\r\nabc\r\n");
  const struct {
    std::string file;
    CompensationResult result;
    std::string text;
  } cases[] = {
      {"/nonexistent/comp.txt", CompensationResult::kOpenFailed,
       "Compensation file problem\n/nonexistent/comp.txt: No such file or directory"},
      {dir.File("fifo"), CompensationResult::kOpenFailed,
       "Compensation file problem\n" + dir.File("fifo") +
           ": not a regular file, so it is not read"},
      {bad, CompensationResult::kBadNumber,
       "Compensation file problem\n" + bad +
           ": a coefficient is not a number, or the file did not read. It holds 16 numbers, one a "
           "line, with \".\" as the decimal point; none of them was sent."},
      {bad, CompensationResult::kSent, ""},
      {"", CompensationResult::kNoFile, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CompensationProblemText(c.file, c.result), c.text);
}

}  // namespace
}  // namespace zelvoran
