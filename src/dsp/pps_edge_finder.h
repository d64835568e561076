// Finds the steps of the PPS pulse on its channel, rising and falling, at the input's native
// rate, and times each at its middle: where the signal has made half of the step from the
// level before the edge to the level after it, to a fraction of a frame. The step is seen
// through a pair of 2 ms boxes, so an edge of any shape up to a millisecond or so counts with
// its whole height, and what counts as a step is set by the channel itself: its noise and the
// height of the pulse train's last steps. The boxes move an eighth of a box at a time, which
// is fine enough to find a step and leaves a frame little more than its copy into the ring.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/pps_parts.h"

namespace zelvoran::dsp {

struct PpsStep {
  double frame;   // input frame position of the step's middle
  double height;  // level after less level before, full scale 1: rising > 0
};

class PpsEdgeFinder {
 public:
  explicit PpsEdgeFinder(int rate);

  // Scans `count` samples of the PPS channel (stride apart in `samples`) that follow those
  // scanned before; steps go to `steps` (up to `room`), and their count is returned.
  size_t Scan(const float* samples, size_t stride, size_t count, PpsStep* steps, size_t room);

 private:
  struct Levels {
    double before;
    double after;
  };
  static constexpr int64_t kPartsPerBox = 8;
  static constexpr size_t kParts = 2 * kPartsPerBox;
  static constexpr size_t kRunFrames = 1024;  // copied into the ring at a time
  size_t ScanRun(const float* samples, size_t stride, size_t length, PpsStep* steps, size_t room);
  bool Follow(double difference, PpsStep& step);
  double At(int64_t frame) const { return ring_[static_cast<size_t>(frame) & mask_]; }
  void EndNoiseBlock(double power);
  double Threshold() const;
  void UpdateLimit();
  bool Measure(PpsStep& step);
  double MeanOf(int64_t first, int64_t last, double sign) const;
  bool Crossing(double mid, double sign, int64_t near, int64_t reach, int64_t& at) const;
  double Middle(double mid, double sign, int64_t at, const Levels& levels) const;

  const int rate_;
  const int64_t part_;       // frames in an eighth of a box
  const int64_t box_;        // frames in each box
  const int64_t reach_;      // frames of the longest edge either side of its coarse place
  const int64_t minGuard_;   // frames kept clear of an edge when its levels are measured
  const int64_t minSpan_;    // frames a level is measured over, at least
  int64_t lookaround_ = 0;   // frames from a step's coarse place to the far end of a level
  std::vector<float> ring_;  // the last samples, by frame & mask_
  size_t mask_;
  int64_t frame_ = 0;  // next frame
  // Sums of the last kParts parts, oldest first, and of the part being filled.
  std::array<double, kParts> parts_{};
  OpenPart open_;
  double sumLater_ = 0;    // the box just scanned
  double sumEarlier_ = 0;  // the box before it

  // The noise of the box difference: the median of the power in short blocks, so that the
  // steps themselves barely move it.
  static constexpr size_t kNoiseBlocks = 33;
  std::array<double, kNoiseBlocks> blockPower_{};
  std::array<double, kNoiseBlocks> sortedPower_{};  // the same, in order
  size_t blocksDone_ = 0;
  double blockSum_ = 0;
  int64_t blockParts_ = 0;
  const int64_t blockLength_;  // parts
  double median_ = -1;         // of the blocks' power, when noise_ was taken from it
  double noise_ = 0;
  double limit_ = 0;  // box_ times the threshold

  // The train: heights of its last steps, and when the last came.
  double trainHeight_ = 0;
  int64_t lastStep_ = -1;

  // A step being followed to its peak, then measured once the frames after it are in.
  double sign_ = 0;
  int64_t peakAt_ = -1;
  double peak_ = 0;
  int64_t measureAt_ = -1;
  int64_t quietUntil_ = 0;
};

}  // namespace zelvoran::dsp
