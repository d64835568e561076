// Every program's command line: the same rules for the same option, --help and --version
// everywhere, and a refusal in one line with exit code 2.
#include <gtest/gtest.h>

#include <functional>

#include "app/replay.h"
#include "board/board_options.h"
#include "dsp/dsp_options.h"
#include "dsp/synth_options.h"
#include "platform/program_version.h"

namespace zelvoran {
namespace {

using Args = std::vector<std::string>;

// How a program's parse ended: the exit code and its text, or -1 when the program goes on.
struct Outcome {
  int code = -1;
  std::string text;
};

template <typename Options>
Outcome Of(const options::Parsed<Options>& parsed) {
  if (const auto* ending = std::get_if<options::Ending>(&parsed)) {
    return {ending->exitCode, ending->text};
  }
  return {};
}

const struct Program {
  const char* name;
  std::function<Outcome(const Args&)> parse;
  Args runs;  // options with which it runs
} kPrograms[] = {
    {"zelvoran-replay", [](const Args& a) { return Of(ParseReplayArgs(a)); }, {"-"}},
    {"zelvoran-board", [](const Args& a) { return Of(board::ParseBoardArgs(a)); }, {}},
    {"zelvoran-dsp",
     [](const Args& a) { return Of(dsp::ParseDspArgs(a)); },
     {"--device", "default"}},
    {"zelvoran-synth",
     [](const Args& a) { return Of(dsp::ParseSynthArgs(a)); },
     {"--output", "a.wav"}},
};

Args With(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ProgramOptionsTest, EveryProgramHasHelpAndVersionAndRefusesTheUnknown) {
  for (const Program& p : kPrograms) {
    const Outcome help = p.parse({"--help"});
    EXPECT_EQ(help.code, 0) << p.name;
    EXPECT_NE(help.text.find("--version"), std::string::npos) << p.name << help.text;
    const Outcome version = p.parse(With(p.runs, {"--version"}));
    EXPECT_EQ(version.code, 0) << p.name;
    EXPECT_EQ(version.text, std::string(p.name) + " " + ProgramVersion() + "\n");
    EXPECT_EQ(p.parse(p.runs).code, -1) << p.name;
    const Outcome unknown = p.parse(With(p.runs, {"--bogus"}));
    EXPECT_EQ(unknown.code, 2) << p.name;
    EXPECT_EQ(unknown.text, "unknown option --bogus") << p.name;
    EXPECT_EQ(unknown.text.find('\n'), std::string::npos) << p.name;
  }
}

TEST(ProgramOptionsTest, TheSameOptionHasTheSameRulesEverywhere) {
  const struct {
    Args args;
    const char* says;  // nullptr: taken
  } cases[] = {
      {{"--seconds", "2.5"}, nullptr},
      {{"--seconds=604800"}, nullptr},
      {{"--seconds", "0x10"}, "--seconds: must be a number above 0 and at most 604800"},
      {{"--seconds", "1e300"}, "--seconds: must be a number above 0 and at most 604800"},
      {{"--seconds", "3e9"}, "--seconds: must be a number above 0 and at most 604800"},
      {{"--seconds", "nan"}, "--seconds: must be a number"},
      {{"--seconds", "-1"}, "--seconds: must be a number"},
      {{"--seconds", "1", "--seconds", "2"}, "--seconds: At Most 1"},
      {{"--seconds"}, "--seconds: 1 required NUMBER missing"},
      {{"--start", "23:59:59.5"}, nullptr},
      {{"--start", "24:00:00"}, "--start: must be a time of day"},
      {{"--start", "12:00"}, "--start: must be a time of day"},
  };
  // The board captures for --seconds; the replay has neither option.
  const Args boardCapture = {"--capture", "-"};
  for (const Program& p : kPrograms) {
    if (std::string(p.name) == "zelvoran-replay") continue;
    const bool board = std::string(p.name) == "zelvoran-board";
    const bool dspLive = std::string(p.name) == "zelvoran-dsp";
    for (const auto& c : cases) {
      const bool start = c.args[0].rfind("--start", 0) == 0;
      Args args = board ? With(boardCapture, {"--seconds", "1"}) : p.runs;
      if (board && !start) args = boardCapture;
      if (dspLive && start) args = {"--input", "a.wav"};
      const Outcome run = p.parse(With(args, c.args));
      const std::string line = std::string(p.name) + " " + c.args[0];
      if (c.says == nullptr) {
        EXPECT_EQ(run.code, -1) << line << ": " << run.text;
      } else {
        EXPECT_EQ(run.code, 2) << line;
        EXPECT_EQ(run.text.rfind(c.says, 0), 0u) << line << ": " << run.text;
      }
    }
  }
}

TEST(ProgramOptionsTest, TheSoftwareBoardsValues) {
  const struct {
    Args args;
    const char* says;  // nullptr: taken
  } cases[] = {
      {{"--device", "x", "--gpsd", "localhost"}, nullptr},
      {{"--device", "x", "--gpsd", "localhost:2947"}, nullptr},
      {{"--device", "x", "--gpsd", "[::1]:2947"}, nullptr},
      {{"--device", "x", "--gpsd", "localhost:99999"}, "--gpsd: must be HOST, HOST:PORT"},
      {{"--device", "x", "--gpsd", "localhost:0"}, "--gpsd: must be HOST"},
      {{"--device", "x", "--gpsd", ":2947"}, "--gpsd: must be HOST"},
      {{"--device", "x", "--nmea", "/dev/ttyACM0,9600"}, nullptr},
      {{"--device", "x", "--nmea", "/dev/ttyACM0,9601"}, "--nmea: wants DEVICE[,BAUD]"},
      {{"--device", "x", "--nmea", "/dev/ttyACM0,0x2580"}, "--nmea: wants DEVICE[,BAUD]"},
      {{"--device", "x", "--nmea", "/dev/ttyACM0", "--gpsd", "localhost"}, "--nmea excludes"},
      {{"--device", "x", "--pps", "middle"}, "--pps: must be left, right or none"},
      {{"--device", "x", "--polarity", "falling"}, nullptr},
      {{"--device", "x", "--polarity", "up"}, "--polarity: must be rising, falling or auto"},
      {{"--device", "x", "--input", "a.wav"}, "--input excludes --device"},
      {{"--input", "a.wav"}, "a recording needs --start"},
      {{}, "give either --input FILE or --device NAME"},
      {{"--device", "x", "--device", "y"}, "--device: At Most 1"},
      {{"--input", "a.wav", "--start", "12:00:00", "--nmea", "/dev/ttyACM0"},
       "--nmea and --gpsd are for live input"},
      {{"--device", "list", "--seconds", "3"}, "--device list takes no other option"},
      {{"--device", "x", "--link", "l", "--capture", "c"}, "--capture excludes --link"},
  };
  for (const auto& c : cases) {
    const Outcome run = Of(dsp::ParseDspArgs(c.args));
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    if (c.says == nullptr) {
      EXPECT_EQ(run.code, -1) << line << ": " << run.text;
    } else {
      EXPECT_EQ(run.code, 2) << line;
      EXPECT_EQ(run.text.rfind(c.says, 0), 0u) << line << ": " << run.text;
    }
  }
  const auto parsed =
      dsp::ParseDspArgs({"--input", "a.flac", "--start", "23:59:58.25", "--pps", "left",
                         "--capture", "-", "--seconds", "2.5", "--polarity", "rising"});
  ASSERT_TRUE(std::holds_alternative<dsp::DspOptions>(parsed)) << Of(parsed).text;
  const auto& o = std::get<dsp::DspOptions>(parsed);
  EXPECT_EQ(o.input, "a.flac");
  EXPECT_EQ(*o.start, 86398.25);
  EXPECT_EQ(o.pps, dsp::PpsChannel::Left);
  EXPECT_EQ(o.capture, "-");
  EXPECT_EQ(*o.seconds, 2.5);
  EXPECT_EQ(o.polarity, dsp::PpsPolarity::Rising);
  EXPECT_EQ(std::get<dsp::DspOptions>(dsp::ParseDspArgs({"--device", "x"})).polarity,
            dsp::PpsPolarity::Auto);
}

TEST(ProgramOptionsTest, TheSynthesisersNumbers) {
  const struct {
    Args args;
    const char* says;  // nullptr: taken
  } cases[] = {
      {{"--seed", "4294967295"}, nullptr},
      {{"--seed", "1e20"}, "--seed: must be a whole number from 0 to 4294967295"},
      {{"--seed", "4294967296"}, "--seed: must be a whole number"},
      {{"--echo", "5,-3", "--echo", "1.5,-10"}, nullptr},
      {{"--echo", "nan,0"}, "--echo: wants DELAY_MS,RELATIVE_DB: the delay must be"},
      {{"--echo", "1e300,0"}, "--echo: wants DELAY_MS,RELATIVE_DB: the delay must be"},
      {{"--echo", "5,3junk"}, "--echo: wants DELAY_MS,RELATIVE_DB: the level must be"},
      {{"--echo", "5"}, "--echo: wants DELAY_MS,RELATIVE_DB"},
      {{"--rate", "44100.5"}, "--rate: must be a whole number from 8000 to 384000"},
      {{"--noise-dbfs", "0"}, "--noise-dbfs: must be a number at least -200 and below 0"},
      {{"--ppm", "-37.5"}, nullptr},
      {{"--mono", "--mono"}, "--mono: At Most 1"},
      {{"--crashes", "3,20,50", "--bursts", "0.4", "--agc"}, nullptr},
      {{"--crashes", "3,50,20"}, "--crashes: wants PER_MINUTE or PER_MINUTE,LOW_DB,HIGH_DB: the"},
      {{"--crashes", "3,20"}, "--crashes: wants PER_MINUTE or PER_MINUTE,LOW_DB,HIGH_DB"},
      {{"--bursts", "1.5"}, "--bursts: must be a number from 0 to 1"},
      {{"--foreign", "300,12,20,-100", "--foreign", "600,1,30,50"}, nullptr},
      {{"--foreign", "300,300,20,50"}, "--foreign: wants PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S: the"},
      {{"--foreign", "300,12,20,0"}, "--foreign: wants PERIOD,CHIRP,STRENGTH_DB,KHZ_PER_S: the"},
      {{"--pps-edge", "rc", "--pps-edge-us", "1000"}, nullptr},
      {{"--pps-edge", "rc"}, "--pps-edge other than sharp needs --pps-edge-us above 0"},
      {{"--pps-edge", "square"}, "--pps-edge: must be sharp, linear, rc or divider"},
      {{"--pps-band-hz", "24000"}, "--pps-band-hz must be below half the rate"},
      {{"--pps-height", "1.5"}, "--pps-height: must be a number from 0 to 1"},
  };
  for (const auto& c : cases) {
    const Outcome run = Of(dsp::ParseSynthArgs(With({"--output", "a.flac"}, c.args)));
    if (c.says == nullptr) {
      EXPECT_EQ(run.code, -1) << c.args[0] << ": " << run.text;
    } else {
      EXPECT_EQ(run.code, 2) << c.args[0];
      EXPECT_EQ(run.text.rfind(c.says, 0), 0u) << c.args[0] << ": " << run.text;
    }
  }
  const auto parsed =
      dsp::ParseSynthArgs({"--output", "a.flac", "--echo", "5,-3", "--echo", "1.5,-10", "--seed",
                           "4294967295", "--mono", "--pps-edge", "linear", "--pps-edge-us", "40",
                           "--pps-width-ms", "20", "--pps-inverted"});
  ASSERT_TRUE(std::holds_alternative<dsp::SynthOptions>(parsed));
  const auto& plan = std::get<dsp::SynthOptions>(parsed).plan;
  ASSERT_EQ(plan.echoes.size(), 2u);
  EXPECT_EQ(plan.echoes[1].delayMs, 1.5);
  EXPECT_EQ(plan.seed, 4294967295u);
  EXPECT_FALSE(plan.stereo);
  EXPECT_EQ(plan.pps.shape, dsp::PpsEdgeShape::Linear);
  EXPECT_DOUBLE_EQ(plan.pps.edgeSeconds, 40e-6);
  EXPECT_DOUBLE_EQ(plan.pps.widthSeconds, 0.02);
  EXPECT_TRUE(plan.pps.inverted);
  EXPECT_EQ(Of(dsp::ParseSynthArgs({})).text, "--output is required");
}

TEST(ProgramOptionsTest, TheBoardsCaptureAndServe) {
  const auto parsed = board::ParseBoardArgs(
      {"--capture", "day.bin", "--seconds", "86400", "--start", "12:00:00", "--scenario", "s"});
  ASSERT_TRUE(std::holds_alternative<board::BoardOptions>(parsed)) << Of(parsed).text;
  EXPECT_EQ(*std::get<board::BoardOptions>(parsed).start, 43200.0);
  EXPECT_EQ(std::get<board::BoardOptions>(parsed).sim.scenarioFile, "s");
  const struct {
    Args args;
    const char* says;
  } cases[] = {
      {{"--capture", "x"}, "--capture requires --seconds"},
      {{"--seconds", "5"}, "--seconds requires --capture"},
      {{"--speed", "0"}, "--speed: must be a number above 0 and at most 100000"},
      {{"--speed", "1e6"}, "--speed: must be a number above 0 and at most 100000"},
      {{"--capture", "x", "--seconds", "1", "--link", "l"}, "--link excludes --capture"},
  };
  for (const auto& c : cases) {
    const Outcome run = Of(board::ParseBoardArgs(c.args));
    EXPECT_EQ(run.code, 2) << c.args[0];
    EXPECT_EQ(run.text.rfind(c.says, 0), 0u) << c.args[0] << ": " << run.text;
  }
}

}  // namespace
}  // namespace zelvoran
