// The setup dialog's values: filled from the receiver state, applied on OK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/receiver_state.h"

namespace zelvoran {

struct SetupValues {
  int port = -1;  // 0..3 for COM1..COM4, -1 for none
  bool boot = false;
  int16_t gain = 0;  // steps of 1.5 dB
  std::string threshold;
  std::string name;
  std::string compFile;
  std::string nmeaOffset;
  std::string position;  // the station's: a locator, "lat,lon" or empty
  bool ppsInverted = false;
  bool deviceChanged = false;  // the selected COM name stands for another device now
};

// "Input Gain 4.5dB".
std::string GainLabelText(int16_t gain);
// The spin steps, which only move the gain toward 0..15.
void GainDown(int16_t& gain);
void GainUp(int16_t& gain);

SetupValues FillSetup(const ReceiverState& s);

// A typed value OK would not take, and why, with the range it must lie in.
struct SetupRefusal {
  enum Box { kThreshold, kNmeaOffset, kPosition } box;
  std::string text;
};
// The first refused value, threshold first; nothing when every value would be taken. A text
// left as it was filled stands for the value in force and is never refused (a threshold
// shown with a regional comma, a value from the settings file beyond the range).
std::optional<SetupRefusal> RefuseSetup(const SetupValues& filled, const SetupValues& v);

// Stores the values in the settings (gain included, which is then to be sent); a threshold or
// NMEA offset out of its range leaves the old value. True when the port or its device changed.
bool StoreSetup(ReceiverState& s, const SetupValues& v);

}  // namespace zelvoran
