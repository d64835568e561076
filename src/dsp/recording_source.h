// A recording read through libsndfile: WAV, FLAC and whatever else it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/audio_source.h"

namespace zelvoran::dsp {

class RecordingSource : public AudioSource {
 public:
  // Nothing, with `error` set, when the file cannot be read as audio.
  static std::unique_ptr<RecordingSource> Open(const std::string& path, std::string& error);
  ~RecordingSource() override;

  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override;

 private:
  RecordingSource(void* file, int rate, int channels, bool sixteenBit)
      : file_(file), rate_(rate), channels_(channels), sixteenBit_(sixteenBit) {}
  size_t ReadSixteenBit(float* interleaved, size_t maxFrames);

  void* file_;
  int rate_;
  int channels_;
  // 16-bit PCM is read as it lies and scaled here: libsndfile's own float read scales it
  // one sample at a time, which cost more than the rest of the file's read.
  bool sixteenBit_;
  std::vector<int16_t> samples_;
};

}  // namespace zelvoran::dsp
