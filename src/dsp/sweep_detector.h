// Finds sweeps in the matched filter's 8 kHz output: a running noise floor of its power, a
// peak above the threshold over that floor reported once per sweep and timed to a fraction of
// a sample, and the raw stream's envelope byte for each millisecond of output.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

struct SweepPeak {
  double sample;   // output sample (of the 8 kHz count) at which the sweep passed 0 Hz
  double levelDb;  // peak over the noise floor
};

class SweepDetector {
 public:
  static constexpr int kSamplesPerMs = 8;

  // Threshold in dB over the floor at which a peak counts.
  void SetThresholdDb(double db);
  // Learns the floor anew, as after a change of gain or compensation.
  void Restart();
  // Feeds the next `count` output samples; found peaks go to `peaks` (up to `room` of them),
  // and the count found is returned.
  size_t Feed(const std::complex<float>* samples, size_t count, SweepPeak* peaks, size_t room);

  // The envelope byte of output millisecond `ms` (sample / 8), while it is among the last
  // kEnvelopeMs; the noise floor's byte otherwise.
  uint8_t EnvelopeByte(int64_t ms) const;
  int64_t samplesSeen() const { return next_; }

  static constexpr int64_t kEnvelopeMs = 4096;
  static constexpr uint8_t kFloorByte = 40;  // the noise floor in the raw stream

 private:
  void EndMillisecond();
  SweepPeak Interpolate(int64_t at) const;

  static constexpr int64_t kHistory = 1024;  // output samples kept for interpolation
  static constexpr int64_t kWarmUp = 4000;   // 0.5 s for the floor to settle first
  std::array<std::complex<float>, kHistory> history_{};
  std::array<uint8_t, kEnvelopeMs> envelope_{};
  std::array<int64_t, kEnvelopeMs> envelopeMs_{};
  int64_t next_ = 0;  // index of the next output sample
  double msPowerSum_ = 0;
  double msPowerMax_ = 0;
  double floor_ = 0;
  double thresholdRatio_ = 31.62;
  // The peak being gathered: its sample, power, the end of its window and when it is decided.
  int64_t candidate_ = -1;
  double candidatePower_ = 0;
  int64_t candidateEnd_ = 0;
  int64_t decideAt_ = 0;
  int64_t quietUntil_ = 0;
  int64_t warmUntil_ = kWarmUp;
  int loudMs_ = 0;  // milliseconds in a row over the floor's clip
};

}  // namespace zelvoran::dsp
