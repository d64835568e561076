// A non-negative real as its leading decimal digits, the start of every number text.
#pragma once

#include <string>

namespace zelvoran {

// value = 0.D x 10^E: `significant` digits D, rounded to nearest with a tie to the even
// neighbour, as printf rounds them; zero is all zeros with E = 1.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(long double magnitude, int significant);

}  // namespace zelvoran
