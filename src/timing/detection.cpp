// The board times a detection on its codec sample counter (8000 a second, 13 bits) relative
// to the PPS edge's sample, with a sub-sample correction in 1/256 of a sample.
#include "timing/detection.h"

#include "link/protocol.h"
#include "texts/number_text.h"
#include "texts/time_text.h"

namespace zelvoran {
namespace {

constexpr long double kSamplesPerSecond = kCodecRate;
constexpr long double kDetectDelay = kDetectDelaySamples / kSamplesPerSecond;
constexpr long double kCalibrationPpsTerm = 0.002L;
constexpr long double kPpsSamples = kPpsDelaySamples;
constexpr long double kCorrectionsPerSecond = kSamplesPerSecond * kFractionSteps;
constexpr long double kDay = 86400;

}  // namespace

void DetectionRecords::DetectMessageByte(uint8_t b) {
  switch (decoder_.RxState) {
    case kRxDetect:
      detectTime_ = time_.PpsTime - kDetectDelay - settings_.RxDelay;
      break;
    case kRxDetect + 1: {
      const auto counted = static_cast<int16_t>(decoder_.RxShift & kSampleIndexMask);
      auto fromPps = static_cast<int16_t>(counted - time_.PpsSampleOffset);
      if (fromPps < 0) fromPps = static_cast<int16_t>(fromPps + kCodecRate);
      detectSampleOffset_ = calibration_.CalibrationShowing() ? counted : fromPps;
      logScaleShift_ = (fromPps - detectSampleOffset_) / kSamplesPerSecond;
      detectTime_ += detectSampleOffset_ / kSamplesPerSecond;
      break;
    }
    case kRxDetect + 2:
      detectLevel_ = b;
      break;
    default: {
      const int correction = b > 127 ? b - 256 : b;
      detectTime_ += correction / kCorrectionsPerSecond;
      if (calibration_.CalibrationShowing()) {
        detectTime_ -= kCalibrationPpsTerm;
      } else {
        detectTime_ -= (time_.PpsFraction - kPpsSamples) / kSamplesPerSecond;
      }
      if (detectTime_ >= kDay) {
        detectTime_ -= kDay;
      } else if (detectTime_ < 0) {
        detectTime_ += kDay;
      }
      if (calibration_.CalibrationShowing()) {
        calibration_.ShowDetectedTime(Frac(detectTime_));
        long double onLogScale = detectTime_ + logScaleShift_ + kCalibrationPpsTerm -
                                 (time_.PpsFraction - kPpsSamples) / kSamplesPerSecond;
        if (onLogScale >= kDay) onLogScale -= kDay;
        if (onLogScale < 0) onLogScale += kDay;
        calibration_.ShowDetectionTime(onLogScale);
      } else {
        LogDetection(detectTime_, detectLevel_);
      }
      break;
    }
  }
}

void DetectionRecords::LogDetection(long double detectTime, uint8_t level) {
  if (detectTime == lastDetectTime_) return;
  if (time_.PpsTime == -1) return;
  lastDetectTime_ = detectTime;
  long double chirpTime = detectTime - settings_.UsbFrequency / 1000.0L;
  if (chirpTime < 0) chirpTime += kDay;
  std::string line = TimeText(detectTime).substr(0, 8) + "  " +
                     ZeroPad(FixedText(chirpTime, 12, 6), 10) + "  " +
                     ZeroPad(FixedText(level / 4.0L, 8, 2), 5);
  if (line.size() > 30) line.resize(30);
  line += periods_.Analyse(chirpTime);
  log_.AddLogLine(line);
}

}  // namespace zelvoran
