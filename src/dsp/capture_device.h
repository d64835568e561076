// Live input: a sound card through PortAudio or a sound server's source through libpulse,
// chosen by name. A device that goes away (unplugged, its server stopped) is said once, heard
// as silence in real time meanwhile, and opened again by its name every 2 s until it is back,
// so the board's stream and clock run on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "dsp/audio_source.h"
#include "dsp/board_notice.h"
#include "dsp/capture_stream.h"

namespace zelvoran::dsp {

class CaptureDevice final : public AudioSource {
 public:
  enum class Kind { kPortAudio, kServer };

  // `name`: "default" (PortAudio's default input), a device's or a sound server source's
  // exact name, or a part of one name (any case). nullptr, with `error` saying why, when no
  // single input fits or it will not start. `notice` hears of the device going and coming.
  static std::unique_ptr<CaptureDevice> Open(const std::string& name, std::string& error,
                                             NoticeSink notice = {});
  // One line per input: PortAudio's devices, then the sound server's sources.
  static void List(std::ostream& out);
  ~CaptureDevice() override;

  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }
  // Returns 0 only once Stop was called.
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override;

  // From any thread: the next Read returns 0.
  void Stop();
  // Times the card or server lost audio; audio lost while the device was away is not
  // counted.
  uint64_t Overruns() const;
  const std::string& DeviceName() const { return deviceName_; }
  // True while the device is away and heard as silence.
  bool Away() const { return away_.load(); }

 private:
  CaptureDevice(std::unique_ptr<CaptureStream> stream, Kind kind, std::string deviceName,
                NoticeSink notice);
  static std::unique_ptr<CaptureStream> OpenStream(Kind kind, const std::string& name,
                                                   std::string& error);
  size_t ReadStream(float* interleaved, size_t maxFrames, double& hostSeconds);
  size_t ReadSilence(float* interleaved, size_t maxFrames, double& hostSeconds);
  void GoAway(const std::string& why);
  void Reopen();
  size_t Joined(float* interleaved, size_t frames, double& hostSeconds);
  void WaitFor(double seconds);
  void Tell(const std::string& text) const;

  const Kind kind_;
  const std::string deviceName_;
  const NoticeSink notice_;
  const int rate_;
  const int channels_;
  mutable std::mutex mutex_;  // stream_ as Stop sees it, and the wait while away
  std::condition_variable stopping_;
  std::unique_ptr<CaptureStream> stream_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> away_{false};
  uint64_t earlierOverruns_ = 0;  // of streams closed since
  // Engine thread.
  double lastAudio_ = 0;  // monotonic: when the stream last gave audio
  double nextFrame_ = 0;  // realtime: when the frame after the last one handed out was sampled
  double nextTry_ = 0;    // monotonic: the next attempt to open the device again
  double backAt_ = 0;     // realtime: when it opened again; the silence runs up to here
  bool joining_ = false;  // the first audio after a return is joined to the silence
  bool mismatchTold_ = false;
};

}  // namespace zelvoran::dsp
