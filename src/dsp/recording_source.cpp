// libsndfile scales every sample format to full scale +-1 in sf_readf_float.
#include "dsp/recording_source.h"

#include <fcntl.h>
#include <sndfile.h>

#include <cmath>
#include <string>

#include "platform/regular_file.h"

namespace zelvoran::dsp {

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
      new RecordingSource(file, info.samplerate, info.channels));
}

RecordingSource::~RecordingSource() {
  sf_close(static_cast<SNDFILE*>(file_));
}

size_t RecordingSource::Read(float* interleaved, size_t maxFrames, double& hostSeconds) {
  hostSeconds = std::nan("");
  const sf_count_t n =
      sf_readf_float(static_cast<SNDFILE*>(file_), interleaved, static_cast<sf_count_t>(maxFrames));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace zelvoran::dsp
