// Where the software board's audio comes from: a recording or a sound card.
#pragma once

#include <cstddef>

namespace zelvoran::dsp {

// The rates the software board works at: the codec's own up to the fastest sound cards.
inline constexpr int kLowestRate = 8000;
inline constexpr int kHighestRate = 384000;

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual int SampleRate() const = 0;  // frames per second, nominal
  virtual int Channels() const = 0;    // 1 or 2
  // Up to maxFrames interleaved frames, full scale +-1.0. A live source blocks until some
  // arrive. Returns 0 at the end of the input (or when stopped). hostSeconds: the computer's
  // clock (CLOCK_REALTIME) at the first frame returned, or NaN for a recording.
  virtual size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) = 0;
};

}  // namespace zelvoran::dsp
