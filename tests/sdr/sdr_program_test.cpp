// zelvoran-sdr as a listener runs it: through SoapySDR's own factory and streams, with the tests'
// SoapySDR module (loaded through SOAPY_SDR_PLUGIN_PATH) rendering a synthetic band wherever it
// is tuned, slow to settle and with hardware time. The sweep is followed from --from to --to:
// the recording reads back with a capture per retune and the sweep's annotation, and the
// ionogram covers the whole range with its trace where the truth has it. And every bad option
// or file: one line on standard error, exit 2.
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "sdr/band_scenario.h"
#include "sdr/sigmf_reader.h"
#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

struct Outcome {
  int code = -1;
  std::string err;
};

// Standard error, or with `output` standard output.
Outcome RunSdr(const std::string& args, bool output = false) {
  const std::string command = std::string(ZELVORAN_SDR_BINARY) + " " + args +
                              (output ? " 2>/dev/null" : " 2>&1 >/dev/null");
  std::FILE* pipe = ::popen(command.c_str(), "r");
  Outcome outcome;
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) outcome.err += buffer.data();
  const int status = ::pclose(pipe);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// One sounder whose sweep reaches 7.0 MHz four seconds in: an E trace and a stronger F2 trace
// rising towards its MUF, the sample clock 20 ppm fast, PPS clicks, a carrier inside the range.
constexpr const char* kScenario = R"({"start": "2026-03-20T14:00:00Z", "seconds": 60,
  "sample_rate": 530000, "centre_mhz": 6.0, "ppm": 20, "impulses_per_s": 2,
  "carriers": [{"mhz": 7.31, "snr_db": 25}],
  "sounders": [{"name": "test", "period_s": 300, "chirp_s": 234, "rate_hz_s": 100000,
    "start_mhz": 2, "stop_mhz": 30,
    "modes": [{"name": "E", "delay_ms": 1.5, "snr_db": 12},
              {"name": "F2", "delay_ms": 3.5, "curve_ms": 0.6, "muf_mhz": 9.5, "snr_db": 20}]}]})";

constexpr const char* kCatalogue = "name,period,chirp,rate\nSomewhere,300,234.000,100000\n";

std::vector<double> ReadDoubles(hid_t file, const char* name) {
  const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
  const hid_t space = H5Dget_space(set);
  std::vector<double> values(static_cast<size_t>(H5Sget_simple_extent_npoints(space)));
  H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  H5Sclose(space);
  H5Dclose(set);
  return values;
}

std::vector<float> ReadFloats(hid_t file, const char* name) {
  const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
  const hid_t space = H5Dget_space(set);
  std::vector<float> values(static_cast<size_t>(H5Sget_simple_extent_npoints(space)));
  H5Dread(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  H5Sclose(space);
  H5Dclose(set);
  return values;
}

std::string TextAttribute(hid_t file, const char* name) {
  const hid_t a = H5Aopen(file, name, H5P_DEFAULT);
  const hid_t type = H5Aget_type(a);
  char* text = nullptr;
  H5Aread(a, type, &text);
  std::string value = text ? text : "?";
  H5free_memory(text);
  H5Tclose(type);
  H5Aclose(a);
  return value;
}

TEST(SdrProgram, FollowsASweepFromToAndRecordsEachRetune) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("band.json"), kScenario);
  testing::WriteFile(dir.File("sounders.csv"), kCatalogue);
  std::filesystem::create_directory(dir.File("out"));
  const std::string device =
      "driver=sigmfplay,scenario=" + dir.File("band.json") + ",settle=40,timestamps=1";
  const Outcome run = RunSdr("--device " + device +
                             " --rate 530000 --from 7.0 --to 7.9 --sounder 300:234 --sounders " +
                             dir.File("sounders.csv") + " --out " + dir.File("out") + " --record " +
                             dir.File("rec") + " --seconds 15");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("a retune settles in 4"), std::string::npos) << run.err;

  std::string error;
  auto recording = SigmfReader::Open(dir.File("rec"), error);
  ASSERT_TRUE(recording) << error;
  EXPECT_EQ(recording->TotalSamples(), 15u * 530000u);
  const SigmfMeta& meta = recording->meta();
  // Opened at the start, a retune to measure the settling and back, the sweep followed up
  // through 7.9 MHz (ten bins to a tuning), and back to wait for the next.
  ASSERT_GE(meta.captures.size(), 5u);
  const double halfBand = 0.96 * 530e3 / 2;
  bool reachedTo = false;
  for (const SigmfCapture& c : meta.captures) {
    ASSERT_TRUE(c.datetime);
    // Each capture's time is the device's: the sample count at the nominal rate, 20 ppm fast.
    const double seconds = static_cast<double>(c.sampleStart) / 530e3 / (1 + 20e-6);
    EXPECT_NEAR(c.datetime->Since(*meta.captures.front().datetime), seconds, 1e-5);
    reachedTo |= c.frequencyHz + halfBand >= 7.9e6;
  }
  EXPECT_TRUE(reachedTo);
  ASSERT_EQ(meta.annotations.size(), 1u);
  const SigmfAnnotation& sweep = meta.annotations.front();
  EXPECT_EQ(sweep.label, "sweep");
  EXPECT_NE(sweep.comment.find("Somewhere"), std::string::npos) << sweep.comment;
  EXPECT_NEAR(static_cast<double>(sweep.sampleStart) / 530e3, 4, 0.2);
  EXPECT_EQ(sweep.freqLowerHz, 7.0e6);
  EXPECT_EQ(sweep.freqUpperHz, 7.9e6);

  const std::string h5 = dir.File("out/20260320-140003-300-234.h5");
  ASSERT_TRUE(std::filesystem::exists(h5)) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("out/20260320-140003-300-234.png")));
  const hid_t file = H5Fopen(h5.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  const std::vector<double> frequencies = ReadDoubles(file, "frequency_hz");
  const std::vector<double> delays = ReadDoubles(file, "delay_s");
  const std::vector<float> power = ReadFloats(file, "power_db");
  EXPECT_EQ(TextAttribute(file, "sounder"), "Somewhere");
  EXPECT_EQ(TextAttribute(file, "timing"), "device");
  H5Fclose(file);
  // The whole range in bins of 50 kHz, less one for each retune during the sweep.
  ASSERT_FALSE(frequencies.empty());
  EXPECT_EQ(frequencies.front(), 7.025e6);
  EXPECT_EQ(frequencies.back(), 7.875e6);
  EXPECT_GE(frequencies.size(), 17u);
  std::string scenarioError;
  const auto scenario = ParseBandScenario(kScenario, scenarioError);
  ASSERT_TRUE(scenario) << scenarioError;
  const PropagationMode& f2 = scenario->sounders[0].modes[1];
  for (size_t f = 0; f < frequencies.size(); ++f) {
    const auto first = power.begin() + static_cast<std::ptrdiff_t>(f * delays.size());
    const auto peak = std::max_element(first, first + static_cast<std::ptrdiff_t>(delays.size()));
    EXPECT_GE(*peak, 15) << frequencies[f];
    EXPECT_NEAR(delays[static_cast<size_t>(peak - first)], f2.DelayAt(frequencies[f]), 30e-6)
        << frequencies[f];
  }
}

TEST(SdrProgram, ABadOptionOrFileIsOneLineAndExitTwo) {
  testing::TempDir dir;
  testing::WriteFile(dir.File("bad.csv"), "name,period,chirp\nBad,300,301\n");
  ASSERT_EQ(::mkfifo(dir.File("fifo.sigmf-meta").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo.sigmf-data").c_str(), 0600), 0);
  testing::WriteFile(dir.File("short.sigmf-meta"), R"({"global": {"core:datatype": "cu8",
    "core:sample_rate": 1000}, "captures": [{"core:sample_start": 0, "core:frequency": 7e6},
    {"core:sample_start": 50, "core:frequency": 7.1e6}]})");
  testing::WriteFile(dir.File("short.sigmf-data"), std::string(20, '\x80'));
  testing::WriteFile(dir.File("tiny.json"), R"({"seconds": 1})");
  const std::string device = "--device driver=sigmfplay,scenario=" + dir.File("none.json");
  const struct {
    std::string args;
    const char* says;
  } cases[] = {
      {device + " --from 7 --sounder 300:1", "--from and --to go together"},
      {device + " --from 7.5 --to 7 --sounder 300:1", "--from must be below --to"},
      {device + " --from 7 --to 7.5", "needs a --sounder or --sounders FILE"},
      {device + " --from 7 --to 7.5 --sounder 300:1 --dial 7100 --capture x", "--dial leaves"},
      {device + " --from 7 --to 7.5 --sounder 300:1 --retune 5:7.1", "both retune"},
      {device + " --centre 7 --sounders /dev/zero", "/dev/zero: not a regular file"},
      {device + " --centre 7 --sounders " + dir.File("bad.csv"), "bad.csv line 2: "},
      {device + " --centre 7 --sounders " + dir.File("none.csv"), "none.csv: no such file"},
      {device + " --centre 7 --sounder 300:300", "the chirp time"},
      {device + " --centre 7", "none.json: no such file"},
      {"--device driver=sigmfplay,scenario=" + dir.File("tiny.json") + " --centre 7 --record " +
           dir.File("fifo"),
       "fifo.sigmf-data: not a regular file"},
      {device, "--device needs --centre MHZ or --from and --to"},
      {"--input " + dir.File("fifo.sigmf-meta"), "fifo.sigmf-meta: not a regular file"},
      {"--input " + dir.File("short"), "holds 10 samples, but capture 1"},
      {"--input " + dir.File("short") + " --from 7 --to 7.5 --sounder 300:1", "are for --device"},
      {"--input " + dir.File("short") + " --out " + dir.File("none"), "--out needs a --sounder"},
      {"--bogus", "--bogus"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunSdr(c.args);
    EXPECT_EQ(run.code, 2) << c.args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    EXPECT_EQ(run.err.rfind("zelvoran-sdr: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
  }
}

TEST(SdrProgram, EveryOptionOfTheSynopsisIsThere) {
  const Outcome help = RunSdr("--help", true);
  for (const char* option :
       {"--input", "--device", "--rate", "--gain", "--centre", "--from", "--to", "--sounder ",
        "--sounders", "--pps-injected", "--nmea", "--gpsd", "--out", "--record", "--dial",
        "--capture", "--link", "--seconds"}) {
    EXPECT_NE(help.err.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
