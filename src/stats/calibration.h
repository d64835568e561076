// Receive-delay calibration: the delay in force follows the text being edited, and Cancel
// restores the value of the dialog's latest activation.
#pragma once

#include <string>

#include "texts/receiver_settings.h"

namespace zelvoran {

// The detected time's fractional second as the dialog shows it: 0.750000.
std::string DetectedTimeText(long double fraction);
// The delay as the dialog shows it: 0.000003.
std::string DelayText(long double seconds);

class Calibration {
 public:
  explicit Calibration(ReceiverSettings& settings) : s_(settings) {}

  // The delay in force, kept for Cancel.
  void Remember() { saved_ = s_.RxDelay; }
  // A valid text becomes the delay in force; any other leaves it.
  void SetDelayFromText(const std::string& text);
  // One microsecond up or down; the text to show.
  std::string Step(int microseconds);
  void Cancel() { s_.RxDelay = saved_; }

 private:
  ReceiverSettings& s_;
  long double saved_ = 0;
};

}  // namespace zelvoran
