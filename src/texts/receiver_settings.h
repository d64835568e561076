// What the listener sets: read from the settings file at start-up, edited by the setup dialog,
// the frequency box and the calibration, written back at shutdown. Every layer reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zelvoran {

constexpr int kPeriodSlots = 10;

struct ReceiverSettings {
  int16_t NmeaOffset = 0;     // seconds added to every NMEA second
  long double RxDelay = 0;    // seconds
  int32_t UsbFrequency = 0;   // dial frequency in 100 Hz units (= ms of sweep delay)
  int16_t CodecGain = 0;      // steps of 1.5 dB, as the board was last told
  long double Threshold = 0;  // dB, as the board was last told
  bool PpsInverted = false;
  bool BootOnStart = false;
  std::string StationName;
  std::string CompFileName;
  std::string StationPosition;  // a Maidenhead locator or "lat,lon" as typed; empty if unknown
  std::array<int32_t, kPeriodSlots> Periods{};  // seconds, 0 = empty slot
  std::string ProgramDir;                       // the data files' folder, with its "/"
  std::string ComPortName = "COM1";             // up to 5 characters
};

}  // namespace zelvoran
