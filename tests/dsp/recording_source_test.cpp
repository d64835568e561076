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

// Whichever way a format is read, the board gets the floats libsndfile's own float read gives,
// bit for bit: the extremes, both channels, and blocks of any length.
TEST(RecordingSourceTest, GivesLibsndfilesFloatsForEveryFormat) {
  const struct {
    const char* name;
    int format;
    int channels;
  } formats[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
      {"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
      {"c.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},  // big-endian samples
      {"d.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2},
      {"e.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
      {"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
      {"g.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
  };
  testing::TempDir dir;
  std::vector<int> samples = {-32768, 32767, 0, 1, -1, 256, -255, 12345, -23456};
  for (int64_t i = 0; i < 20000; ++i) {
    samples.push_back(static_cast<int>((i * 7919 + i * i * 31) % 65536) - 32768);
  }
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string path = dir.File(f.name);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = f.channels;
    info.format = f.format;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    std::vector<int> wide;
    for (const int s : samples) wide.push_back(s * 65536);
    sf_write_int(out, wide.data(), static_cast<sf_count_t>(wide.size() / 2 * 2));
    sf_close(out);

    SF_INFO expectedInfo{};
    SNDFILE* in = sf_open(path.c_str(), SFM_READ, &expectedInfo);
    std::vector<float> expected(samples.size());
    const auto frames = static_cast<sf_count_t>(expected.size()) / f.channels;
    expected.resize(static_cast<size_t>(sf_readf_float(in, expected.data(), frames) * f.channels));
    sf_close(in);

    std::string error;
    const auto source = RecordingSource::Open(path, error);
    ASSERT_TRUE(source) << error;
    std::vector<float> got;
    std::vector<float> block(4096 * 2);
    double host = 0;
    for (const size_t frames : {size_t{1}, size_t{1000}, size_t{4096}, size_t{4096}, size_t{4096},
                                size_t{4096}, size_t{4096}}) {
      const size_t n = source->Read(block.data(), frames, host);
      got.insert(got.end(), block.begin(),
                 block.begin() + static_cast<std::ptrdiff_t>(n * static_cast<size_t>(f.channels)));
    }
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
  }
}

}  // namespace
}  // namespace zelvoran::dsp
