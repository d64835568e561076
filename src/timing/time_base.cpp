// Message handlers of the time base; their texts are made once per message, never per sample.
#include "timing/time_base.h"

#include "timing/number_text.h"
#include "timing/status_texts.h"
#include "timing/time_text.h"

namespace zelvoran {

int32_t TimeBase::RoundMs(long double seconds) {
  return static_cast<int32_t>(static_cast<uint64_t>(Round(seconds * 1000)));
}

void TimeBase::NmeaMessageByte(uint8_t b) {
  switch (s_.RxState) {
    case kRxNmea:
      texts_.SetLevelText(LevelText(b));
      s_.RxState = kRxNmea + 1;
      break;
    case kRxNmea + 1:
    case kRxNmea + 2:
      ++s_.RxState;
      break;
    default:
      if (s_.NmeaTime != -1) texts_.SetTimeText("NO PPS");
      s_.NmeaTime = static_cast<int32_t>(s_.RxShift & 0x1FFFFu) + int32_t{s_.NmeaOffset};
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
      s_.PpsSampleOffset = static_cast<uint16_t>(s_.RxShift & 0x1FFFu);
      s_.RxState = kRxPps + 2;
      break;
    case kRxPps + 2:
      s_.PpsFraction = b / 256.0L;
      ppsPosition_ = b;
      s_.RxState = kRxPps + 3;
      break;
    default:
      texts_.SetPpsLevelText(PpsLevelText(b));
      texts_.SetPpsTimingText(PpsTimingText(ppsPosition_));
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
