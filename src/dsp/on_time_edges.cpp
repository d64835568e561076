// The shape is learnt from each pair of neighbouring opposite steps less than a second apart;
// a few pairs of the other shape in a row turn it.
#include "dsp/on_time_edges.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr double kHalfSecond = 0.5;
// Pulses this near half a second tell nothing of their shape.
constexpr double kUnclear = 0.05;

int SignOf(const PpsStep& step) {
  return step.height > 0 ? 1 : -1;
}

}  // namespace

void OnTimeEdges::Choose(PpsPolarity polarity) {
  if (polarity != polarity_) noticed_ = false;
  polarity_ = polarity;
}

void OnTimeEdges::LearnShape(const PpsStep& step) {
  const bool pair = havePrevious_ && SignOf(step) != SignOf(previous_);
  const double seconds = (step.frame - previous_.frame) / rate_;
  const PpsStep earlier = previous_;
  previous_ = step;
  havePrevious_ = true;
  if (!pair || seconds >= 1 || std::abs(seconds - kHalfSecond) < kUnclear) return;
  // The earlier step leads when the later follows it within half a second.
  const int leading = seconds < kHalfSecond ? SignOf(earlier) : SignOf(step);
  score_ = std::clamp(score_ + leading, -kMostScore, kMostScore);
  if (leading == LeadingSign()) pulseSeconds_ = seconds < kHalfSecond ? seconds : 1 - seconds;
}

// A square wave of half a second has no leading edge: after a few steps, the rising one.
int OnTimeEdges::LeadingSign() const {
  if (score_ == 0) return steps_ >= kStepsUntilRising ? 1 : 0;
  return score_ > 0 ? 1 : -1;
}

size_t OnTimeEdges::Take(const PpsStep& step, PpsStep* edges) {
  ++steps_;
  LearnShape(step);
  const int sign = SignOf(step);
  if (polarity_ != PpsPolarity::Auto) {
    holding_ = false;
    const int chosen = polarity_ == PpsPolarity::Rising ? 1 : -1;
    if (sign != chosen) return 0;
    edges[0] = step;
    return 1;
  }
  const int leading = LeadingSign();
  if (leading == 0) {
    held_ = step;
    holding_ = true;
    return 0;
  }
  size_t count = 0;
  if (holding_ && SignOf(held_) == leading) edges[count++] = held_;
  holding_ = false;
  if (sign == leading) edges[count++] = step;
  return count;
}

bool OnTimeEdges::InvertedNoticeDue() {
  if (polarity_ == PpsPolarity::Auto || noticed_ || std::abs(score_) < kSureScore) return false;
  const int chosen = polarity_ == PpsPolarity::Rising ? 1 : -1;
  if (LeadingSign() == chosen) return false;
  noticed_ = true;
  return true;
}

}  // namespace zelvoran::dsp
