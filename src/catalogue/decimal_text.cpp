// The shape is checked first, so that from_chars' own extras (exponents, "inf") stay out.
#include "catalogue/decimal_text.h"

#include <charconv>

namespace zelvoran {
namespace {

bool DecimalShape(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  const size_t point = text.find('.');
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(text.substr(0, point)) &&
         (point == std::string_view::npos || digits(text.substr(point + 1)));
}

template <class Real>
std::optional<Real> Decimal(std::string_view text) {
  if (!DecimalShape(text)) return std::nullopt;
  if (text.starts_with('+')) text.remove_prefix(1);
  Real value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> DecimalNumber(std::string_view text) {
  return Decimal<double>(text);
}

std::optional<long double> DecimalSeconds(std::string_view text) {
  return Decimal<long double>(text);
}

int DecimalPlaces(std::string_view text) {
  const size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace zelvoran
