// A sound server's sources (PulseAudio's, or PipeWire's through its PulseAudio server): the
// list of them, and one captured by its name through libpulse on the reader's own thread, as
// parec does, in fragments of a second. Each frame is timed
// by the server's own account of when its source sampled it, not by when it reached us: a
// server that holds the audio, or a reader kept waiting on a busy machine, costs no
// precision. A source that goes (a card pulled, a sink unloaded, the server stopped) is not
// swapped for another: the stream fails.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dsp/capture_stream.h"

namespace zelvoran::dsp {

struct ServerSource {
  std::string name;         // "alsa_input.usb-...", "zelvoran_test.monitor"
  std::string description;  // "Monitor of Null Output"
  int channels = 0;
  int rate = 0;
};

// The server's sources; empty when no server answers.
std::vector<ServerSource> ListServerSources();

struct ServerConnection;

class ServerStream final : public CaptureStream {
 public:
  // The source of exactly this name. nullptr, with `error` saying why, when no server
  // answers, it has no such source or the stream does not start.
  static std::unique_ptr<ServerStream> Open(const std::string& source, std::string& error);
  ~ServerStream() override;

  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds,
              double waitSeconds) override;
  std::string Failure() const override { return failure_; }
  void Wake() override;
  uint64_t Overruns() const override { return overruns_.load(); }

 private:
  explicit ServerStream(std::unique_ptr<ServerConnection> server);
  bool Start(const std::string& source, const ServerSource& wanted, std::string& error);
  bool TakeFragment();
  void Fail(const std::string& why);
  void AskTiming();
  void TakeTiming();
  double SampledAt(uint64_t frame) const;
  friend struct ServerCallbacks;

  std::unique_ptr<ServerConnection> server_;
  pa_stream* stream_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  // The fragment being handed out, from heldAt_ on, as the server's buffer holds it (nullptr
  // for a hole in the source's audio); peeked_ while it is held from the server.
  const float* held_ = nullptr;
  size_t heldFrames_ = 0;
  size_t heldAt_ = 0;
  bool peeked_ = false;
  double heldHost_ = 0;  // when held_'s first frame was sampled
  uint64_t taken_ = 0;   // frames taken from the stream, holes included
  // The server's timing: frame clockFrame_ (counted as taken_ counts) was sampled at
  // clockHost_ (CLOCK_REALTIME). NaN until the server has answered.
  double clockFrame_ = 0;
  double clockHost_ = std::numeric_limits<double>::quiet_NaN();
  bool timingAsked_ = false;
  double nextTiming_ = 0;  // monotonic
  double timingInterval_ = 0;
  std::string failure_;
  std::atomic<bool> woken_{false};
  std::atomic<uint64_t> overruns_{0};
};

}  // namespace zelvoran::dsp
