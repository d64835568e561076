// zelvoran-dsp as a program: its answer to bad input (one line, exit 2), a capture, and the
// stream served on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "dsp/synthetic_recording.h"
#include "support/temp_dir.h"

extern char** environ;

namespace zelvoran::dsp {
namespace {

struct Outcome {
  int code;
  std::string err;
};

Outcome RunDsp(const std::string& args) {
  const std::string command = std::string(ZELVORAN_DSP_BINARY) + " " + args + " 2>&1 >/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  Outcome outcome{-1, ""};
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) outcome.err += buffer.data();
  const int status = ::pclose(pipe);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(DspMainTest, BadInputGivesOneLineAndExitTwo) {
  testing::TempDir dir;
  RecordingPlan mono;
  mono.stereo = false;
  mono.seconds = 1;
  std::string error;
  ASSERT_TRUE(WriteRecording(mono, dir.File("mono.wav"), error)) << error;
  testing::WriteFile(dir.File("text.wav"), "not audio");
  const std::string cases[] = {
      "--input " + dir.File("mono.wav") + " --start 12:00:00 --pps right",
      "--input " + dir.File("text.wav") + " --start 12:00:00",
      "--input " + dir.File("missing.wav") + " --start 12:00:00",
      "--input " + dir.File("mono.wav"),
      "--bogus",
  };
  for (const std::string& args : cases) {
    const Outcome run = RunDsp(args);
    EXPECT_EQ(run.code, 2) << args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
    EXPECT_EQ(run.err.rfind("zelvoran-dsp: ", 0), 0u) << run.err;
  }
  // A good run captures the stream and says nothing.
  const Outcome good = RunDsp("--input " + dir.File("mono.wav") + " --start 12:00:00 --capture " +
                              dir.File("stream.bin"));
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(good.err, "");
}

// What the listener should know about the PPS channel is one line each on standard error;
// the run still captures its stream and ends well.
TEST(DspMainTest, SaysOnceWhenThePpsLooksInvertedOrHasNoEdges) {
  testing::TempDir dir;
  const auto write = [&](const std::string& name, double height, bool inverted) {
    RecordingPlan plan;
    plan.seconds = 7;
    plan.scenario.sounders.clear();
    plan.pps.height = height;
    plan.pps.inverted = inverted;
    std::string error;
    EXPECT_TRUE(WriteRecording(plan, dir.File(name), error)) << error;
    return "--input " + dir.File(name) + " --start 12:00:00 --capture " + dir.File("s.bin");
  };
  const std::string upright = write("upright.wav", 0.8, false);
  const std::string inverted = write("inverted.wav", 0.8, true);
  const std::string dead = write("dead.wav", 0, false);
  const struct {
    std::string args;
    std::string said;  // the start of the one line, or nothing
  } cases[] = {
      {upright, ""},
      {upright + " --polarity rising", ""},
      {inverted, ""},
      {inverted + " --polarity falling", ""},
      {inverted + " --polarity rising",
       "zelvoran-dsp: the PPS pulse on the right channel looks inverted: it leads with its "
       "falling edges, and the rising ones, 100 ms later, are taken as on time\n"},
      {dead,
       "zelvoran-dsp: no PPS edge on the right channel in the first 5 s (peak silence, "
       "RMS silence)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunDsp(c.args);
    EXPECT_EQ(run.code, 0) << c.args;
    EXPECT_EQ(run.err, c.said) << c.args;
  }
}

TEST(DspMainTest, ServesTheStreamOnAPseudoTerminalInRealTime) {
  testing::TempDir dir;
  RecordingPlan plan;
  plan.seconds = 6;
  std::string error;
  ASSERT_TRUE(WriteRecording(plan, dir.File("r.wav"), error)) << error;
  const std::string link = dir.File("link");
  const std::string input = dir.File("r.wav");
  const char* argv[] = {ZELVORAN_DSP_BINARY, "--input", input.c_str(), "--start",
                        "12:00:00",          "--link",  link.c_str(),  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int fd = -1;
  while (fd < 0 && Clock::now() - start < std::chrono::seconds(10)) {
    fd = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> bytes;
  const auto has = [&](uint8_t type) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
      if (bytes[i] == 0xC0 && bytes[i + 1] == type) return true;
    }
    return false;
  };
  // Until the level/NMEA and PPS messages have come.
  while (!(has(0) && has(2)) && Clock::now() - start < std::chrono::seconds(8)) {
    uint8_t buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  EXPECT_TRUE(has(0) && has(2));
  // Paced to the recording: about a thousand bytes a second, not the six seconds at once.
  EXPECT_LT(static_cast<double>(bytes.size()), 1100 * elapsed + 100);
}

}  // namespace
}  // namespace zelvoran::dsp
