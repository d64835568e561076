// lround rounds halves away from zero, so the byte is k from offset + 4 dB = k - 0.5 on. The
// ratio's binary exponent and mantissa give log2 within 0.09, a byte within 1.1 of the right
// one; a few comparisons with the steps then settle it.
#include "dsp/quarter_db_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zelvoran::dsp {
namespace {

constexpr double kBytesPerOctave = 40 * 0.30102999566398120;  // 4 x 10 log10(2)

// log2(x) for a positive normal x, too low by at most 0.0861.
double RoughLog2(double x) {
  const auto bits = std::bit_cast<uint64_t>(x);
  const auto exponent = static_cast<double>(static_cast<int64_t>(bits >> 52) - 1023);
  return exponent + static_cast<double>(bits & ((uint64_t{1} << 52) - 1)) * 0x1p-52;
}

}  // namespace

QuarterDbScale::QuarterDbScale(double offset) : offset_(offset) {
  for (size_t k = 0; k < steps_.size(); ++k) {
    const double db = (static_cast<double>(k) + 0.5 - offset) / 4;
    steps_[k] = std::pow(10.0, db / 10);
  }
}

uint8_t QuarterDbScale::Byte(double ratio) const {
  // Beyond either end (or not a number): that end.
  if (!(ratio >= steps_.front())) return 0;
  if (ratio >= steps_.back()) return 255;
  const double rough = offset_ + 0.5 + kBytesPerOctave * RoughLog2(ratio);
  // The right byte is within [rough - 0.5, rough + 1.6]: start two below, step up at most four.
  auto byte = static_cast<size_t>(std::clamp(rough - 2, 0.0, 254.0));
  for (int i = 0; i < 4; ++i) byte += byte < steps_.size() && ratio >= steps_[byte] ? 1 : 0;
  return static_cast<uint8_t>(byte);
}

}  // namespace zelvoran::dsp
