// The whole receiver on an SDR recording: once the period analysis has put a sounder in the
// statistics table, each of its sweeps across the band is written as an ionogram into the state
// folder, named from the catalogue where the row is a catalogue sounder's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "sdr/band_synth.h"
#include "sdr/ionogram_index.h"
#include "sdr/sigmf_writer.h"
#include "support/temp_dir.h"

extern char** environ;

namespace zelvoran::sdr {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

pid_t Spawn(const std::string& program, int stderrFd) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

std::string SounderAttribute(const std::string& path) {
  std::string text = "(unreadable)";
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (file < 0) return text;
  const hid_t attribute = H5Aopen(file, "sounder", H5P_DEFAULT);
  const hid_t type = H5Aget_type(attribute);
  char* value = nullptr;
  if (H5Aread(attribute, type, &value) >= 0 && value != nullptr) {
    text = value;
    H5free_memory(value);
  }
  H5Tclose(type);
  H5Aclose(attribute);
  H5Fclose(file);
  return text;
}

// The ionograms in `folder`: each picture's name with its HDF5 file's sounder.
std::map<std::string, std::string> Ionograms(const std::string& folder) {
  std::map<std::string, std::string> found;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    if (!ReadIonogramName(name)) continue;
    const std::string h5 = entry.path().string().substr(0, entry.path().string().size() - 4);
    found[name] = SounderAttribute(h5 + ".h5");
  }
  return found;
}

// Two sounders of a minute's period sweeping 6.9 to 7.5 MHz, crossing the 400 kHz band's centre
// at 7.2 MHz 16 s and 20 s after the start (the receiver's first seconds of the stream may go
// while it starts: its line is not at the stream's rate yet), with the default band's carriers,
// impulses and PPS clicks and a sample clock 20 ppm off. The third sweep of each is the first the
// table knows of before it crosses.
BandScenario TwoShortSounders() {
  BandScenario b = DefaultBandScenario();
  b.sampleRate = 400e3;
  b.seconds = 144;
  b.format = SampleFormat::Cu8;
  const double startOfDay = StartOfDay(b);
  std::vector<Sounder> sounders;
  for (const double crossing : {16.0, 20.0}) {
    Sounder s = b.sounders[0];
    s.name = crossing == 16.0 ? "testbed" : "other";
    s.periodS = 60;
    s.startHz = 6.9e6;
    s.stopHz = 7.5e6;
    s.snrSpreadDb = 0;
    s.chirpS = std::fmod(startOfDay + crossing - 7.2e6 / s.rateHzPerS + 600, 60);
    sounders.push_back(s);
  }
  b.sounders = sounders;
  return b;
}

TEST(ReceiverIonograms, TheTablesSoundersAreWrittenAsIonogramsByName) {
  testing::TempDir dir;
  const BandScenario band = TwoShortSounders();
  {
    std::string error;
    auto writer =
        SigmfWriter::Open(dir.File("band"), {band.format, band.sampleRate, "", ""}, error);
    ASSERT_TRUE(writer) << error;
    BandSynth synth(band);
    IqBlock block;
    while (synth.Read(block, 1 << 15)) writer->Write(block, block.captureUtc);
    ASSERT_TRUE(writer->Close()) << writer->Problem();
  }
  // A portable folder: the settings, the catalogue naming one of the two, the device module.
  fs::copy_file(ZELVORAN_BINARY, dir.File("zelvoran"));
  fs::create_symlink(ZELVORAN_SDR_MODULE, dir.File("zelvoran-sdr-device.so"));
  char chirp[32];
  std::snprintf(chirp, sizeof chirp, "%.6f", band.sounders[0].chirpS);
  testing::WriteFile(dir.File("sounders.csv"),
                     std::string("name,period,chirp\nTestbed,60,") + chirp + "\n");
  testing::WriteFile(dir.File("zelvoran.ini"),
                     "[zelvoran]\ncomport=COM1\nfrequency=7150.0\nperiods=60\n"
                     "[ports]\nCOM1=sdr,input=" +
                         dir.File("band") + ",dial=7150,pps,speed=3\n");
  const std::string folder = dir.File("zelvoran-state/ionograms");
  const std::string log = dir.File("stderr.txt");
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = Spawn(dir.File("zelvoran"), logFd);
  ::close(logFd);
  ASSERT_GT(pid, 0);

  std::map<std::string, std::string> made;
  // A receiver that hangs is given up on; on a loaded machine it takes minutes.
  const auto end = Clock::now() + std::chrono::seconds(600);
  auto both = [&made] {
    int named = 0, unnamed = 0;
    for (const auto& [name, sounder] : made) (sounder == "Testbed" ? named : unnamed) += 1;
    return named >= 1 && unnamed >= 1;
  };
  // Until both are there, or a little after the recording ended (the sweeps under way written).
  std::optional<Clock::time_point> ended;
  while (Clock::now() < end && !both() &&
         (!ended || Clock::now() < *ended + std::chrono::seconds(3))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    made = Ionograms(folder);
    if (!ended && testing::ReadFile(log).find("recording ended") != std::string::npos) {
      ended = Clock::now();
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(both()) << testing::ReadFile(log) << "table:\n"
                      << testing::ReadFile(dir.File("zelvoran-state/statistics.txt"))
                      << "ionograms: " << made.size();

  const int64_t start = band.start.seconds;
  for (const auto& [name, sounder] : made) {
    const auto file = ReadIonogramName(name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->periodS, 60) << name;
    // Not before the table knew it: two sweeps heard first.
    EXPECT_GE(file->startUnix, start + 130) << name;
    if (sounder == "Testbed") {
      EXPECT_EQ(file->chirpS, std::stod(chirp)) << name;  // the catalogue's chirp time
    } else {
      EXPECT_EQ(sounder, "") << name;
    }
    EXPECT_TRUE(fs::exists(folder + "/" + name.substr(0, name.size() - 4) + ".h5")) << name;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
