// A step of more than a quarter of the last edge's height (at least 2 % of full scale) starts
// an edge; the frames around it are measured once they are in, and the rest of the pulse,
// ringing and its other edge included, is passed over for 0.3 s.
#include "dsp/pps_edge_finder.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr float kLeastThreshold = 0.02f;
constexpr float kShareOfLastEdge = 0.25f;
constexpr double kQuietSeconds = 0.3;

}  // namespace

size_t PpsEdgeFinder::Scan(const float* samples, size_t stride, size_t count, PpsEdge* edges,
                           size_t room) {
  size_t found = 0;
  for (size_t i = 0; i < count; ++i, ++frame_) {
    const float x = samples[i * stride];
    const float before = recent_[static_cast<size_t>((frame_ + kKeep - 1) % kKeep)];
    recent_[static_cast<size_t>(frame_ % kKeep)] = x;
    if (triggered_ < 0) {
      if (frame_ >= quietUntil_ && frame_ >= static_cast<int64_t>(kKeep) &&
          sign_ * (x - before) > threshold_) {
        triggered_ = frame_;
      }
      continue;
    }
    if (frame_ < triggered_ + 2 * kHalfWidth) continue;
    const PpsEdge edge = Measure();
    if (found < room) edges[found++] = edge;
    threshold_ = std::max(kLeastThreshold, kShareOfLastEdge * static_cast<float>(edge.height));
    quietUntil_ = triggered_ + static_cast<int64_t>(kQuietSeconds * rate_);
    triggered_ = -1;
  }
  return found;
}

// Steps d(n) = x(n) - x(n-1) belong at n - 1/2; their centroid over the edge is its middle.
PpsEdge PpsEdgeFinder::Measure() const {
  // The steepest step near the trigger centres the window.
  int64_t centre = triggered_;
  float steepest = 0;
  for (int64_t n = triggered_; n <= triggered_ + kHalfWidth; ++n) {
    const float d = sign_ * (recent_[static_cast<size_t>(n % kKeep)] -
                             recent_[static_cast<size_t>((n + kKeep - 1) % kKeep)]);
    if (d > steepest) {
      steepest = d;
      centre = n;
    }
  }
  double sum = 0, moment = 0, height = 0;
  for (int64_t n = centre - kHalfWidth; n <= centre + kHalfWidth; ++n) {
    const double d = sign_ * (recent_[static_cast<size_t>(n % kKeep)] -
                              recent_[static_cast<size_t>((n + kKeep - 1) % kKeep)]);
    height += d;
    if (d <= 0) continue;
    sum += d;
    moment += d * (static_cast<double>(n) - 0.5);
  }
  return {moment / sum, height};
}

}  // namespace zelvoran::dsp
