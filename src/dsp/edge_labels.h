// Pairs PPS edges with the UTC seconds a GPS receiver names after them. A receiver sends
// its sentence (or gpsd its report) some fixed fraction of a second after the edge it
// names; that latency is the one most of the recent edges agree on (each with a sentence
// less than a second after it), and every edge is named at once by it, before its sentence
// arrives. An edge is paired by the time its converter sampled it, not by when the engine
// saw it: a sound path that holds the audio longer than the GPS's latency has each sentence
// in before its edge. On a loaded machine an edge's time or a sentence's arrival can come
// late now and then; such a pair is outvoted by the others, and a latency learnt from one
// gives way as soon as more edges say otherwise. All times are the computer's clock
// (CLOCK_REALTIME) in seconds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

class EdgeLabels {
 public:
  // A sentence with a valid fix naming `second` (0..86399) started to arrive at `arrival`.
  void Heard(double arrival, int32_t second);
  // The fix is gone (or the GPS with it): no edge is named until a new valid sentence.
  void Lost();
  // The second of the edge the converter sampled at `edge`, or -1 while it cannot be named.
  int32_t SecondOfEdge(double edge);
  // The second of the edge nearest `moment`, a time between edges (where the engine
  // expects one before it has seen any); it teaches nothing. -1 while it cannot be named.
  int32_t SecondNear(double moment) const;

  bool LatencyKnown() const { return latency_ >= 0; }
  double Latency() const { return latency_; }

 private:
  struct Label {
    double arrival = 0;
    int32_t second = -1;
  };
  static constexpr size_t kKept = 8;

  const Label* Latest() const;
  const Label& NthLabel(size_t i) const { return labels_[(labelCount_ - 1 - i) % kKept]; }
  double NthEdge(size_t i) const { return edges_[(edgeCount_ - 1 - i) % kKept]; }  // 0: newest
  size_t Labels() const { return labelCount_ < kKept ? labelCount_ : kKept; }
  size_t Edges() const { return edgeCount_ < kKept ? edgeCount_ : kKept; }
  // How many of the kept edges have a sentence within kAgree of `lag` after them; `newest`
  // is the lag of the newest of them.
  size_t Support(double lag, double& newest) const;
  void Learn();
  int32_t NameByLatency(double edge) const;

  std::array<Label, kKept> labels_{};
  size_t labelCount_ = 0;  // labels ever heard since the last loss; the newest at (count-1)%kKept
  std::array<double, kKept> edges_{};
  size_t edgeCount_ = 0;
  double latency_ = -1;
};

}  // namespace zelvoran::dsp
