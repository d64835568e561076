// zelvoran-replay's options and runs over a captured stream.
#include "app/replay.h"

#include <gtest/gtest.h>

#include <QImage>

#include "board/dsp_program.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using testing::ReadFile;
using testing::TempDir;

// A capture of the board stand-in from 10:01:00, `seconds` long.
std::string Capture(const TempDir& dir, int seconds) {
  board::BoardSetup setup;
  setup.startMs = 36'060'000;
  board::DspProgram board(setup);
  std::vector<uint8_t> line;
  for (int ms = 0; ms < seconds * 1000; ++ms) board.RunMillisecond(line);
  const std::string path = dir.File("capture.bin");
  testing::WriteFile(path, std::string(line.begin(), line.end()));
  return path;
}

struct Outcome {
  int code = -1;
  std::string out, err;
};

Outcome Replay(const std::vector<std::string>& args) {
  Outcome run;
  const auto parsed = ParseReplayArgs(args);
  if (const auto* ending = std::get_if<options::Ending>(&parsed)) {
    run.code = ending->exitCode;
    (run.code == 0 ? run.out : run.err) = ending->text;
    return run;
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  run.code = RunReplay(std::get<ReplayOptions>(parsed), out, err);
  for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(c));
    std::fclose(file);
  }
  return run;
}

TEST(ReplayTest, LogLinesAloneOrTheTraceOfEveryText) {
  TempDir dir;
  const std::string capture = Capture(dir, 30);
  const Outcome plain = Replay({"--frequency", "7150", capture});
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(plain.out, "10:01:23  36012.357300  30.00\n");

  const Outcome trace = Replay({"--trace", "--frequency", "7150", capture});
  EXPECT_EQ(trace.code, 0);
  EXPECT_EQ(trace.out.rfind("StatWin\tChirp Statistics [0]\nLabel1\tPPS level=78%\n"
                            "Label2\tPPS timing=50\u00B5S\nTimeEdit\tNO NMEA\ndBEdit\t\n"
                            "dBEdit\t20.00\n",
                            0),
            0u);
  // The period analysis sets the caption before the line reaches the log.
  EXPECT_NE(trace.out.find("LogBox\tChirp Detect Log [1]\nChpLog\t10:01:23  36012.357300  30.00\n"),
            std::string::npos);
}

TEST(ReplayTest, SettingsCalibrationAndStatistics) {
  TempDir dir;
  const std::string capture = Capture(dir, 30);
  testing::WriteFile(dir.File("z.ini"), "[zelvoran]\nname=G4XYZ\nperiods=\n");
  const Outcome calibrating = Replay({"--calibrate", "--frequency", "7150", capture});
  EXPECT_EQ(calibrating.out, "");  // the dialog takes every detection
  const Outcome traced = Replay({"--trace", "--calibrate", capture});
  EXPECT_NE(traced.out.find("\nDetEdit\t0."), std::string::npos);
  EXPECT_EQ(traced.out.find("ChpLog"), std::string::npos);
  const Outcome run =
      Replay({"--settings", dir.File("z.ini"), "--stats", dir.File("s.txt"), capture});
  EXPECT_EQ(run.code, 0);
  const std::string report = ReadFile(dir.File("s.txt"));
  EXPECT_EQ(report.rfind("Chirp Beacons G4XYZ statistics\r\nStart (computer clock): ", 0), 0u);
  EXPECT_NE(report.find("\r\nEnd (gps clock): 10:01:29\r\nFrequency 0.0 kHz\r\n"),
            std::string::npos);
}

// FNV-1a, 64 bits: the same on every machine.
uint64_t Digest(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325;
  for (const char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3;
  return h;
}

TEST(ReplayTest, AWaterfallOnASounderShowsItsBand) {
  TempDir dir;
  board::BoardSetup setup;
  setup.startMs = 36'000'000;
  board::DspProgram board(setup);
  std::vector<uint8_t> line;
  for (int ms = 0; ms < 3600 * 1000; ++ms) board.RunMillisecond(line);
  testing::WriteFile(dir.File("hour.bin"), std::string(line.begin(), line.end()));
  const Outcome run = Replay({"--frequency", "7150", "--waterfall",
                              "2:0:12.357:" + dir.File("w.bmp"), dir.File("hour.bin")});
  ASSERT_EQ(run.code, 0) << run.err;
  const QImage picture(QString::fromStdString(dir.File("w.bmp")), "BMP");
  ASSERT_EQ(picture.size(), QSize(326, 190));
  // Twelve captures of 300 s, each dark from the chirp time (y 160) to 30 ms later (y 131).
  for (int x = 30; x < 42; ++x) {
    EXPECT_LT(qRed(picture.pixel(x, 150)), 128) << x;
    EXPECT_GT(qRed(picture.pixel(x, 165)), 192) << x;
    EXPECT_GT(qRed(picture.pixel(x, 100)), 192) << x;
  }
  EXPECT_EQ(qRed(picture.pixel(42, 150)), 255);
  // The file's every byte: a 24-bit BMP at 96 dots per inch, the scale and the hour 12 in
  // the canvas's digits. Written over a longer file, nothing of that file is left.
  testing::WriteFile(dir.File("w.bmp"), std::string(300'000, 'x'));
  ASSERT_EQ(Replay({"--frequency", "7150", "--waterfall", "2:0:12.357:" + dir.File("w.bmp"),
                    dir.File("hour.bin")})
                .code,
            0);
  const std::string bytes = ReadFile(dir.File("w.bmp"));
  ASSERT_EQ(bytes.size(), 54u + 190 * 326 * 3 + 190 * 2);
  EXPECT_EQ(bytes.substr(0, 54), std::string("BM\x8e\xd7\x02\0\0\0\0\0"
                                             "6\0\0\0(\0\0\0"
                                             "\x46\x01\0\0\xbe\0\0\0\x01\0\x18\0\0\0\0\0"
                                             "\x58\xd7\x02\0\xc4\x0e\0\0\xc4\x0e\0\0\0\0\0\0"
                                             "\0\0\0\0",
                                             54));
  EXPECT_EQ(Digest(bytes), 1155472086776646075u);
  EXPECT_EQ(Replay({"--waterfall", "8:0:1:x.bmp", "-"}).code, 2);
  EXPECT_EQ(Replay({"--waterfall", "0:0:1:" + dir.File("no/dir/w.bmp"), dir.File("hour.bin")}).code,
            2);
}

TEST(ReplayTest, BadOptionsAndMissingFilesSayWhatIsWrong) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "STREAM is required"},
      {{"--bogus", "x"}, "unknown option --bogus"},
      {{"--settings"}, "--settings: 1 required FILE missing"},
      {{"a", "b"}, "unexpected argument b"},
      {{"--stats", "a", "--stats", "b", "-"}, "--stats: At Most 1"},
      {{"--waterfall", "0:0:1", "-"}, "--waterfall: must be N:SLOT:CHIRP:FILE"},
      {{dir.File("missing.bin")}, "cannot open the stream"},
      {{"--settings", dir.File("none.ini"), "-"}, "cannot read the settings file"},
      {{"--settings", dir.Dir(), "-"}, "not a regular file"},
  };
  for (const auto& c : cases) {
    const Outcome run = Replay(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

// The whole line a log of an unattended run keeps: the program, what failed, the system's reason.
TEST(ReplayTest, AProblemIsOneLineHeadedByTheProgram) {
  TempDir dir;
  const std::string missing = dir.File("missing.bin");
  EXPECT_EQ(Replay({missing}).err,
            "zelvoran-replay: cannot open the stream " + missing + ": No such file or directory\n");
}

TEST(ReplayTest, LostOutputFailsTheRun) {
  TempDir dir;
  const std::string capture = Capture(dir, 5);
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  const auto options = std::get<ReplayOptions>(ParseReplayArgs({"--trace", capture}));
  EXPECT_EQ(RunReplay(options, full, err), 2);
  std::fclose(full);
  std::rewind(err);
  char said[200] = {};
  std::fread(said, 1, sizeof said - 1, err);
  std::fclose(err);
  EXPECT_NE(std::string(said).find("cannot write the output: No space left"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace zelvoran
