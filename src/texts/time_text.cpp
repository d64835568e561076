// Time-of-day texts: always with "." in the seconds, whatever the regional separator.
#include "texts/time_text.h"

#include <cmath>

#include "platform/regional.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

// Right-aligns in `width` characters and turns a leading blank into "0".
std::string Field(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  if (!text.empty() && text[0] == ' ') text[0] = '0';
  return text;
}

std::string PointText(long double value, int decimals) {
  std::string text = FixedText(value, 18, decimals);
  for (char& c : text) {
    if (c == DecimalSeparator()) c = '.';
  }
  return text;
}

// A whole second of day, as the status texts show every second, needs no real arithmetic:
// its seconds field is exactly the remainder.
std::string WholeSecondText(int64_t t) {
  return Field(std::to_string(t / 3600), 2) + ":" + Field(std::to_string(t / 60 % 60), 2) + ":" +
         Field(std::to_string(t % 60) + ".0000", 7);
}

}  // namespace

std::string TimeText(long double seconds) {
  if (seconds >= 0 && seconds < 1e15L && Frac(seconds) == 0) {
    return WholeSecondText(static_cast<int64_t>(seconds));
  }
  const long double hours = Trunc(seconds / 3600);
  const long double minutes = std::fmod(Trunc(seconds / 60), 60.0L);
  const long double secs = Frac(seconds / 60) * 60;
  return Field(PointText(hours, 0), 2) + ":" + Field(PointText(minutes, 0), 2) + ":" +
         Field(PointText(secs, 4), 7);
}

std::string ZeroPad(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace zelvoran
