// Strict conversions: std::from_chars reads decimal text only and never the locale's.
#include "options/option_values.h"

#include <charconv>
#include <cmath>

namespace zelvoran::options {
namespace {

// A bound as the listener would write it: 8000, 0.5, 100000.
std::string BoundText(double value) {
  char text[400];  // the longest fixed text of a double
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool Range::Holds(double value) const {
  const bool aboveLow = lowOpen ? value > low : value >= low;
  const bool belowHigh = highOpen ? value < high : value <= high;
  return aboveLow && belowHigh;
}

std::string Range::Words() const {
  if (!lowOpen && !highOpen) return "from " + BoundText(low) + " to " + BoundText(high);
  return (lowOpen ? "above " : "at least ") + BoundText(low) + " and " +
         (highOpen ? "below " : "at most ") + BoundText(high);
}

std::optional<double> ParseDecimal(std::string_view text) {
  // from_chars takes "inf", "nan" and a lone exponent's absence; the first character must
  // start a number as a listener writes one.
  const size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  if (first >= text.size()) return std::nullopt;
  const char lead = text[first];
  if (!(lead == '.' || (lead >= '0' && lead <= '9'))) return std::nullopt;
  double value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseWhole(std::string_view text) {
  const size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  if (!AllDigits(text.substr(first))) return std::nullopt;
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseTimeOfDay(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto field = [&](size_t at) -> int {
    const std::string_view two = text.substr(at, 2);
    return AllDigits(two) ? (two[0] - '0') * 10 + (two[1] - '0') : -1;
  };
  const int h = field(0);
  const int m = field(3);
  const int s = field(6);
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
  double fraction = 0;
  if (text.size() > 8) {
    const std::string_view tail = text.substr(8);
    if (tail.front() != '.' || !AllDigits(tail.substr(1))) return std::nullopt;
    const auto value = ParseDecimal(tail);
    if (!value) return std::nullopt;
    fraction = *value;
  }
  return h * 3600.0 + m * 60.0 + s + fraction;
}

std::optional<std::string> ReadDecimal(std::string_view text, const Range& range, double& into) {
  const auto value = ParseDecimal(text);
  if (!value || !range.Holds(*value)) {
    return "must be a number " + range.Words() + ", not " + Quoted(text);
  }
  into = *value;
  return std::nullopt;
}

std::optional<std::string> ReadWhole(std::string_view text, const Range& range, int64_t& into) {
  const auto value = ParseWhole(text);
  if (!value || !range.Holds(static_cast<double>(*value))) {
    return "must be a whole number " + range.Words() + ", not " + Quoted(text);
  }
  into = *value;
  return std::nullopt;
}

std::optional<std::string> ReadTimeOfDay(std::string_view text, double& into) {
  const auto value = ParseTimeOfDay(text);
  if (!value) return "must be a time of day HH:MM:SS or HH:MM:SS.s, not " + Quoted(text);
  into = *value;
  return std::nullopt;
}

}  // namespace zelvoran::options
