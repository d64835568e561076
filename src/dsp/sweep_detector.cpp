// The filter output's power is exponentially distributed over noise: 15 dB over its mean is
// crossed by noise alone about once in 10^13 samples. A sweep's main lobe is a few samples wide
// and its sidelobes reach no further than its 27 ms, so the strongest sample within 40 ms of
// the first crossing stands for the sweep and its echoes. It is taken when the energy around it
// is compressed as a sweep's is; whatever else crosses the threshold (lightning, the start of
// a burst, a louder input, a sweep of another slope) is spread over tens of milliseconds.
#include "dsp/sweep_detector.h"

#include <algorithm>
#include <cmath>

#include "dsp/baseband_window.h"
#include "dsp/chirp_correlator.h"
#include "dsp/sweep_modes.h"
#include "dsp/sweep_shape.h"
#include "dsp/wide_vectors.h"

namespace zelvoran::dsp {
namespace {

constexpr int64_t kWindow = 320;  // 40 ms gathered after the first crossing
constexpr int64_t kQuiet = 320;   // 40 ms after the peak not looked at: its sidelobes
constexpr double kLeastCompressed = 0.55;
constexpr double kPi = 3.14159265358979323846;

// The samples' powers, and their sum in independent lanes so that the adds need not wait on
// each other.
ZELVORAN_WIDE_VECTORS
double KeepPowers(const std::complex<float>* z, size_t count, float* powers) {
  for (size_t i = 0; i < count; ++i) powers[i] = std::norm(z[i]);
  constexpr size_t kLanes = 4;
  std::array<double, kLanes> lanes{};
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (size_t k = 0; k < kLanes; ++k) lanes[k] += powers[i + k];
  }
  double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  for (; i < count; ++i) sum += powers[i];
  return sum;
}

}  // namespace

void SweepDetector::SetThresholdDb(double db) {
  thresholdRatio_ = std::pow(10.0, db / 10);
}

// A block at a time: the history holds whole blocks, so one never wraps.
size_t SweepDetector::Feed(const std::complex<float>* samples, size_t count, SweepPeak* peaks,
                           size_t room) {
  static_assert(kHistory % RunningFloor::kBlock == 0);
  Found found{peaks, room, 0};
  for (size_t i = 0; i < count;) {
    const auto left = static_cast<size_t>(RunningFloor::kBlock - next_ % RunningFloor::kBlock);
    const size_t take = std::min(count - i, left);
    std::copy(samples + i, samples + i + take, history_.begin() + Slot(next_));
    blockSum_ += KeepPowers(samples + i, take, powers_.data() + Slot(next_));
    next_ += static_cast<int64_t>(take);
    i += take;
    if (next_ % RunningFloor::kBlock == 0) {
      floor_.Add(blockSum_ / RunningFloor::kBlock);
      blockSum_ = 0;
      JudgeBlocks(false, found);
    }
  }
  return found.count;
}

size_t SweepDetector::Finish(SweepPeak* peaks, size_t room) {
  Found found{peaks, room, 0};
  const int64_t partial = next_ % RunningFloor::kBlock;
  if (partial > 0) floor_.Add(blockSum_ / static_cast<double>(partial));
  blockSum_ = 0;
  JudgeBlocks(true, found);
  if (candidate_ >= 0) Decide(found);
  return found.count;
}

void SweepDetector::JudgeBlocks(bool ending, Found& found) {
  double floor = 0;
  while (floor_.Next(ending, floor)) {
    const int64_t end = std::min(judged_ + RunningFloor::kBlock, next_);
    if (end == judged_ + RunningFloor::kBlock && QuietBlock(floor)) {
      judged_ = end;
      continue;
    }
    while (judged_ < end) {
      if (judged_ + kSamplesPerMs <= end && QuietMillisecond(floor)) {
        judged_ += kSamplesPerMs;
      } else {
        Judge(judged_++, floor, found);
      }
    }
  }
}

// Most blocks are noise: with no peak gathered and no millisecond able to start one, a whole
// block only sets its envelope bytes, as QuietMillisecond would one by one, but together.
bool SweepDetector::QuietBlock(double floor) {
  constexpr int64_t kMs = RunningFloor::kBlock / kSamplesPerMs;
  if (candidate_ >= 0 || judged_ % RunningFloor::kBlock != 0) return false;
  const float* powers = powers_.data() + Slot(judged_);
  std::array<float, kMs> most{};
  constexpr auto kPerMs = static_cast<size_t>(kSamplesPerMs);
  for (size_t j = 0; j < most.size(); ++j) {
    for (size_t k = 0; k < kPerMs; ++k) most[j] = std::max(most[j], powers[j * kPerMs + k]);
  }
  const int64_t barredUntil = std::max(quietUntil_, kWarmUp);
  for (int64_t j = 0; j < kMs; ++j) {
    const bool barred = judged_ + (j + 1) * kSamplesPerMs <= barredUntil || floor <= 0;
    if (!barred && most[static_cast<size_t>(j)] > thresholdRatio_ * floor) return false;
  }
  const int64_t ms = judged_ / kSamplesPerMs;
  const auto slot = static_cast<size_t>(ms % kEnvelopeMs);  // a block's never wrap
  uint8_t* bytes = envelope_.data() + slot;
  if (floor > 0) {
    envelopeScale_.Bytes(most.data(), most.size(), floor, bytes);
  } else {
    std::fill(bytes, bytes + kMs, kFloorByte);
  }
  for (int64_t j = 0; j < kMs; ++j) {
    if (!(most[static_cast<size_t>(j)] > 0)) bytes[j] = kFloorByte;
    envelopeMs_[slot + static_cast<size_t>(j)] = ms + j;
  }
  return true;
}

// Most milliseconds are noise: with no peak gathered and none of its samples able to start
// one, a whole millisecond only sets its envelope byte, as Judge would sample by sample.
bool SweepDetector::QuietMillisecond(double floor) {
  if (candidate_ >= 0 || judged_ % kSamplesPerMs != 0) return false;
  const float* powers = powers_.data() + Slot(judged_);
  float most = 0;
  for (int k = 0; k < kSamplesPerMs; ++k) most = std::max(most, powers[k]);
  const bool barred = judged_ + kSamplesPerMs <= std::max(quietUntil_, kWarmUp) || floor <= 0;
  if (!barred && most > thresholdRatio_ * floor) return false;
  msPowerMax_ = std::max(msPowerMax_, static_cast<double>(most));
  EndMillisecond(judged_ / kSamplesPerMs, floor);
  return true;
}

void SweepDetector::Judge(int64_t at, double floor, Found& found) {
  const double power = PowerAt(at);
  msPowerMax_ = std::max(msPowerMax_, power);
  if (candidate_ >= 0) {
    if (power > candidatePower_) {
      candidate_ = at;
      candidatePower_ = power;
      candidateFloor_ = floor;
    }
  } else if (at >= quietUntil_ && at >= kWarmUp && floor > 0 && power > thresholdRatio_ * floor) {
    candidate_ = at;
    candidatePower_ = power;
    candidateFloor_ = floor;
    candidateEnd_ = at + kWindow;
  }
  if (candidate_ >= 0 && at + 1 >= candidateEnd_) Decide(found);
  if ((at + 1) % kSamplesPerMs == 0) EndMillisecond(at / kSamplesPerMs, floor);
}

void SweepDetector::Decide(Found& found) {
  const int64_t from = std::max<int64_t>(0, candidate_ - kShapeReach);
  const int64_t to = std::min(candidate_ + kShapeReach, next_ - 1);
  for (int64_t at = from; at <= to; ++at) shape_[static_cast<size_t>(at - from)] = PowerAt(at);
  const double share = CompressedShare(shape_.data(), static_cast<size_t>(to - from + 1),
                                       candidateFloor_, scratch_.data());
  if (share >= kLeastCompressed && found.count < found.room) {
    found.peaks[found.count++] = Interpolate(candidate_, candidateFloor_);
  }
  quietUntil_ = candidate_ + kQuiet;
  candidate_ = -1;
}

void SweepDetector::EndMillisecond(int64_t ms, double floor) {
  const auto slot = static_cast<size_t>(ms % kEnvelopeMs);
  envelope_[slot] =
      floor > 0 && msPowerMax_ > 0 ? envelopeScale_.Byte(msPowerMax_, floor) : kFloorByte;
  envelopeMs_[slot] = ms;
  msPowerMax_ = 0;
}

// The strongest mode about the strongest sample, timed to a fraction of a sample.
SweepPeak SweepDetector::Interpolate(int64_t at, double floor) const {
  BasebandWindow window;
  const double step = -2 * kPi * SweepLobe::kCentreHz / ChirpCorrelator::kOutputRate;
  for (int i = -BasebandWindow::kSpan; i <= BasebandWindow::kSpan; ++i) {
    const int64_t n = at + i;
    const std::complex<float> z = n >= 0 && n < next_ ? history_[Slot(n)] : std::complex<float>{};
    window[i] = std::complex<double>(z) * std::polar(1.0, step * i);
  }
  const StrongestMode mode = FindStrongestMode(window, lobe_, floor);
  // A lone mode's level is its strongest sample's when that stands higher than interpolated.
  const double peak = mode.modes == 1 ? std::max(mode.power, candidatePower_) : mode.power;
  return {static_cast<double>(at) + mode.offset, 10 * std::log10(peak / floor)};
}

}  // namespace zelvoran::dsp
