// lround rounds halves away from zero, so the byte is k from offset + 4 dB = k - 0.5 on. The
// ratio's binary exponent and a quadratic in its mantissa give log2 within 0.008, the byte's
// place within 0.1 of the true one; the two steps around it then settle the byte, and
// neither comparison waits on the other.
//
// From two powers the place comes from the difference of their logarithms (within 0.2), and
// a step is compared with the quotient through the product floor x step instead: a quotient
// rounds by at most 2^-53 of itself and the product too, so where the power stands over
// floor x step (1 + 2^-48) or under floor x step (1 - 2^-48) the rounded quotient is over or
// under the step as well. Only a power within those few units of the last place of a step
// (about never) is divided. Powers beyond 2^+-400 are divided too, where a product or the
// quotient might leave the normal numbers and these bounds with them.
#include "dsp/quarter_db_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zelvoran::dsp {
namespace {

constexpr double kBytesPerOctave = 40 * 0.30102999566398120;  // 4 x 10 log10(2)
constexpr double kMargin = 0x1p-48;
constexpr double kLeast = 0x1p-400;
constexpr double kMost = 0x1p+400;

// log2(x) for a positive normal x, within 0.008: log2(1 + m) ~ m + 0.346 m (1 - m).
double NearLog2(double x) {
  const auto bits = std::bit_cast<uint64_t>(x);
  const auto exponent = static_cast<double>(static_cast<int64_t>(bits >> 52) - 1023);
  const double m = static_cast<double>(bits & ((uint64_t{1} << 52) - 1)) * 0x1p-52;
  return exponent + m + 0.346 * m * (1 - m);
}

bool InRange(double power) {
  return power >= kLeast && power <= kMost;
}

// b - 1, b or b + 1, for b the place clamped to 1..254: the count of the two steps around b
// at or under the ratio.
size_t Near(double place) {
  return static_cast<size_t>(std::clamp(place, 1.0, 254.0));
}

}  // namespace

QuarterDbScale::QuarterDbScale(double offset) : offset_(offset) {
  for (size_t k = 0; k < steps_.size(); ++k) {
    const double db = (static_cast<double>(k) + 0.5 - offset) / 4;
    steps_[k] = std::pow(10.0, db / 10);
    over_[k] = steps_[k] * (1 + kMargin);
    under_[k] = steps_[k] * (1 - kMargin);
  }
}

uint8_t QuarterDbScale::Byte(double ratio) const {
  // At or beyond either end's step (or not a number): that end.
  if (!(ratio >= steps_.front())) return 0;
  if (ratio >= steps_.back()) return 255;
  // The byte is the count of steps at or under the ratio: b - 1, b or b + 1.
  const size_t b = Near(offset_ + 0.5 + kBytesPerOctave * NearLog2(ratio));
  return static_cast<uint8_t>(b - 1 + (ratio >= steps_[b - 1] ? 1 : 0) +
                              (ratio >= steps_[b] ? 1 : 0));
}

uint8_t QuarterDbScale::Byte(double power, double floor) const {
  if (!InRange(floor)) return Byte(power / floor);
  return Quotient(power, floor, FloorPlace(floor));
}

void QuarterDbScale::Bytes(const float* powers, size_t count, double floor, uint8_t* bytes) const {
  if (!InRange(floor)) {
    for (size_t i = 0; i < count; ++i) bytes[i] = Byte(powers[i] / floor);
    return;
  }
  const double floorPlace = FloorPlace(floor);
  for (size_t i = 0; i < count; ++i) bytes[i] = Quotient(powers[i], floor, floorPlace);
}

double QuarterDbScale::FloorPlace(double floor) const {
  return offset_ + 0.5 - kBytesPerOctave * NearLog2(floor);
}

// The comparisons are taken together, without a branch on any of them: which way each goes is
// as good as random.
inline uint8_t QuarterDbScale::Quotient(double power, double floor, double floorPlace) const {
  if (!InRange(power)) return Byte(power / floor);
  const size_t b = Near(floorPlace + kBytesPerOctave * NearLog2(power));
  const int over = power >= floor * over_[b - 1] ? 1 : 0;
  const int under = power < floor * under_[b - 1] ? 1 : 0;
  const int nextOver = power >= floor * over_[b] ? 1 : 0;
  const int nextUnder = power < floor * under_[b] ? 1 : 0;
  if (((over | under) & (nextOver | nextUnder)) != 0) {
    return static_cast<uint8_t>(b - 1 + static_cast<size_t>(over + nextOver));
  }
  return Byte(power / floor);
}

}  // namespace zelvoran::dsp
