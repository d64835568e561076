// Recordings the software board cannot take are refused with a line that says why, before
// anything is sized by what their header claims.
#include "dsp/recording_source.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/temp_dir.h"

namespace zelvoran::dsp {
namespace {

// A second of 16-bit WAV at 48 kHz whose header then claims `rate`.
std::string WavClaiming(const testing::TempDir& dir, int channels, uint32_t rate) {
  const std::string path = dir.File("claims.wav");
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> silence(48000 * static_cast<size_t>(channels));
  sf_writef_short(file, silence.data(), 48000);
  sf_close(file);
  std::fstream wav(path, std::ios::in | std::ios::out | std::ios::binary);
  const uint32_t byteRate = rate * 2 * static_cast<uint32_t>(channels);
  wav.seekp(24);
  wav.write(reinterpret_cast<const char*>(&rate), 4);
  wav.write(reinterpret_cast<const char*>(&byteRate), 4);
  return path;
}

TEST(RecordingSourceTest, TakesOnlyRatesAndChannelsTheBoardWorksWith) {
  const struct {
    int channels;
    uint32_t rate;
    const char* said;  // in the line; empty: taken
  } cases[] = {
      {2, 48000, ""},
      {1, 8000, ""},
      {2, 384000, ""},
      {2, 7999, "rate is 7999 Hz"},
      {2, 384001, "rate is 384001 Hz"},
      {2, 1000000000, "rate is 1000000000 Hz"},
      {1, 2147483647, "rate is 2147483647 Hz"},
      {3, 48000, "3 channels"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    std::string error;
    const auto source = RecordingSource::Open(WavClaiming(dir, c.channels, c.rate), error);
    if (*c.said == 0) {
      ASSERT_TRUE(source) << error;
      EXPECT_EQ(source->SampleRate(), static_cast<int>(c.rate));
    } else {
      EXPECT_FALSE(source);
      EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
  }
}

// A FIFO would hold the opener until a writer came, and a device would never end; a file
// that is no audio is refused without keeping its descriptor.
TEST(RecordingSourceTest, RefusesWhatIsNotARegularFileAndLeaksNothing) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir.File("fifo"), std::string("/dev/zero"), dir.Dir()}) {
    std::string error;
    EXPECT_EQ(RecordingSource::Open(path, error), nullptr) << path;
    EXPECT_EQ(error, "cannot read the recording " + path + ": not a regular file");
  }
  testing::WriteFile(dir.File("text.wav"), "not audio");
  const auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = openFiles();
  for (int i = 0; i < 20; ++i) {
    std::string error;
    EXPECT_EQ(RecordingSource::Open(dir.File("text.wav"), error), nullptr);
  }
  EXPECT_EQ(openFiles(), before);
}

}  // namespace
}  // namespace zelvoran::dsp
