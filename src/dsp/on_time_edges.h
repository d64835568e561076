// Which steps of the PPS pulse are its on-time edges: the rising ones, the falling ones, or
// (auto) the pulse's leading edges, told from its shape: a pulse shorter than half a second
// leads with the step that the opposite one follows within half a second (a square wave, which
// has no leading edge, with its rising one). It also tells when
// the pulse looks inverted for the edge chosen, which puts every time off by its width.
#pragma once

#include <cstddef>

#include "dsp/pps_edge_finder.h"

namespace zelvoran::dsp {

enum class PpsPolarity { Rising, Falling, Auto };

class OnTimeEdges {
 public:
  OnTimeEdges(int rate, PpsPolarity polarity) : rate_(rate), polarity_(polarity) {}

  void Choose(PpsPolarity polarity);
  PpsPolarity Chosen() const { return polarity_; }
  // The next step of the channel; the on-time edges it lets through, in order, go to `edges`
  // (room for kMostAtOnce), and their count is returned. In auto, steps wait until the pulse's
  // shape is known.
  static constexpr size_t kMostAtOnce = 2;
  size_t Take(const PpsStep& step, PpsStep* edges);

  // True once for each choice, when the pulse leads with the other edge than the chosen one.
  bool InvertedNoticeDue();
  // The time from the pulse's leading edge to its trailing one, seconds (0 while unknown).
  double PulseSeconds() const { return pulseSeconds_; }

 private:
  static constexpr int kSureScore = 2;  // pairs that make the shape known
  static constexpr int kMostScore = 4;
  static constexpr int kStepsUntilRising = 6;
  void LearnShape(const PpsStep& step);
  int LeadingSign() const;  // +1 rising, -1 falling, 0 unknown

  int rate_;
  PpsPolarity polarity_;
  int score_ = 0;  // evidence for a pulse that leads rising (> 0) or falling (< 0)
  int steps_ = 0;
  double pulseSeconds_ = 0;
  bool havePrevious_ = false;
  PpsStep previous_{};
  bool holding_ = false;
  PpsStep held_{};
  bool noticed_ = false;
};

}  // namespace zelvoran::dsp
