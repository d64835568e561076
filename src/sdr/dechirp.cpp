// The reference phase is written about the span's first sample, so no phase is ever larger than
// a span's worth: a day of UTC seconds squared would not keep a radian in a double.
#include "sdr/dechirp.h"

#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double Wrap(double x, double modulus) {
  return x - modulus * std::floor(x / modulus + 0.5);
}

}  // namespace

void Dechirp(const DechirpSpan& s, const Iq* in, size_t count, Iq* out) {
  // Reference baseband frequency at the first sample, in cycles per sample, and its step.
  const double u = s.firstSeconds - s.epochSeconds;
  const double startCycles = (s.rateHzPerS * u - s.centreHz) * s.stepSeconds;
  const double stepCycles = s.rateHzPerS * s.stepSeconds * s.stepSeconds;
  constexpr size_t kRenew = 4096;  // samples between exact phasors
  for (size_t done = 0; done < count; done += kRenew) {
    const size_t n = std::min(kRenew, count - done);
    const double m = static_cast<double>(done);
    // phase(m) = 2 pi (startCycles m + stepCycles m^2 / 2), taken modulo a turn.
    const double phase = kTwoPi * Wrap(startCycles * m + 0.5 * stepCycles * m * m, 1.0);
    const double freq = kTwoPi * Wrap(startCycles + stepCycles * (m + 0.5), 1.0);
    double zr = std::cos(phase), zi = -std::sin(phase);
    double wr = std::cos(freq), wi = -std::sin(freq);
    const double cr = std::cos(kTwoPi * stepCycles), ci = -std::sin(kTwoPi * stepCycles);
    for (size_t i = 0; i < n; ++i) {
      const float xr = in[done + i].real(), xi = in[done + i].imag();
      out[done + i] =
          Iq(static_cast<float>(xr * zr - xi * zi), static_cast<float>(xr * zi + xi * zr));
      const double nzr = zr * wr - zi * wi;
      zi = zr * wi + zi * wr;
      zr = nzr;
      const double nwr = wr * cr - wi * ci;
      wi = wr * ci + wi * cr;
      wr = nwr;
    }
  }
}

double ToneOffsetAt(const DechirpSpan& s, double toneHz, double sampleRateHz, double atSeconds) {
  return Wrap(s.rateHzPerS * (atSeconds - s.epochSeconds) + toneHz - s.centreHz, sampleRateHz);
}

double ToneToZero(const DechirpSpan& s, double toneHz, double sampleRateHz, double atSeconds) {
  // The sweep is at RF centre + offset at atSeconds, and at RF rate * (t - zero).
  const double offset = ToneOffsetAt(s, toneHz, sampleRateHz, atSeconds);
  return atSeconds - (s.centreHz + offset) / s.rateHzPerS;
}

}  // namespace zelvoran::sdr
