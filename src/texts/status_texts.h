// The main window's status boxes as the time base sees them, and the texts of the level and
// PPS bytes: each depends on one byte only, so all 256 are made once instead of a
// long-double conversion per message.
#pragma once

#include <cstdint>
#include <string>

namespace zelvoran {

class StatusTexts {
 public:
  virtual void SetTimeText(const std::string& text) = 0;       // under "UTC"
  virtual void SetLevelText(const std::string& text) = 0;      // under "Level dB"
  virtual void SetPpsLevelText(const std::string& text) = 0;   // "PPS level=..%"
  virtual void SetPpsTimingText(const std::string& text) = 0;  // "PPS timing=..µS"
  // Whether anything reads the texts: a view that shows none (a replay that writes only the
  // log lines) spares the time base making them every second.
  virtual bool ShowsStatusTexts() const { return true; }

 protected:
  ~StatusTexts() = default;
};

// The input level in quarter decibels: "O/L" for 255, else B / 4 with two decimals in the
// regional decimal separator (the table is made again when the separator changes).
const std::string& LevelText(uint8_t quarterDb);
// "PPS level=N%" with N = Round(B x 100 / 256).
const std::string& PpsLevelText(uint8_t level);
// "PPS timing=NµS" for the edge at B / 256 of a 125 µs codec sample, in whole microseconds.
const std::string& PpsTimingText(uint8_t position);

}  // namespace zelvoran
