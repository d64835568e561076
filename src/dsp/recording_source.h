// A recording read through libsndfile: WAV, FLAC and whatever else it reads.
#pragma once

#include <memory>
#include <string>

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
  RecordingSource(void* file, int rate, int channels)
      : file_(file), rate_(rate), channels_(channels) {}
  void* file_;
  int rate_;
  int channels_;
};

}  // namespace zelvoran::dsp
