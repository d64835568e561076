// The time base: pairs each NMEA second with the PPS edge after it, shows time, level and
// PPS status, and gives every raw sample its millisecond of day on the chirp-time scale.
#pragma once

#include <cstdint>

#include "app/receiver_state.h"
#include "timing/status_texts.h"

namespace zelvoran {

constexpr int32_t kMsPerDay = 86'400'000;
constexpr int32_t kNoTime = -1;

class TimeBase {
 public:
  TimeBase(ReceiverState& state, StatusTexts& texts) : s_(state), texts_(texts) {}

  // Body bytes of a level/NMEA message (RxState 10..13) and of a PPS message (30..33).
  void NmeaMessageByte(uint8_t b);
  void PpsMessageByte(uint8_t b);

  // Times one raw sample: its millisecond of day, or kNoTime without a time base (then the
  // sample is not counted either).
  int32_t RawSample(uint8_t sample) {
    (void)sample;
    if (s_.PpsTime < 0) return kNoTime;
    int32_t timeMs = static_cast<int32_t>(static_cast<uint32_t>(PpsMs()) -
                                          static_cast<uint32_t>(s_.UsbFrequency) +
                                          static_cast<uint32_t>(s_.SampleCount) - 31u);
    if (timeMs >= kMsPerDay) timeMs -= kMsPerDay;
    if (timeMs < 0) timeMs += kMsPerDay;
    ++s_.SampleCount;
    return timeMs;
  }

 private:
  // Round((PpsTime - RxDelay) x 1000) in 32 bits, worked out again only when an input
  // changed: it is the one rounding on the per-sample path.
  int32_t PpsMs() {
    if (s_.PpsTime != cachedPpsTime_ || s_.RxDelay != cachedRxDelay_) {
      cachedPpsTime_ = s_.PpsTime;
      cachedRxDelay_ = s_.RxDelay;
      cachedPpsMs_ = RoundMs(s_.PpsTime - s_.RxDelay);
    }
    return cachedPpsMs_;
  }
  static int32_t RoundMs(long double seconds);

  ReceiverState& s_;
  StatusTexts& texts_;
  long double cachedPpsTime_ = -1;
  long double cachedRxDelay_ = 0;
  int32_t cachedPpsMs_ = 0;
};

}  // namespace zelvoran
