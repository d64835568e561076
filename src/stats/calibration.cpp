// Delay texts with 6 decimals: microseconds.
#include "stats/calibration.h"

#include <cmath>

#include "platform/regional.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr long double kDay = 86400;
// Text beyond the conversion buffer is not a number the user meant.
constexpr size_t kMostDelayChars = 63;

bool InRange(long double delay) {
  return delay >= -kMostRxDelay && delay <= kMostRxDelay;
}

// A's distance from b on a circle of `period` seconds.
long double Distance(long double a, long double b, long double period) {
  const long double d = std::fmod(std::fabs(a - b), period);
  return d > period / 2 ? period - d : d;
}

}  // namespace

std::string DetectedTimeText(long double fraction) {
  return FixedText(fraction, 8, 6);
}

std::string DelayText(long double seconds) {
  return FixedText(seconds, 10, 6);
}

DelayEntry Calibration::ApplyDelayText(const std::string& text) {
  const auto value =
      text.size() <= kMostDelayChars ? RegionalTextToReal(text) : std::optional<long double>{};
  if (value && InRange(*value)) {
    s_.RxDelay = *value;
    return {true, DelayText(s_.RxDelay), ""};
  }
  const std::string range = " The delay is from -0.1 to 0.1 seconds (for example 0" +
                            std::string(1, DecimalSeparator()) + "012345).";
  const std::string why = value ? " is out of range." : " is not a number.";
  return {false, DelayText(s_.RxDelay), "\"" + text + "\"" + why + range};
}

std::string Calibration::Step(int microseconds) {
  // Taken as shown, to the microsecond, as a typed delay would be.
  const auto stepped = RegionalTextToReal(DelayText(s_.RxDelay + microseconds * 0.000001L));
  if (stepped && InRange(*stepped)) s_.RxDelay = *stepped;
  return DelayText(s_.RxDelay);
}

std::string Calibration::SounderText(const StatTable& table, long double detectTime) const {
  long double chirp = detectTime - s_.UsbFrequency / 1000.0L;
  if (chirp < 0) chirp += kDay;
  int nearest = -1;
  long double nearestDistance = kSounderTolerance;
  for (uint16_t i = 0; i < table.StatCount(); ++i) {
    const StatRow& row = table.Row(i);
    if (row.Period == 0) continue;
    const long double d = Distance(chirp, row.Phase, row.Period);
    if (d < nearestDistance) {
      nearest = i;
      nearestDistance = d;
    }
  }
  if (nearest < 0) return "from no sounder of the table";
  const StatRow& row = table.Row(static_cast<uint16_t>(nearest));
  return "from " + std::to_string(row.Period) + ":" + FixedText(row.Phase, 10, 3);
}

}  // namespace zelvoran
