// libsndfile scales every sample format to full scale +-1 in sf_readf_float; 16-bit PCM is
// scaled here instead, to the same floats.
#include "dsp/recording_source.h"

#include <fcntl.h>
#include <sndfile.h>

#include <cmath>
#include <string>

#include "platform/regular_file.h"

namespace zelvoran::dsp {
namespace {

// Containers whose 16-bit samples libsndfile hands over as they are (swapped to this machine's
// order where need be): for these sf_readf_float gives exactly sample / 32768.
bool PlainSixteenBit(int format) {
  if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) return false;
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<RecordingSource> RecordingSource::Open(const std::string& path,
                                                       std::string& error) {
  // A FIFO would block sf_open until a writer comes, and a device would never end.
  std::string problem;
  const int fd = OpenRegularFile(path, O_RDONLY, problem);
  if (fd < 0) {
    error = "cannot read the recording " + problem;
    return nullptr;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (file == nullptr) {
    error = "cannot read the recording " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 2) {
    sf_close(file);
    error = "the recording " + path + " has " + std::to_string(info.channels) +
            " channels: it must have one or two";
    return nullptr;
  }
  // A damaged header can claim any rate; the filter is made for the rate, so it is checked
  // before anything is sized by it.
  if (info.samplerate < kLowestRate || info.samplerate > kHighestRate) {
    sf_close(file);
    error = "the recording " + path + " says its rate is " + std::to_string(info.samplerate) +
            " Hz: it must be " + std::to_string(kLowestRate) + " to " +
            std::to_string(kHighestRate) + " Hz";
    return nullptr;
  }
  return std::unique_ptr<RecordingSource>(
      new RecordingSource(file, info.samplerate, info.channels, PlainSixteenBit(info.format)));
}

RecordingSource::~RecordingSource() {
  sf_close(static_cast<SNDFILE*>(file_));
}

size_t RecordingSource::Read(float* interleaved, size_t maxFrames, double& hostSeconds) {
  hostSeconds = std::nan("");
  if (sixteenBit_) return ReadSixteenBit(interleaved, maxFrames);
  const sf_count_t n =
      sf_readf_float(static_cast<SNDFILE*>(file_), interleaved, static_cast<sf_count_t>(maxFrames));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t RecordingSource::ReadSixteenBit(float* interleaved, size_t maxFrames) {
  const size_t count = maxFrames * static_cast<size_t>(channels_);
  if (samples_.size() < count) samples_.resize(count);
  const sf_count_t n = sf_readf_short(static_cast<SNDFILE*>(file_), samples_.data(),
                                      static_cast<sf_count_t>(maxFrames));
  if (n <= 0) return 0;
  const size_t frames = static_cast<size_t>(n);
  // A power of two: every sample's quotient is exact, as libsndfile's is.
  constexpr float kScale = 1.0f / 32768.0f;
  const int16_t* from = samples_.data();
  for (size_t i = 0; i < frames * static_cast<size_t>(channels_); ++i) {
    interleaved[i] = static_cast<float>(from[i]) * kScale;
  }
  return frames;
}

}  // namespace zelvoran::dsp
