// An edge off its expected place by more than 2 ms is no PPS edge: a card's clock is off by
// far less than 2000 ppm. Times come from the line at the card's rate through the eight edges
// around them: a card's clock does not wander within seconds, and the line takes most of each
// edge's own jitter (a noisy PPS channel) out of the times. The first edge of a train is believed
// only when the next agrees with it, so a PPS channel carrying anything else leaves the map on its
// provisional line.
#include "dsp/time_map.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr double kTolerance = 0.002;  // seconds
constexpr int kGlitchesBeforeRestart = 3;
constexpr int64_t kDay = 86400;

}  // namespace

void TimeMap::SetAnchor(double frame, double utc) {
  anchorFrame_ = frame;
  anchorUtc_ = utc;
}

void TimeMap::PullAnchor(double frame, double utc, double share) {
  anchorUtc_ += share * (utc - (anchorUtc_ + (frame - anchorFrame_) / nominalRate_));
}

bool TimeMap::Fits(double frames, int64_t& whole) const {
  const double seconds = frames / rate_;
  whole = std::llround(seconds);
  return whole >= 1 && std::abs(seconds - static_cast<double>(whole)) <= kTolerance;
}

int64_t TimeMap::Named(int64_t second, int64_t named) {
  if (named < 0) return second;
  int64_t shift = (named - second) % kDay;
  if (shift < -kDay / 2) shift += kDay;
  if (shift >= kDay / 2) shift -= kDay;
  return second + shift;
}

bool TimeMap::AddEdge(double frame, int64_t named) {
  if (count_ == 0) return Confirm(frame, named);
  const Edge& last = Nth(count_ - 1);
  int64_t whole = 0;
  if (!Fits(frame - last.frame, whole)) {
    if (++rejected_ < kGlitchesBeforeRestart) return false;
    // A new pulse train: the map stays where it stood until two of its edges agree.
    SetAnchor(frame, ToUtc(frame));
    count_ = 0;
    rate_ = nominalRate_;
    Changed();
    rejected_ = 0;
    return Confirm(frame, named);
  }
  rejected_ = 0;
  const int64_t counted = last.second + whole;
  const int64_t second = Named(counted, named);
  Relabel(second - counted);
  Push({frame, second});
  MeasureRate();
  return true;
}

// The UTC source names the seconds differently from how they were counted (the first edges
// were named by the computer's clock, or the GPS has corrected itself): the kept edges take
// the new names, so the card's rate measured over them stays right.
void TimeMap::Relabel(int64_t shift) {
  if (shift == 0) return;
  for (size_t i = 0; i < count_; ++i) edges_[(first_ + i) % kKept].second += shift;
  Changed();
}

bool TimeMap::Confirm(double frame, int64_t named) {
  int64_t whole = 0;
  if (holding_ && Fits(frame - held_.frame, whole)) {
    int64_t first = Named(std::llround(ToUtc(held_.frame)), heldNamed_);
    const int64_t second = Named(first + whole, named);
    first = second - whole;  // the later name wins for both
    Push({held_.frame, first});
    Push({frame, second});
    MeasureRate();
    holding_ = false;
    return true;
  }
  held_ = {frame, 0};
  heldNamed_ = named;
  holding_ = true;
  return false;
}

void TimeMap::Push(const Edge& e) {
  if (count_ == kKept) {
    first_ = (first_ + 1) % kKept;
    --count_;
  }
  edges_[(first_ + count_) % kKept] = e;
  ++count_;
  Changed();
}

void TimeMap::MeasureRate() {
  if (count_ < 2) return;
  const Edge& a = Nth(0);
  const Edge& b = Nth(count_ - 1);
  if (b.second > a.second) rate_ = (b.frame - a.frame) / static_cast<double>(b.second - a.second);
  Changed();
}

// The line at the card's rate through the kSmoothed kept edges around the interval from edge
// i to the next, or the last ones: the rate from all the kept edges, the offset the mean of
// the nearest edges' own.
TimeMap::Line TimeMap::MeasureLine(size_t i) const {
  const size_t span = std::min(kSmoothed, count_);
  const size_t centred = i + 1 >= span / 2 ? i + 1 - span / 2 : 0;
  const size_t first = std::min(centred, count_ - span);
  Line line{Nth(first).frame, Nth(first).second, 0, rate_};
  for (size_t k = first; k < first + span; ++k) {
    const auto seconds = static_cast<double>(Nth(k).second - line.second);
    line.offset += Nth(k).frame - line.frame - seconds * rate_;
  }
  line.offset /= static_cast<double>(span);
  return line;
}

double TimeMap::ToUtc(double frame) const {
  if (count_ == 0) return anchorUtc_ + (frame - anchorFrame_) / nominalRate_;
  size_t i = count_ - 1;
  while (i > 0 && Nth(i).frame > frame) --i;
  const Line line = LineAround(i);
  return static_cast<double>(line.second) +
         (frame - line.frame - line.offset) / line.framesPerSecond;
}

bool TimeMap::EdgeAt(int64_t second) const {
  for (size_t i = count_; i-- > 0;) {
    if (Nth(i).second == second) return true;
    if (Nth(i).second < second) return false;
  }
  return false;
}

}  // namespace zelvoran::dsp
