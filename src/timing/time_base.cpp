// Message handlers of the time base; their texts are made once per message, never per sample.
#include "timing/time_base.h"

#include "texts/number_text.h"
#include "texts/status_texts.h"
#include "texts/time_text.h"

namespace zelvoran {

int32_t TimeBase::RoundMs(long double seconds) {
  return static_cast<int32_t>(static_cast<uint64_t>(Round(seconds * 1000)));
}

void TimeBase::NmeaMessageByte(uint8_t b) {
  switch (decoder_.RxState) {
    case kRxNmea:
      if (texts_.ShowsStatusTexts()) texts_.SetLevelText(LevelText(b));
      break;
    case kRxNmea + 1:
    case kRxNmea + 2:
      break;
    default:
      if (t_.NmeaTime != -1 && texts_.ShowsStatusTexts()) texts_.SetTimeText("NO PPS");
      t_.NmeaTime =
          static_cast<int32_t>(decoder_.RxShift & kSecondOfDayMask) + int32_t{settings_.NmeaOffset};
      break;
  }
}

void TimeBase::PpsMessageByte(uint8_t b) {
  switch (decoder_.RxState) {
    case kRxPps:
      break;
    case kRxPps + 1:
      t_.PpsSampleOffset = static_cast<uint16_t>(decoder_.RxShift & kSampleIndexMask);
      break;
    case kRxPps + 2:
      t_.PpsFraction = b / static_cast<long double>(kFractionSteps);
      ppsPosition_ = b;
      break;
    default:
      if (texts_.ShowsStatusTexts()) ShowPpsSecond(b);
      t_.PpsTime = t_.NmeaTime;
      t_.NmeaTime = -1;
      t_.SampleCount = 0;
      break;
  }
}

void TimeBase::ShowPpsSecond(uint8_t pulseLevel) {
  texts_.SetPpsLevelText(PpsLevelText(pulseLevel));
  texts_.SetPpsTimingText(PpsTimingText(ppsPosition_));
  if (t_.NmeaTime == -1) {
    texts_.SetTimeText("NO NMEA");
    texts_.SetLevelText("");
  } else {
    texts_.SetTimeText(TimeText(t_.NmeaTime).substr(0, 8));
  }
}

}  // namespace zelvoran
