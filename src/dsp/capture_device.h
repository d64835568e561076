// A sound card through PortAudio (ALSA, PulseAudio, PipeWire and JACK alike): stereo when
// the device has two inputs (left: receiver audio, right: PPS), else mono, at a common rate.
// The callback only copies into a lock-free ring; Read blocks on the engine's thread.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>

#include "dsp/audio_source.h"
#include "dsp/frame_ring.h"

namespace zelvoran::dsp {

class CaptureDevice final : public AudioSource {
 public:
  // `name`: "default", a device's exact name, or a part of one name (any case). nullptr,
  // with `error` saying why, when no single input device fits or it will not start.
  static std::unique_ptr<CaptureDevice> Open(const std::string& name, std::string& error);
  // One line per input device: index, name, host API, inputs, default rate.
  static void List(std::ostream& out);
  ~CaptureDevice() override;

  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }
  // Returns 0 once Stop was called, or when the device has sent nothing for seconds
  // (unplugged); Problem() then says which.
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override;

  // From any thread: the next Read returns 0.
  void Stop();
  const std::string& Problem() const { return problem_; }
  // Frames lost because the engine fell behind (the ring was full); overruns of the card.
  uint64_t DroppedFrames() const;
  uint64_t Overruns() const { return overruns_.load(); }
  const std::string& DeviceName() const { return deviceName_; }

 private:
  CaptureDevice(int rate, int channels, std::string deviceName);
  friend struct CaptureCallback;
  void Arrived(const float* input, size_t frames, double sampledSecondsAgo, bool overflow);

  const int rate_;
  const int channels_;
  const std::string deviceName_;
  FrameRing ring_;
  sem_t arrived_;
  void* stream_ = nullptr;
  std::atomic<bool> stopped_{false};
  std::atomic<uint64_t> overruns_{0};
  std::string problem_;
};

}  // namespace zelvoran::dsp
