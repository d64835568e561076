// The leading digits of a real, against what printf makes of the same value.
#include "texts/decimal_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace zelvoran {
namespace {

// printf's digits and exponent of `value`, in ToDecimal's form.
Decimal Printed(long double value, int significant) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*Le", significant - 1, value);
  const std::string text(buf);
  const size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  d.exponent = value == 0 ? 1 : std::stoi(text.substr(e + 1)) + 1;
  return d;
}

void ExpectAsPrinted(long double value, int significant) {
  const Decimal want = Printed(value, significant);
  const Decimal got = ToDecimal(value, significant);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.21Lg", value);
  EXPECT_EQ(got.digits, want.digits) << shown << " to " << significant;
  EXPECT_EQ(got.exponent, want.exponent) << shown << " to " << significant;
}

TEST(DecimalDigitsTest, HardValuesHaveThePrintedDigits) {
  const long double hard[] = {
      0.0L, -0.0L, 0.1L, 0.5L, 1, 2, 9, 10, 0.09999999999999999999L, 0.099L,
      // exact ties at the last digit: even neighbour down, odd up
      100000000000000000.5L, 100000000000000001.5L, 10000000000000.25L, 10000000000000.75L,
      // nines that carry into a new digit, and just short of it
      999999999999999999.5L, 999999999999999999.0L, 99999.999999999999995L, 9.9999999999999999999L,
      0.99999999999999999999L, std::nextafter(1.0L, 0.0L), std::nextafter(1.0L, 2.0L),
      // the receiver's own values: chirp and detection times, phases, levels, the day
      86399.999999L, 43129.95234375L, 12.3573L, 0.0005L, 0.0123L, 63.5L, 254 / 4.0L, 86400,
      1.0L / 3, 2.0L / 3, 1e15L, 1e17L, 1e18L, 1e19L, 1e30L, 1e-5L, 1e-300L, 1e4000L,
      18446744073709551615.0L, 9223372036854775808.0L, 0.1L + 0.2L};
  for (const long double v : hard) {
    for (const int significant : {1, 2, 15, 18, 19}) ExpectAsPrinted(std::fabs(v), significant);
  }
}

// Every binary exponent the receiver's values take, with mantissas of all kinds: random,
// halves at each place and runs of ones that make ties and carries.
TEST(DecimalDigitsTest, SweepOfExponentsAndMantissas) {
  std::mt19937_64 random(19);
  for (int exponent = -12; exponent <= 66; ++exponent) {
    for (int k = 0; k < 400; ++k) {
      const uint64_t bits = random() | (uint64_t{1} << 63);
      const uint64_t mantissa = k % 4 == 0   ? bits
                                : k % 4 == 1 ? bits & ~((uint64_t{1} << (k % 60)) - 1)
                                : k % 4 == 2 ? (uint64_t{1} << 63) | (uint64_t{1} << (k % 63))
                                             : ~uint64_t{0} << (k % 64);
      const long double v = std::ldexp(static_cast<long double>(mantissa), exponent - 64);
      ExpectAsPrinted(v, 18);
      ExpectAsPrinted(v, 15);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Values of whole decimal places, as the texts show them: x.yyyyyy and their neighbours.
TEST(DecimalDigitsTest, DecimalFractionsAndTheirNeighbours) {
  for (int64_t micro = 0; micro < 86'400'000'000; micro += 7'777'777) {
    const long double v = micro / 1e6L;
    for (const long double n : {v, std::nextafter(v, 0.0L), std::nextafter(v, 1e20L)}) {
      ExpectAsPrinted(n, 18);
    }
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace zelvoran
