// Finds sweeps in the matched filter's 8 kHz output: a robust running floor of its power, a
// peak above the threshold over that floor that the filter has compressed as only a sweep of
// its slope is, reported once per sweep and timed to a fraction of a sample, and the raw
// stream's envelope byte for each millisecond of output. The floor looks a quarter of a
// second ahead, so the samples are judged that far behind the latest fed.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>

#include "dsp/quarter_db_scale.h"
#include "dsp/running_floor.h"
#include "dsp/sweep_lobe.h"

namespace zelvoran::dsp {

struct SweepPeak {
  double sample;   // output sample (of the 8 kHz count) at which the sweep passed 0 Hz
  double levelDb;  // peak over the noise floor
};

class SweepDetector {
 public:
  static constexpr int kSamplesPerMs = 8;

  // `lobe`: the filter's output for one sweep, with which the modes of a sweep are told apart.
  explicit SweepDetector(const SweepLobe& lobe) : lobe_(lobe) {}

  // Threshold in dB over the floor at which a peak counts.
  void SetThresholdDb(double db);
  // The lobe for a new compensation.
  void SetLobe(const SweepLobe& lobe) { lobe_ = lobe; }
  // Feeds the next `count` output samples; found peaks go to `peaks` (up to `room` of them),
  // and the count found is returned.
  size_t Feed(const std::complex<float>* samples, size_t count, SweepPeak* peaks, size_t room);
  // The output has ended: judges the samples still held back for the floor.
  size_t Finish(SweepPeak* peaks, size_t room);

  // The envelope byte of output millisecond `ms` (sample / 8), while it is among the last
  // kEnvelopeMs judged; the noise floor's byte otherwise.
  uint8_t EnvelopeByte(int64_t ms) const {
    if (ms < 0) return kFloorByte;
    const auto slot = static_cast<size_t>(ms % kEnvelopeMs);
    return envelopeMs_[slot] == ms && ms < judged_ / kSamplesPerMs ? envelope_[slot] : kFloorByte;
  }
  int64_t samplesSeen() const { return next_; }

  static constexpr int64_t kEnvelopeMs = 4096;
  static constexpr uint8_t kFloorByte = 40;  // the noise floor in the raw stream

 private:
  struct Found {
    SweepPeak* peaks;
    size_t room;
    size_t count;
  };
  void JudgeBlocks(bool ending, Found& found);
  bool QuietBlock(double floor);
  bool QuietMillisecond(double floor);
  void Judge(int64_t at, double floor, Found& found);
  void Decide(Found& found);
  void EndMillisecond(int64_t ms, double floor);
  float PowerAt(int64_t at) const { return powers_[Slot(at)]; }
  static size_t Slot(int64_t at) { return static_cast<size_t>(at % kHistory); }
  SweepPeak Interpolate(int64_t at, double floor) const;

  // Output samples kept: the floor's reach ahead, the gathering of a peak and the window
  // around it behind.
  static constexpr int64_t kHistory = 4096;
  static constexpr int64_t kShapeReach = 224;  // 28 ms either side of a peak: a sweep's length
  static constexpr int64_t kWarmUp = 4000;     // 0.5 s at the start: a card's first audio
  std::array<std::complex<float>, kHistory> history_{};
  std::array<float, kHistory> powers_{};  // of the samples in history_
  std::array<float, 2 * kShapeReach + 1> shape_{};
  std::array<float, 2 * kShapeReach + 1> scratch_{};
  std::array<uint8_t, kEnvelopeMs> envelope_{};
  std::array<int64_t, kEnvelopeMs> envelopeMs_{};
  RunningFloor floor_;
  QuarterDbScale envelopeScale_{kFloorByte};
  SweepLobe lobe_;
  int64_t next_ = 0;     // index of the next output sample fed
  int64_t judged_ = 0;   // index of the next to judge
  double blockSum_ = 0;  // power of the block being fed
  double msPowerMax_ = 0;
  double thresholdRatio_ = 31.62;
  // The peak being gathered: its sample, power, floor and the end of its window.
  int64_t candidate_ = -1;
  double candidatePower_ = 0;
  double candidateFloor_ = 0;
  int64_t candidateEnd_ = 0;
  int64_t quietUntil_ = 0;
};

}  // namespace zelvoran::dsp
