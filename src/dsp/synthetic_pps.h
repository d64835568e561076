// The PPS pulse of a synthetic recording as sound cards deliver it: its edges slow (a linear
// rise, an RC, a divider with a capacitor), weak, noisy, with mains hum, through an AC-coupled
// input, band-limited by the card's own filter, or inverted. Whatever its shape, the middle of
// each edge (half of its step) falls on the UTC second; that is what the software board must
// find.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace zelvoran::dsp {

enum class PpsEdgeShape {
  Sharp,    // smooth over about a frame
  Linear,   // a straight rise over `edgeSeconds`
  Rc,       // an RC of time constant `edgeSeconds`
  Divider,  // a divider whose capacitor passes `dividerJump` of the step at once, the rest
            // with time constant `edgeSeconds`
};

struct PpsPlan {
  double height = 0.8;  // full scale 1
  double widthSeconds = 0.1;
  PpsEdgeShape shape = PpsEdgeShape::Sharp;
  double edgeSeconds = 0;
  double dividerJump = 0.3;
  double noiseRms = 0;      // white, at the card
  double humAmplitude = 0;  // mains at 50.02 Hz, so its phase walks past the edges
  double acCouplingHz = 0;  // first-order high-pass of the card's input; 0: DC coupled
  double bandLimitHz = 0;   // the card's own low-pass (linear phase); 0: none
  bool inverted = false;    // the pulse goes negative
};

// Draws the PPS channel frame by frame at UTC times that only move forward.
class SyntheticPps {
 public:
  SyntheticPps(const PpsPlan& plan, int rate, uint32_t seed);
  double Next(double utc);

 private:
  double Step(double u) const;   // the edge shape, 0 before and 1 after, half at u = 0
  double Pulse(double t) const;  // the pulse train before the card
  double BandLimited(double t) const;

  PpsPlan plan_;
  double rate_;
  double onsetLead_ = 0;  // from the edge's start to its middle
  std::vector<double> taps_;
  double previousIn_ = 0;
  double previousOut_ = 0;
  bool started_ = false;
  double couplingShare_ = 1;
  std::mt19937_64 random_;
  std::normal_distribution<double> gauss_;
};

}  // namespace zelvoran::dsp
