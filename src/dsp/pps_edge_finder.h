// Finds the on-time edges of the PPS pulse on its channel, at the input's native rate, to a
// fraction of a frame: the centroid of the edge's slope, which for any edge shape symmetric in
// time is its middle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

struct PpsEdge {
  double frame;   // input frame position of the edge's middle
  double height;  // the step, full scale 1
};

class PpsEdgeFinder {
 public:
  explicit PpsEdgeFinder(int rate) : rate_(rate) {}

  // Falling edges are on time when the pulse is inverted.
  void SetInverted(bool inverted) { sign_ = inverted ? -1.f : 1.f; }

  // Scans `count` samples of the PPS channel (stride apart in `samples`) that follow those
  // scanned before; edges go to `edges` (up to `room`), and their count is returned.
  size_t Scan(const float* samples, size_t stride, size_t count, PpsEdge* edges, size_t room);

 private:
  static constexpr int64_t kHalfWidth = 4;  // frames either side of the steepest step
  static constexpr size_t kKeep = 16;
  PpsEdge Measure() const;

  int rate_;
  float sign_ = 1.f;
  std::array<float, kKeep> recent_{};  // the last samples, by frame % kKeep
  int64_t frame_ = 0;                  // next frame
  float threshold_ = 0.05f;
  int64_t triggered_ = -1;  // frame of the first steep step of an edge being measured
  int64_t quietUntil_ = 0;
};

}  // namespace zelvoran::dsp
