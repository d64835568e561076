// The values of options, on a command line or in a device entry of the [ports] section: the
// whole text is the value, numbers are decimal and finite, and a value out of its range is
// refused with the range in words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvoran::options {

// The numbers an option takes: from `low` to `high`, either end left out when it is open.
struct Range {
  double low;
  double high;
  bool lowOpen = false;
  bool highOpen = false;

  bool Holds(double value) const;
  // "from 8000 to 384000", "above 0 and at most 604800".
  std::string Words() const;
};

// The length of a run or a capture, --seconds of every program: up to a week.
inline const Range kRunSeconds{0, 7 * 86400, true};

// A decimal number written whole: an optional "-", digits with an optional fraction and
// exponent; no blanks, no "+", no hexadecimal, no infinity or NaN.
std::optional<double> ParseDecimal(std::string_view text);

// A whole decimal number within the 64-bit range: an optional "-" and digits only.
std::optional<int64_t> ParseWhole(std::string_view text);

// "HH:MM:SS" or "HH:MM:SS.s..." as a second of the day.
std::optional<double> ParseTimeOfDay(std::string_view text);

// Each reads `text` into `into` and says nothing, or says what is wrong in words that follow
// the option's name ("... must be a number from 1 to 10, not 11"); `into` is then untouched.
std::optional<std::string> ReadDecimal(std::string_view text, const Range& range, double& into);
std::optional<std::string> ReadWhole(std::string_view text, const Range& range, int64_t& into);
std::optional<std::string> ReadTimeOfDay(std::string_view text, double& into);

}  // namespace zelvoran::options
