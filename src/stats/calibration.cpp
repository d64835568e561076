// Delay texts with 6 decimals: microseconds.
#include "stats/calibration.h"

#include "texts/number_text.h"

namespace zelvoran {

std::string DetectedTimeText(long double fraction) {
  return FixedText(fraction, 8, 6);
}

std::string DelayText(long double seconds) {
  return FixedText(seconds, 10, 6);
}

void Calibration::SetDelayFromText(const std::string& text) {
  // Text beyond the conversion buffer is not a number the user meant.
  if (text.size() > 63) return;
  if (const auto value = RegionalTextToReal(text)) s_.RxDelay = *value;
}

std::string Calibration::Step(int microseconds) {
  s_.RxDelay += microseconds * 0.000001L;
  return DelayText(s_.RxDelay);
}

}  // namespace zelvoran
