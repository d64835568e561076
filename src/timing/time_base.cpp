// Message handlers of the time base; their texts are made once per message, never per sample.
#include "timing/time_base.h"

#include "timing/number_text.h"
#include "timing/time_text.h"

namespace zelvoran {

int32_t TimeBase::RoundMs(long double seconds) {
  return static_cast<int32_t>(static_cast<uint64_t>(Round(seconds * 1000)));
}

void TimeBase::NmeaMessageByte(uint8_t b) {
  switch (s_.RxState) {
    case kRxNmea:
      texts_.SetLevelText(b == 255 ? "O/L" : FixedText(b / 4.0L, 4, 2));
      s_.RxState = kRxNmea + 1;
      break;
    case kRxNmea + 1:
    case kRxNmea + 2:
      ++s_.RxState;
      break;
    default:
      if (s_.NmeaTime != -1) texts_.SetTimeText("NO PPS");
      s_.NmeaTime = static_cast<int32_t>(s_.RxShift & kSecondOfDayMask) + int32_t{s_.NmeaOffset};
      s_.RxState = kRxRaw;
      break;
  }
}

void TimeBase::PpsMessageByte(uint8_t b) {
  switch (s_.RxState) {
    case kRxPps:
      s_.RxState = kRxPps + 1;
      break;
    case kRxPps + 1:
      s_.PpsSampleOffset = static_cast<uint16_t>(s_.RxShift & kSampleIndexMask);
      s_.RxState = kRxPps + 2;
      break;
    case kRxPps + 2:
      s_.PpsFraction = b / static_cast<long double>(kFractionSteps);
      s_.RxState = kRxPps + 3;
      break;
    default:
      texts_.SetPpsLevelText("PPS level=" + std::to_string(Round(b * 100 / 256.0L)) + "%");
      texts_.SetPpsTimingText("PPS timing=" + FixedText(s_.PpsFraction * 125, 6, 0) + "\u00B5S");
      if (s_.NmeaTime == -1) {
        texts_.SetTimeText("NO NMEA");
        texts_.SetLevelText("");
      } else {
        texts_.SetTimeText(TimeText(s_.NmeaTime).substr(0, 8));
      }
      s_.PpsTime = s_.NmeaTime;
      s_.NmeaTime = -1;
      s_.RxState = kRxRaw;
      s_.SampleCount = 0;
      break;
  }
}

}  // namespace zelvoran
