// The main window's status boxes as the time base sees them.
#pragma once

#include <string>

namespace zelvoran {

class StatusTexts {
 public:
  virtual void SetTimeText(const std::string& text) = 0;       // under "UTC"
  virtual void SetLevelText(const std::string& text) = 0;      // under "Level dB"
  virtual void SetPpsLevelText(const std::string& text) = 0;   // "PPS level=..%"
  virtual void SetPpsTimingText(const std::string& text) = 0;  // "PPS timing=..µS"

 protected:
  ~StatusTexts() = default;
};

}  // namespace zelvoran
