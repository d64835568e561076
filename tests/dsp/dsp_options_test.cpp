// zelvoran-dsp's options, and the program's answer to bad ones: one line, exit 2.
#include "dsp/dsp_options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "dsp/synthetic_recording.h"
#include "support/temp_dir.h"

namespace zelvoran::dsp {
namespace {

TEST(DspOptionsTest, ParsesEveryOption) {
  const auto parsed = ParseDspArgs({"--input", "a.flac", "--start", "23:59:58.25", "--pps", "left",
                                    "--capture", "-", "--link", "/tmp/x", "--seconds", "2.5"});
  ASSERT_TRUE(std::holds_alternative<DspOptions>(parsed)) << std::get<std::string>(parsed);
  const auto& o = std::get<DspOptions>(parsed);
  EXPECT_EQ(o.input, "a.flac");
  EXPECT_DOUBLE_EQ(*o.start, 86398.25);
  EXPECT_EQ(o.pps, PpsChannel::Left);
  EXPECT_EQ(o.capture, "-");
  EXPECT_EQ(o.link, "/tmp/x");
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);

  const auto live = ParseDspArgs({"--device", "hw:1", "--nmea", "/dev/ttyACM0,9600"});
  ASSERT_TRUE(std::holds_alternative<DspOptions>(live));
  EXPECT_EQ(std::get<DspOptions>(live).nmea, "/dev/ttyACM0");
  EXPECT_EQ(std::get<DspOptions>(live).nmeaBaud, 9600);
}

TEST(DspOptionsTest, RefusesWhatCannotWork) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--input", "a.wav", "--device", "hw:1"},
      {"--input", "a.wav"},  // no start time
      {"--input", "a.wav", "--start", "24:00:00"},
      {"--input", "a.wav", "--start", "12:00"},
      {"--input", "a.wav", "--start", "12:00:00.x"},
      {"--input", "a.wav", "--start", "12:00:00", "--pps", "middle"},
      {"--input", "a.wav", "--start", "12:00:00", "--nmea", "/dev/ttyACM0"},
      {"--device", "x", "--nmea", "/dev/ttyACM0,fast"},
      {"--device", "x", "--gpsd", "localhost"},
      {"--device", "x", "--nmea", "/dev/ttyACM0", "--gpsd", "localhost:2947"},
      {"--device", "x", "--seconds", "0"},
      {"--device", "x", "--seconds"},
      {"--device", "x", "--device", "y"},
      {"--device", "x", "--speed", "2"},
      {"--device", "list", "--seconds", "3"},
  };
  for (const auto& args : bad) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    const auto parsed = ParseDspArgs(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << line;
    EXPECT_FALSE(std::get<std::string>(parsed).empty()) << line;
  }
}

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

TEST(DspProgramTest, BadInputGivesOneLineAndExitTwo) {
  testing::TempDir dir;
  SynthSpec mono;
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

}  // namespace
}  // namespace zelvoran::dsp
