// Where the detection records and the period analysis hand their results: the log, the
// sounder table and the calibration dialog, as the timing code sees them.
#pragma once

#include <cstdint>
#include <string>

namespace zelvoran {

class DetectionLog {
 public:
  virtual void AddLogLine(const std::string& line) = 0;
  virtual void SetLogCaption(const std::string& caption) = 0;

 protected:
  ~DetectionLog() = default;
};

class SounderTable {
 public:
  // A chirp attributed to `period`: first and last heard (HH:MM), its time within the period.
  virtual void AddStat(const std::string& first, const std::string& last, uint16_t period,
                       long double phase) = 0;

 protected:
  ~SounderTable() = default;
};

class SounderNames {
 public:
  // "  NAME" for the log line of a chirp heard at `period` with its chirp time `phase`, or
  // nothing when no known sounder is it.
  virtual std::string NameText(uint16_t period, long double phase) const = 0;

 protected:
  ~SounderNames() = default;
};

// Names no sounder: the log lines stay as they are without a catalogue.
class UnnamedSounders final : public SounderNames {
 public:
  std::string NameText(uint16_t, long double) const override { return {}; }
};
inline const UnnamedSounders kUnnamedSounders;

class CalibrationDisplay {
 public:
  virtual bool CalibrationShowing() const = 0;
  // The fractional second of a detection, 0 <= value < 1.
  virtual void ShowDetectedTime(long double fraction) = 0;
  // The same detection's whole time of day, to tell which sounder it came from.
  virtual void ShowDetectionTime(long double detectTime) { static_cast<void>(detectTime); }

 protected:
  ~CalibrationDisplay() = default;
};

}  // namespace zelvoran
