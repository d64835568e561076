// Detection records: a detection message becomes the time the sweep passed the dial
// frequency, then either the calibration dialog's reading or a log line with its period.
#pragma once

#include <cstdint>

#include "link/link_state.h"
#include "texts/receiver_settings.h"
#include "texts/state_parts.h"
#include "timing/detection_sinks.h"
#include "timing/period_analysis.h"
#include "timing/time_base_state.h"

namespace zelvoran {

class DetectionRecords {
 public:
  DetectionRecords(const DecoderState& decoder, const TimeBaseState& time,
                   const ReceiverSettings& settings, PeriodAnalysis& periods, DetectionLog& log,
                   CalibrationDisplay& calibration)
      : decoder_(decoder),
        time_(time),
        settings_(settings),
        periods_(periods),
        log_(log),
        calibration_(calibration) {}
  template <class State>
  requires Composes<State, DecoderState, TimeBaseState, ReceiverSettings> DetectionRecords(
      State& state, PeriodAnalysis& periods, DetectionLog& log, CalibrationDisplay& calibration)
      : DetectionRecords(state, state, state, periods, log, calibration) {}

  // Body bytes of a detection message (RxState 20..23).
  void DetectMessageByte(uint8_t b);
  // Logs one detection: drops repeats and detections without a time base.
  void LogDetection(long double detectTime, uint8_t level);

 private:
  const DecoderState& decoder_;
  const TimeBaseState& time_;
  const ReceiverSettings& settings_;
  PeriodAnalysis& periods_;
  DetectionLog& log_;
  CalibrationDisplay& calibration_;
  long double detectTime_ = 0;
  uint8_t detectLevel_ = 0;
  int16_t detectSampleOffset_ = 0;
  // While calibrating: what the detection's time lacks of the log's scale, which counts the
  // samples from the PPS edge's rather than the counter's own.
  long double logScaleShift_ = 0;
  long double lastDetectTime_ = 0;
};

}  // namespace zelvoran
