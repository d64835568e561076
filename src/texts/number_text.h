// The number texts and conversions every window, log line and settings value uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvoran {

// Round for values beyond what a double holds whole: NaN gives 0, and values beyond the 64-bit
// range are held at its ends.
int64_t RoundWide(long double x);

// Nearest integer, a half going to the even neighbour (12.5 -> 12, 13.5 -> 14).
// Values beyond the 64-bit range are held at its ends. The receiver never changes the
// floating-point rounding mode, so rint rounds to nearest with halves to even; a whole value
// below 2^53 goes to an integer through a double exactly, which on x86-64 spares the two
// switches of the x87 control word that a direct conversion of an extended real costs.
inline int64_t Round(long double x) {
  const long double whole = std::rint(x);
  if (std::fabs(whole) < 0x1p53L) return static_cast<int64_t>(static_cast<double>(whole));
  return RoundWide(x);
}
// Cut toward zero, and what it leaves.
long double Trunc(long double x);
long double Frac(long double x);

// Fixed-point text: rounded to `decimals` places (halves away from zero) but to no more than
// `precision` significant digits (2..18), regional separator, "-" only when a digit is not 0.
// An integer part longer than `precision` digits falls back to GeneralText.
std::string FixedText(long double value, int precision, int decimals);

// Shortest text with up to 15 significant digits and no trailing zeros (1.5, 22.5, 0.25).
std::string GeneralText(long double value);

// Typed text to a real: blanks around, a sign, the regional separator and an exponent.
std::optional<long double> RegionalTextToReal(std::string_view text);

// Text to a real with "." always and nothing left over (setup dialog, compensation file).
std::optional<long double> FixedTextToReal(std::string_view text);

}  // namespace zelvoran
