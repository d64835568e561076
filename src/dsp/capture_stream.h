// One open input stream, of a sound card through PortAudio or of a sound server's source:
// what CaptureDevice reads, and closes and opens again when it stops working.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvoran::dsp {

class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;
  // Up to maxFrames interleaved frames, waiting at most `waitSeconds` for some; 0 when none
  // came (or Wake was called). hostSeconds: the computer's clock (CLOCK_REALTIME) when the
  // first frame was sampled.
  virtual size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds,
                      double waitSeconds) = 0;
  // Why the stream has stopped for good (the card or the server gone), empty while it runs.
  virtual std::string Failure() const = 0;
  // From any thread: a Read that waits returns at once.
  virtual void Wake() = 0;
  // Times the card or server lost audio because the stream was not read in time.
  virtual uint64_t Overruns() const = 0;
};

}  // namespace zelvoran::dsp
