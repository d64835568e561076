// A sound card through PortAudio (ALSA and JACK alike): stereo when the device has two
// inputs or more (the first two), else mono, at a common rate. The callback only copies
// into a lock-free ring; Read waits on the engine's thread.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dsp/arrival_clock.h"
#include "dsp/capture_stream.h"
#include "dsp/frame_ring.h"

namespace zelvoran::dsp {

class PortAudioStream final : public CaptureStream {
 public:
  // The names of PortAudio's input devices; empty, with `error` saying why, when PortAudio
  // does not start.
  static std::vector<std::string> InputNames(std::string& error);
  // One line per input device: name, host API, inputs, default rate; "*" marks the default.
  // Returns how many were listed.
  static size_t List(std::ostream& out);
  // The device of exactly this name, or PortAudio's default input for "default". nullptr,
  // with `error` saying why, when there is none or it will not start.
  static std::unique_ptr<PortAudioStream> Open(const std::string& name, std::string& error);
  ~PortAudioStream() override;

  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds,
              double waitSeconds) override;
  std::string Failure() const override;
  void Wake() override;
  // The card's overruns and the blocks lost because the engine fell behind (a full ring).
  uint64_t Overruns() const override { return overruns_.load(); }

 private:
  PortAudioStream(int rate, int channels);
  friend struct PortAudioCallback;
  // `sampledSecondsAgo`: how long ago the block's first frame was sampled, NaN when the host
  // API does not say; the blocks' arrivals tell it then.
  void Arrived(const float* input, size_t frames, double sampledSecondsAgo, bool overflow);
  void Finished();

  const int rate_;
  const int channels_;
  FrameRing ring_;
  ArrivalClock arrivals_;
  sem_t arrived_;
  void* stream_ = nullptr;
  std::atomic<bool> finished_{false};
  std::atomic<bool> woken_{false};
  std::atomic<uint64_t> overruns_{0};
};

}  // namespace zelvoran::dsp
