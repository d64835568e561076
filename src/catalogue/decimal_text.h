// Numbers as a catalogue file or a position box holds them: written with "." whatever the
// region, as files exchanged between listeners are, and nothing else around them.
#pragma once

#include <optional>
#include <string_view>

namespace zelvoran {

// "12", "-3.125", "+0.5"; no exponent, no blanks.
std::optional<double> DecimalNumber(std::string_view text);
// The same to the extended real's precision, for chirp times.
std::optional<long double> DecimalSeconds(std::string_view text);

// The number of digits after the "." (0 without one).
int DecimalPlaces(std::string_view text);

}  // namespace zelvoran
