// lround rounds halves away from zero, so the byte is k from offset + 4 dB = k - 0.5 on. The
// ratio's binary exponent and a quadratic in its mantissa give log2 within 0.008, the byte's
// place within 0.1 of the true one; the two steps around it then settle the byte, and
// neither comparison waits on the other.
#include "dsp/quarter_db_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zelvoran::dsp {
namespace {

constexpr double kBytesPerOctave = 40 * 0.30102999566398120;  // 4 x 10 log10(2)

// log2(x) for a positive normal x, within 0.008: log2(1 + m) ~ m + 0.346 m (1 - m).
double NearLog2(double x) {
  const auto bits = std::bit_cast<uint64_t>(x);
  const auto exponent = static_cast<double>(static_cast<int64_t>(bits >> 52) - 1023);
  const double m = static_cast<double>(bits & ((uint64_t{1} << 52) - 1)) * 0x1p-52;
  return exponent + m + 0.346 * m * (1 - m);
}

}  // namespace

QuarterDbScale::QuarterDbScale(double offset) : offset_(offset) {
  for (size_t k = 0; k < steps_.size(); ++k) {
    const double db = (static_cast<double>(k) + 0.5 - offset) / 4;
    steps_[k] = std::pow(10.0, db / 10);
  }
}

uint8_t QuarterDbScale::Byte(double ratio) const {
  // At or beyond either end's step (or not a number): that end.
  if (!(ratio >= steps_.front())) return 0;
  if (ratio >= steps_.back()) return 255;
  // The byte is the count of steps at or under the ratio: b - 1, b or b + 1.
  const double place = offset_ + 0.5 + kBytesPerOctave * NearLog2(ratio);
  const auto b = static_cast<size_t>(std::clamp(place, 1.0, 254.0));
  return static_cast<uint8_t>(b - 1 + (ratio >= steps_[b - 1] ? 1 : 0) +
                              (ratio >= steps_[b] ? 1 : 0));
}

}  // namespace zelvoran::dsp
