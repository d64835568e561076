// Decimal digits of an extended real: by integer arithmetic where it is exact and fits,
// through printf otherwise, with the same digits either way.
#include "texts/decimal_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zelvoran {
namespace {

using Wide = unsigned __int128;

constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The digits printf gives, by integer arithmetic: the exact value m / 2^shift scaled by
// 10^(significant - E) and rounded to nearest, a tie to the even neighbour. It takes a
// mantissa of at most 64 bits and values from 0.1 to below 10^18, so that the product fits
// 128 bits: nearly every value the receiver shows. Anything else goes the way of printf.
std::optional<Decimal> ExactDecimal(long double magnitude, int significant) {
  if constexpr (std::numeric_limits<long double>::digits > 64) return std::nullopt;
  if (magnitude == 0) return Decimal{std::string(static_cast<size_t>(significant), '0'), 1};
  if (!(magnitude >= 0.1L && magnitude < 1e18L) || significant < 1 || significant > 19) {
    return std::nullopt;
  }
  int e = 0;
  const long double fraction = std::frexp(magnitude, &e);  // in [0.5, 1), times 2^e
  const auto m = static_cast<uint64_t>(std::ldexp(fraction, 64));
  const int shift = 64 - e;  // 4..67 in this range
  const uint64_t low = kPowersOfTen[static_cast<size_t>(significant - 1)];
  const uint64_t high = kPowersOfTen[static_cast<size_t>(significant)] - 1;
  // 10^(E-1) <= magnitude < 10^E, E >= 0 here; the estimate from the binary exponent is E or
  // one below.
  int exponent = std::max(static_cast<int>(std::floor((e - 1) * 0.30102999566398120)) + 1, 0);
  for (;;) {
    const int scale = significant - exponent;
    if (scale < 0 || scale >= static_cast<int>(kPowersOfTen.size())) return std::nullopt;
    const Wide scaled = Wide{m} * kPowersOfTen[static_cast<size_t>(scale)];
    auto q = static_cast<uint64_t>(scaled >> shift);
    if (q > high) {
      ++exponent;
      continue;
    }
    if (q < low) return std::nullopt;  // the estimate is never above E
    const Wide rest = scaled & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    if (q > high) {  // 99..9.5 rounds up to 10..0
      q = low;
      ++exponent;
    }
    Decimal d;
    d.digits.resize(static_cast<size_t>(significant));
    for (int i = significant - 1; i >= 0; --i, q /= 10) {
      d.digits[static_cast<size_t>(i)] = static_cast<char>('0' + q % 10);
    }
    d.exponent = exponent;
    return d;
  }
}

// The digits as printf rounds them (to_chars of an extended real prints through it).
Decimal PrintedDecimal(long double magnitude, int significant) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                 significant - 1);
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  const size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits.push_back(c);
  }
  int exp10 = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exp10);
  d.exponent = exp10 + 1;
  if (magnitude == 0) d.exponent = 1;
  return d;
}

}  // namespace

Decimal ToDecimal(long double magnitude, int significant) {
  if (auto exact = ExactDecimal(magnitude, significant)) return *std::move(exact);
  return PrintedDecimal(magnitude, significant);
}

}  // namespace zelvoran
