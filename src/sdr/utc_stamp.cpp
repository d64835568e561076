// Civil dates to day numbers and back by the proleptic Gregorian calendar, as every GPS and
// SigMF time is written.
#include "sdr/utc_stamp.h"

#include <cmath>
#include <cstdio>

namespace zelvoran::sdr {
namespace {

constexpr int64_t kDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month;
  int day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads exactly `width` digits at `at`.
bool Digits(std::string_view text, size_t& at, size_t width, int64_t& value) {
  if (at + width > text.size()) return false;
  value = 0;
  for (size_t i = 0; i < width; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += width;
  return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

UtcStamp UtcStamp::Plus(double s) const {
  const double whole = std::floor(fraction + s);
  return {seconds + static_cast<int64_t>(whole), fraction + s - whole};
}

double UtcStamp::Since(const UtcStamp& origin) const {
  return static_cast<double>(seconds - origin.seconds) + (fraction - origin.fraction);
}

int64_t UtcStamp::Midnight() const {
  return FloorDiv(seconds, kDay) * kDay;
}

std::optional<UtcStamp> ParseIsoTime(std::string_view text) {
  size_t at = 0;
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, at, 4, year) || !Expect(text, at, '-') || !Digits(text, at, 2, month) ||
      !Expect(text, at, '-') || !Digits(text, at, 2, day) || !Expect(text, at, 'T') ||
      !Digits(text, at, 2, hour) || !Expect(text, at, ':') || !Digits(text, at, 2, minute) ||
      !Expect(text, at, ':') || !Digits(text, at, 2, second)) {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, static_cast<int>(month)) ||
      hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    double scale = 0.1;
    const size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      fraction += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first) return std::nullopt;
  }
  int64_t offset = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int64_t sign = text[at] == '-' ? -1 : 1;
    ++at;
    int64_t oh = 0, om = 0;
    if (!Digits(text, at, 2, oh) || !Expect(text, at, ':') || !Digits(text, at, 2, om) || oh > 23 ||
        om > 59) {
      return std::nullopt;
    }
    offset = sign * (oh * 3600 + om * 60);
  } else if (!Expect(text, at, 'Z')) {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  const int64_t seconds =
      DaysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second - offset;
  return UtcStamp{seconds, 0}.Plus(fraction);
}

std::string IsoTimeText(const UtcStamp& stamp, int decimals) {
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  int64_t ticks = std::llround(stamp.fraction * static_cast<double>(scale));
  int64_t seconds = stamp.seconds;
  if (ticks >= scale) {
    ticks -= scale;
    ++seconds;
  }
  const int64_t days = FloorDiv(seconds, kDay);
  const int64_t inDay = seconds - days * kDay;
  const Civil date = CivilFromDays(days);
  char text[64];
  int n = std::snprintf(
      text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lld", static_cast<long long>(date.year),
      date.month, date.day, static_cast<long long>(inDay / 3600),
      static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
  if (decimals > 0) {
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ".%0*lld", decimals,
                       static_cast<long long>(ticks));
  }
  std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "Z");
  return text;
}

}  // namespace zelvoran::sdr
