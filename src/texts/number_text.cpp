// Number texts built digit by digit, so that halves round away from zero as the receiver's
// displays and files expect (printf would round exact ties to even) and no locale leaks in.
#include "texts/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/regional.h"
#include "texts/decimal_digits.h"

namespace zelvoran {
namespace {

bool IsZero(const Decimal& d) {
  return std::all_of(d.digits.begin(), d.digits.end(), [](char c) { return c == '0'; });
}

// Keeps `keep` significant digits, rounding the rest half away from zero.
void RoundTo(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.assign(1, '0');
    d.exponent = 1;
    return;
  }
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
      d.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  if (d.digits.empty() || IsZero(d)) {
    d.digits.assign(1, '0');
    d.exponent = 1;
  }
}

char DigitAt(const Decimal& d, int position) {
  return position >= 0 && position < static_cast<int>(d.digits.size())
             ? d.digits[static_cast<size_t>(position)]
             : '0';
}

std::string NonFiniteText(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Checks the number grammar and rewrites it for from_chars: sign, digits, one separator,
// an exponent. Returns nothing when the text is not a number.
std::optional<long double> ParseReal(std::string_view text, char separator) {
  std::string normal;
  size_t i = 0;
  auto digitsRun = [&](bool& any) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      normal.push_back(text[i++]);
      any = true;
    }
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal.push_back('-');
    ++i;
  }
  bool mantissa = false;
  digitsRun(mantissa);
  if (i < text.size() && text[i] == separator) {
    normal.push_back('.');
    ++i;
    digitsRun(mantissa);
  }
  if (!mantissa) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    normal.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') normal.push_back('-');
      ++i;
    }
    bool exponent = false;
    digitsRun(exponent);
    if (!exponent) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  long double value = 0;
  const auto res = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (res.ec != std::errc() || res.ptr != normal.data() + normal.size()) return std::nullopt;
  return value;
}

}  // namespace

int64_t RoundWide(long double x) {
  constexpr long double kLimit = 9223372036854775807.0L;
  if (std::isnan(x)) return 0;
  if (x >= kLimit) return std::numeric_limits<int64_t>::max();
  if (x <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::rint(x));
}

long double Trunc(long double x) {
  return std::trunc(x);
}

long double Frac(long double x) {
  return x - std::trunc(x);
}

std::string FixedText(long double value, int precision, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  precision = std::clamp(precision, 2, 18);
  decimals = std::clamp(decimals, 0, 18);
  Decimal d = ToDecimal(std::fabs(value), 18);
  RoundTo(d, std::min(precision, d.exponent + decimals));
  if (d.exponent > precision) return GeneralText(value);

  std::string text;
  if (value < 0 && !IsZero(d)) text.push_back('-');
  if (d.exponent <= 0) {
    text.push_back('0');
  } else {
    for (int i = 0; i < d.exponent; ++i) text.push_back(DigitAt(d, i));
  }
  if (decimals > 0) {
    text.push_back(DecimalSeparator());
    for (int j = 0; j < decimals; ++j) text.push_back(DigitAt(d, d.exponent + j));
  }
  return text;
}

std::string GeneralText(long double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return "0";
  Decimal d = ToDecimal(std::fabs(value), 15);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int count = static_cast<int>(d.digits.size());

  std::string text = value < 0 ? "-" : "";
  if (d.exponent > 15 || std::fabs(value) < 0.00001L) {
    text.push_back(d.digits[0]);
    if (count > 1) {
      text.push_back(DecimalSeparator());
      text.append(d.digits, 1);
    }
    text += 'E';
    text += std::to_string(d.exponent - 1);
    return text;
  }
  if (d.exponent <= 0) {
    text += "0";
    text.push_back(DecimalSeparator());
    text.append(static_cast<size_t>(-d.exponent), '0');
    text += d.digits;
    return text;
  }
  for (int i = 0; i < d.exponent; ++i) text.push_back(DigitAt(d, i));
  if (count > d.exponent) {
    text.push_back(DecimalSeparator());
    text.append(d.digits, static_cast<size_t>(d.exponent));
  }
  return text;
}

std::optional<long double> RegionalTextToReal(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = text.find_last_not_of(' ');
  return ParseReal(text.substr(first, last - first + 1), DecimalSeparator());
}

std::optional<long double> FixedTextToReal(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  return ParseReal(text.substr(first), '.');
}

}  // namespace zelvoran
