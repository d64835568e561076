// The board stand-in's sounders heard through the receiver: one log line per reported sweep,
// at the scenario's chirp time plus its delay, and one statistics row per sounder.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "board/dsp_program.h"
#include "link/commands.h"
#include "support/hub_fixture.h"
#include "support/scripted_device.h"

namespace zelvoran::board {
namespace {

constexpr int64_t kStartMs = 10 * 3600 * 1000;
constexpr int64_t kTwoHoursMs = 2 * 3600 * 1000;

struct SweepRun : zelvoran::testing::HubFixture {
  explicit SweepRun(DspProgram& board) {
    s().UsbFrequency = 71500;  // the receiver tuned to the stand-in's 7150 kHz
    std::vector<uint8_t> line;
    for (int64_t ms = 0; ms < kTwoHoursMs; ms += 1000) {
      line.clear();
      for (int i = 0; i < 1000; ++i) board.RunMillisecond(line);
      Feed(line);
    }
  }
};

// The sounder whose chirp time plus delay the logged chirp time is, within 2 us; -1 if none.
int SounderOf(const Scenario& scenario, double chirp) {
  for (size_t i = 0; i < scenario.sounders.size(); ++i) {
    const Sounder& s = scenario.sounders[i];
    const double offset = std::fmod(chirp - s.chirp - s.delay + 86400.0 * 10, s.period);
    if (offset < 2e-6 || s.period - offset < 2e-6) return static_cast<int>(i);
  }
  return -1;
}

// How many sweeps of sounder i the board reports in the run.
int ExpectedReports(const DspProgram& board, size_t i) {
  int count = 0;
  for (int64_t k = 0; board.SweepAtDial(i, k) * 1000 < kStartMs + kTwoHoursMs - 1000; ++k) {
    if (board.SweepAtDial(i, k) * 1000 >= kStartMs && board.Heard(i, k)) ++count;
  }
  return count;
}

TEST(SweepsTest, EverySweepAboveThresholdIsLoggedAtItsChirpTime) {
  BoardSetup setup;
  setup.startMs = kStartMs;
  DspProgram board(setup);
  SweepRun run(board);

  std::map<int, int> lines;
  for (const std::string& line : run.view.All("ChpLog")) {
    const int sounder = SounderOf(setup.scenario, std::stod(line.substr(10, 12)));
    ASSERT_GE(sounder, 0) << line;
    ++lines[sounder];
  }
  for (size_t i = 0; i < setup.scenario.sounders.size(); ++i) {
    EXPECT_EQ(lines[static_cast<int>(i)], ExpectedReports(board, i)) << "sounder " << i;
  }
  EXPECT_LT(ExpectedReports(board, 5), 24);  // the sounder heard now and then misses sweeps

  // One row per sounder, the multiples of the one heard now and then folded back.
  const StatTable& stats = run.receiver.stats();
  ASSERT_EQ(stats.StatCount(), setup.scenario.sounders.size());
  for (uint16_t r = 0; r < stats.StatCount(); ++r) {
    const int sounder = SounderOf(setup.scenario, static_cast<double>(stats.Row(r).Phase));
    ASSERT_GE(sounder, 0) << stats.Cell(r, kColChirp);
    EXPECT_EQ(stats.Row(r).Period, setup.scenario.sounders[static_cast<size_t>(sounder)].period);
  }
}

TEST(SweepsTest, SweepsBelowTheThresholdAreNotReported) {
  zelvoran::testing::ScriptedPort port;
  SendThreshold(port.s, port.ports, 27);  // above the 26, 24 and 22 dB sounders
  BoardSetup setup;
  setup.startMs = kStartMs;
  DspProgram board(setup);
  board.Receive(port.device->sent.data(), port.device->sent.size());
  SweepRun run(board);
  for (const std::string& line : run.view.All("ChpLog")) {
    const int sounder = SounderOf(setup.scenario, std::stod(line.substr(10, 12)));
    EXPECT_GE(setup.scenario.sounders[static_cast<size_t>(sounder)].strength, 27) << line;
  }
  EXPECT_FALSE(run.view.All("ChpLog").empty());
}

TEST(ScenarioTest, FileLinesAndTheirErrors) {
  const auto good = ParseScenario(
      "# two sounders\ndial 10100\nsounder 600 12.5 0.01 30\n"
      "sounder 900 1.0 0.0 20 0.25  # seldom\n"
      "sounder 300 78 0.0123 30 1 Inskip\n"
      "sounder 300 240 0.01 30 Akrotiri 240 \n");
  ASSERT_TRUE(std::holds_alternative<Scenario>(good));
  const Scenario& s = std::get<Scenario>(good);
  EXPECT_EQ(s.dialKHz, 10100);
  ASSERT_EQ(s.sounders.size(), 4u);
  EXPECT_EQ(s.sounders[1].heard, 0.25);
  EXPECT_EQ(s.sounders[1].name, "");
  EXPECT_EQ(s.sounders[2].heard, 1);
  EXPECT_EQ(s.sounders[2].name, "Inskip");
  EXPECT_EQ(s.sounders[3].heard, 1);
  EXPECT_EQ(s.sounders[3].name, "Akrotiri 240");
  for (const char* bad : {"sounder 600 12.5", "sounder 600 700 0 30", "dial 0", "beacon 1",
                          "sounder 600 1 0 30 2 too often", "sounder 30 1 0 30"}) {
    const auto result = ParseScenario(bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << bad;
    EXPECT_EQ(std::get<std::string>(result).rfind("scenario line 1: ", 0), 0u);
  }
  EXPECT_TRUE(std::holds_alternative<std::string>(LoadScenario("/nonexistent/scenario")));
}

}  // namespace
}  // namespace zelvoran::board
