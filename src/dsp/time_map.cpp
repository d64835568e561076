// An edge off its expected place by more than 2 ms is no PPS edge: a card's clock is off by
// far less than 2000 ppm.
#include "dsp/time_map.h"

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

bool TimeMap::AddEdge(double frame, int64_t named) {
  const double at = ToUtc(frame);
  int64_t second = std::llround(at);
  if (count_ > 0) {
    const Edge& last = Nth(count_ - 1);
    const double seconds = (frame - last.frame) / rate_;
    const int64_t whole = std::llround(seconds);
    if (whole < 1 || std::abs(seconds - static_cast<double>(whole)) > kTolerance) {
      if (++rejected_ < kGlitchesBeforeRestart) return false;
      count_ = 0;
      rate_ = nominalRate_;
      SetAnchor(frame, at);
    } else {
      second = last.second + whole;
    }
  }
  if (named >= 0) {
    int64_t shift = (named - second) % kDay;
    if (shift < -kDay / 2) shift += kDay;
    if (shift >= kDay / 2) shift -= kDay;
    second += shift;
  }
  rejected_ = 0;
  Push({frame, second});
  MeasureRate();
  return true;
}

void TimeMap::Push(const Edge& e) {
  if (count_ == kKept) {
    first_ = (first_ + 1) % kKept;
    --count_;
  }
  edges_[(first_ + count_) % kKept] = e;
  ++count_;
}

void TimeMap::MeasureRate() {
  if (count_ < 2) return;
  const Edge& a = Nth(0);
  const Edge& b = Nth(count_ - 1);
  if (b.second > a.second) rate_ = (b.frame - a.frame) / static_cast<double>(b.second - a.second);
}

double TimeMap::ToUtc(double frame) const {
  if (count_ == 0) return anchorUtc_ + (frame - anchorFrame_) / nominalRate_;
  size_t i = count_ - 1;
  while (i > 0 && Nth(i).frame > frame) --i;
  const Edge& e = Nth(i);
  if (i + 1 < count_ && frame >= e.frame) {
    const Edge& f = Nth(i + 1);
    return static_cast<double>(e.second) +
           (frame - e.frame) / (f.frame - e.frame) * static_cast<double>(f.second - e.second);
  }
  return static_cast<double>(e.second) + (frame - e.frame) / rate_;
}

double TimeMap::ToFrame(double utc) const {
  if (count_ == 0) return anchorFrame_ + (utc - anchorUtc_) * nominalRate_;
  size_t i = count_ - 1;
  while (i > 0 && static_cast<double>(Nth(i).second) > utc) --i;
  const Edge& e = Nth(i);
  if (i + 1 < count_ && utc >= static_cast<double>(e.second)) {
    const Edge& f = Nth(i + 1);
    return e.frame + (utc - static_cast<double>(e.second)) /
                         static_cast<double>(f.second - e.second) * (f.frame - e.frame);
  }
  return e.frame + (utc - static_cast<double>(e.second)) * rate_;
}

bool TimeMap::EdgeAt(int64_t second) const {
  for (size_t i = count_; i-- > 0;) {
    if (Nth(i).second == second) return true;
    if (Nth(i).second < second) return false;
  }
  return false;
}

}  // namespace zelvoran::dsp
