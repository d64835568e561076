// A power ratio as a byte in quarter decibels over an offset: lround(offset + 4 * 10 log10(r))
// within 0..255, found among the ratios at which the byte steps rather than through a
// logarithm (the envelope wants one a millisecond), and from the two powers without the
// division where they are in range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

class QuarterDbScale {
 public:
  explicit QuarterDbScale(double offset);
  // `ratio` > 0.
  uint8_t Byte(double ratio) const;
  // Exactly Byte(power / floor), for every pair.
  uint8_t Byte(double power, double floor) const;
  // bytes[i] = Byte(powers[i], floor) for `count` of them, which need not wait on each other.
  void Bytes(const float* powers, size_t count, double floor, uint8_t* bytes) const;

 private:
  // The place of the byte, but for the power's logarithm; then the byte from the products
  // where they settle it, for a floor and a power within 2^+-400.
  double FloorPlace(double floor) const;
  uint8_t Quotient(double power, double floor, double floorPlace) const;

  double offset_;
  std::array<double, 255> steps_{};  // steps_[k]: the least ratio whose byte is k + 1
  std::array<double, 255> over_{};   // a little over and under each step: beyond them the
  std::array<double, 255> under_{};  // product decides what the rounded quotient would
};

}  // namespace zelvoran::dsp
