// The pulse is drawn as the GPS's own edges shaped by the line (rise, RC, divider), hum added on
// the cable, the card's input coupling, its filter, then its noise. The card's filter is a
// Hann-windowed sinc ten cycles of its cut-off long each side: it rings before and after an
// edge as a sound card's decimation filter does, and being centred it delays nothing (it would
// delay the audio channel just as much).
#include "dsp/synthetic_pps.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHumHz = 50.02;
constexpr double kHumPhase = 0.7;
constexpr double kFilterCycles = 10;
constexpr double kSharpFrames = 1;             // the sharp edge's spread
constexpr double kSharpReach = 6;              // frames beyond which the sharp edge is flat
constexpr double kTailTimeConstants = 40;      // an RC's tail is flat after these
constexpr double kFilteredTimeConstants = 15;  // and flat enough for the card's filter

}  // namespace

SyntheticPps::SyntheticPps(const PpsPlan& plan, int rate, uint32_t seed)
    : plan_(plan), rate_(rate), random_(seed ^ 0x5eedu) {
  const double tau = plan.edgeSeconds;
  if (plan.shape == PpsEdgeShape::Rc) onsetLead_ = tau * std::log(2.0);
  if (plan.shape == PpsEdgeShape::Divider && plan.dividerJump < 0.5) {
    onsetLead_ = tau * std::log(2 * (1 - plan.dividerJump));
  }
  if (plan.bandLimitHz > 0) {
    const int half = static_cast<int>(std::ceil(kFilterCycles * rate_ / plan.bandLimitHz));
    double sum = 0;
    for (int k = -half; k <= half; ++k) {
      const double x = 2 * plan.bandLimitHz / rate_ * k;
      const double sinc = k == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
      const double hann = 0.5 + 0.5 * std::cos(kPi * k / (half + 1));
      taps_.push_back(sinc * hann);
      sum += taps_.back();
    }
    for (double& t : taps_) t /= sum;
  }
  if (plan.acCouplingHz > 0) {
    const double rc = 1 / (2 * kPi * plan.acCouplingHz);
    couplingShare_ = rc / (rc + 1 / rate_);
  }
}

double SyntheticPps::Step(double u) const {
  const double tau = plan_.edgeSeconds;
  const auto sharp = [this](double v) {
    const double frames = v * rate_;
    if (std::abs(frames) > kSharpReach) return frames > 0 ? 1.0 : 0.0;
    return 0.5 * std::erfc(-frames / kSharpFrames);
  };
  const auto charge = [tau](double v) {
    if (v <= 0) return 0.0;
    return v > kTailTimeConstants * tau ? 1.0 : 1 - std::exp(-v / tau);
  };
  switch (plan_.shape) {
    case PpsEdgeShape::Sharp:
      return sharp(u);
    case PpsEdgeShape::Linear:
      return std::clamp(u / tau + 0.5, 0.0, 1.0);
    case PpsEdgeShape::Rc:
      return charge(u + onsetLead_);
    case PpsEdgeShape::Divider: {
      const double jump = plan_.dividerJump;
      return jump * sharp(u + onsetLead_) + (1 - jump) * charge(u + onsetLead_);
    }
  }
  return 0;
}

// Pulses of the seconds before and after the one `t` falls in: their steps overlap only there.
double SyntheticPps::Pulse(double t) const {
  const double s = std::floor(t);
  double sum = 0;
  for (double second = s - 1; second <= s + 1; second += 1) {
    sum += Step(t - second) - Step(t - second - plan_.widthSeconds);
  }
  return (plan_.inverted ? -plan_.height : plan_.height) * sum;
}

double SyntheticPps::BandLimited(double t) const {
  if (taps_.empty()) return Pulse(t);
  const double half = static_cast<double>(taps_.size() / 2) / rate_;
  const double before = onsetLead_ + half + 5 / rate_ + plan_.edgeSeconds;
  const double after = half + 5 / rate_ + kFilteredTimeConstants * plan_.edgeSeconds;
  const double inSecond = t - std::floor(t);
  const bool nearEdge = inSecond < after || inSecond > 1 - before ||
                        std::abs(inSecond - plan_.widthSeconds) < std::max(before, after);
  if (!nearEdge) return Pulse(t);
  double sum = 0;
  const auto offset = static_cast<double>(taps_.size() / 2);
  for (size_t k = 0; k < taps_.size(); ++k) {
    sum += taps_[k] * Pulse(t - (static_cast<double>(k) - offset) / rate_);
  }
  return sum;
}

double SyntheticPps::Next(double utc) {
  double x = BandLimited(utc);
  if (plan_.humAmplitude > 0)
    x += plan_.humAmplitude * std::sin(2 * kPi * kHumHz * utc + kHumPhase);
  if (plan_.acCouplingHz > 0) {
    if (!started_) previousIn_ = x;
    previousOut_ = couplingShare_ * (previousOut_ + x - previousIn_);
    previousIn_ = x;
    x = previousOut_;
  }
  started_ = true;
  if (plan_.noiseRms > 0) x += plan_.noiseRms * gauss_(random_);
  return x;
}

}  // namespace zelvoran::dsp
