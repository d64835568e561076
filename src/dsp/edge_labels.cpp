// Edge naming: a sentence names the edge before it, never a later one.
#include "dsp/edge_labels.h"

#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr int32_t kSecondsPerDay = 86400;
// A label is the edge's sentence when it arrives within this of the learnt latency.
constexpr double kMatchWindow = 0.4;
// How far one edge's latency may differ from the last and still refine it: a receiver's
// sentences keep their place after the edge to a few milliseconds.
constexpr double kLatencyStep = 0.05;
// Seconds an edge may be named from the last sentence while sentences are missing.
constexpr int32_t kHoldover = 3;

}  // namespace

const EdgeLabels::Label* EdgeLabels::Latest() const {
  return labelCount_ == 0 ? nullptr : &labels_[(labelCount_ - 1) % kKept];
}

void EdgeLabels::Heard(double arrival, int32_t second) {
  if (second < 0 || second >= kSecondsPerDay) return;
  const Label* latest = Latest();
  // RMC and ZDA of one second: the first to arrive times it.
  if (latest != nullptr && latest->second == second && arrival - latest->arrival < 1) return;
  labels_[labelCount_ % kKept] = Label{arrival, second};
  ++labelCount_;
  LearnFromEdges(labels_[(labelCount_ - 1) % kKept]);
}

void EdgeLabels::Lost() {
  labelCount_ = 0;
}

// The latest edge less than a second before a sentence is the one it names. Once the
// latency is known only edges asked for refine it.
void EdgeLabels::LearnFromEdges(const Label& label) {
  if (latency_ >= 0) return;
  const size_t n = edgeCount_ < kKept ? edgeCount_ : kKept;
  for (size_t i = 0; i < n; ++i) {
    const double edge = edges_[(edgeCount_ - 1 - i) % kKept];
    const double lag = label.arrival - edge;
    if (lag > 0 && lag < 1) {
      latency_ = lag;
      return;
    }
  }
}

int32_t EdgeLabels::SecondOfEdge(double edge) {
  edges_[edgeCount_ % kKept] = edge;
  ++edgeCount_;
  const size_t n = labelCount_ < kKept ? labelCount_ : kKept;
  if (n == 0) return -1;

  if (latency_ < 0) {
    // Not learnt yet: only a sentence that has already come, within a second, names it.
    for (size_t i = n; i-- > 0;) {
      const Label& label = labels_[(labelCount_ - 1 - i) % kKept];  // oldest first
      const double lag = label.arrival - edge;
      if (lag > 0 && lag < 1) {
        latency_ = lag;
        return label.second;
      }
    }
    return -1;
  }
  double lag = -1;
  const int32_t second = NameByLatency(edge, &lag);
  // Follows a slowly changing latency.
  if (lag >= 0 && std::fabs(lag - latency_) < kLatencyStep) latency_ = lag;
  return second;
}

int32_t EdgeLabels::SecondNear(double moment) const {
  if (latency_ < 0) return -1;
  return NameByLatency(moment, nullptr);
}

// The latest label whose edge came at or before `edge`; `lag`, when its own sentence was
// found, is how long after `edge` it arrived.
int32_t EdgeLabels::NameByLatency(double edge, double* lag) const {
  const size_t n = labelCount_ < kKept ? labelCount_ : kKept;
  const double due = edge + latency_;
  for (size_t i = 0; i < n; ++i) {
    const Label& label = labels_[(labelCount_ - 1 - i) % kKept];
    if (std::fabs(label.arrival - due) < kMatchWindow) {
      if (lag != nullptr) *lag = label.arrival - edge;
      return label.second;
    }
    if (label.arrival < due) {
      const double elapsed = std::round(due - label.arrival);
      if (elapsed > kHoldover) return -1;
      return (label.second + static_cast<int32_t>(elapsed)) % kSecondsPerDay;
    }
  }
  return -1;
}

}  // namespace zelvoran::dsp
