// Everything the receiver shows, as the hub reaches it: the GUI implements it with widgets,
// the headless replay with text lines.
#pragma once

#include <string>

#include "display/waterfall.h"
#include "stats/stat_table.h"
#include "texts/status_texts.h"
#include "timing/detection_sinks.h"

namespace zelvoran {

class ReceiverView : public StatusTexts,
                     public StatTableObserver,
                     public CalibrationDisplay,
                     public WaterfallObserver {
 public:
  // A line the log has just taken; the memo shows the log's latest lines.
  virtual void LogLineAdded(const std::string& line) = 0;
  virtual void SetLogCaption(const std::string& caption) = 0;
  // The log file could not be written; said once until a write succeeds again.
  virtual void LogFileFailed(const std::string& error) = 0;

 protected:
  ~ReceiverView() = default;
};

}  // namespace zelvoran
