// Receive-delay calibration: a delay typed and taken with Enter, or stepped a microsecond at a
// time, within the range a receive path can have; Cancel restores the value of the dialog's
// latest activation; and which sounder of the table a detection came from.
#pragma once

#include <string>

#include "stats/stat_table.h"
#include "texts/receiver_settings.h"

namespace zelvoran {

// The delay taken, either way, in seconds: a receive path delays by milliseconds, and a
// delay of half a second would move every chirp time onto another sounder's.
constexpr long double kMostRxDelay = 0.1L;
// How far a detection may lie from a row's chirp time and still be that sounder's, in
// seconds: the delay being calibrated moves it from where the table saw it.
constexpr long double kSounderTolerance = 0.1L;

// The detected time's fractional second as the dialog shows it: 0.750000.
std::string DetectedTimeText(long double fraction);
// The delay as the dialog shows it: 0.000003.
std::string DelayText(long double seconds);

struct DelayEntry {
  bool accepted;        // the text became the delay in force
  std::string text;     // what the delay box shows afterwards: the delay in force
  std::string refusal;  // why the text was not taken, with the range; empty when it was
};

class Calibration {
 public:
  explicit Calibration(ReceiverSettings& settings) : s_(settings) {}

  // The delay in force, kept for Cancel.
  void Remember() { saved_ = s_.RxDelay; }
  // Enter in the delay box: a number from -0.1 to 0.1 s becomes the delay in force.
  DelayEntry ApplyDelayText(const std::string& text);
  // One microsecond up or down, while the delay stays in its range; the text to show.
  std::string Step(int microseconds);
  void Cancel() { s_.RxDelay = saved_; }

  // What the dialog says of a detection at `detectTime` (seconds of day): the sounder of the
  // table it most likely came from, "from 300:12.357", or that it matches none.
  std::string SounderText(const StatTable& table, long double detectTime) const;

 private:
  ReceiverSettings& s_;
  long double saved_ = 0;
};

}  // namespace zelvoran
