// Edge naming: a sentence names the edge before it, never a later one.
#include "dsp/edge_labels.h"

#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr int32_t kSecondsPerDay = 86400;
// A label is the edge's sentence when it arrives within this of the learnt latency.
constexpr double kMatchWindow = 0.4;
// Edges whose sentences follow them by lags this close agree on the latency: a receiver's
// sentences keep their place after the edge to a few milliseconds.
constexpr double kAgree = 0.05;
// Seconds an edge may be named from the last sentence while sentences are missing.
constexpr int32_t kHoldover = 3;

bool WithinASecond(double lag) {
  return lag > 0 && lag < 1;
}

}  // namespace

const EdgeLabels::Label* EdgeLabels::Latest() const {
  return labelCount_ == 0 ? nullptr : &NthLabel(0);
}

void EdgeLabels::Heard(double arrival, int32_t second) {
  if (second < 0 || second >= kSecondsPerDay) return;
  const Label* latest = Latest();
  // RMC and ZDA of one second: the first to arrive times it.
  if (latest != nullptr && latest->second == second && arrival - latest->arrival < 1) return;
  labels_[labelCount_ % kKept] = Label{arrival, second};
  ++labelCount_;
  Learn();
}

void EdgeLabels::Lost() {
  labelCount_ = 0;
}

size_t EdgeLabels::Support(double lag, double& newest) const {
  size_t support = 0;
  for (size_t e = Edges(); e-- > 0;) {  // oldest first, so the newest lag is left
    for (size_t l = 0; l < Labels(); ++l) {
      const double other = NthLabel(l).arrival - NthEdge(e);
      if (WithinASecond(other) && std::fabs(other - lag) < kAgree) {
        ++support;
        newest = other;
        break;
      }
    }
  }
  return support;
}

// Every lag under a second between a kept edge and a kept sentence is a candidate; the one
// most edges agree on wins, the latency in use where they tie, so that it does not flicker.
// The latency follows the newest edge that agrees with it.
void EdgeLabels::Learn() {
  size_t best = 0;
  double chosen = latency_;
  bool chosenIsCurrent = false;
  for (size_t e = 0; e < Edges(); ++e) {
    for (size_t l = 0; l < Labels(); ++l) {
      const double lag = NthLabel(l).arrival - NthEdge(e);
      if (!WithinASecond(lag)) continue;
      double newest = lag;
      const size_t support = Support(lag, newest);
      const bool current = latency_ >= 0 && std::fabs(lag - latency_) < kAgree;
      if (support > best || (support == best && current && !chosenIsCurrent)) {
        best = support;
        chosen = newest;
        chosenIsCurrent = current;
      }
    }
  }
  if (best > 0) latency_ = chosen;
}

int32_t EdgeLabels::SecondOfEdge(double edge) {
  edges_[edgeCount_ % kKept] = edge;
  ++edgeCount_;
  Learn();
  if (latency_ < 0) return -1;
  return NameByLatency(edge);
}

int32_t EdgeLabels::SecondNear(double moment) const {
  if (latency_ < 0) return -1;
  return NameByLatency(moment);
}

// The sentence due `latency_` after `edge` names it; when it has not come yet, the latest
// sentence before it, counted on by the seconds between.
int32_t EdgeLabels::NameByLatency(double edge) const {
  const double due = edge + latency_;
  for (size_t i = 0; i < Labels(); ++i) {
    const Label& label = NthLabel(i);
    if (std::fabs(label.arrival - due) < kMatchWindow) return label.second;
    if (label.arrival < due) {
      const double elapsed = std::round(due - label.arrival);
      if (elapsed > kHoldover) return -1;
      return (label.second + static_cast<int32_t>(elapsed)) % kSecondsPerDay;
    }
  }
  return -1;
}

}  // namespace zelvoran::dsp
