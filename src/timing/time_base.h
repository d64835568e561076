// The time base: pairs each NMEA second with the PPS edge after it, shows time, level and
// PPS status, and gives every raw sample its millisecond of day on the chirp-time scale.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "link/link_state.h"
#include "link/protocol.h"
#include "texts/receiver_settings.h"
#include "texts/state_parts.h"
#include "texts/status_texts.h"
#include "timing/time_base_state.h"

namespace zelvoran {

constexpr int32_t kMsPerDay = 86'400'000;
constexpr int32_t kNoTime = -1;

class TimeBase {
 public:
  TimeBase(TimeBaseState& time, const DecoderState& decoder, const ReceiverSettings& settings,
           StatusTexts& texts)
      : t_(time), decoder_(decoder), settings_(settings), texts_(texts) {}
  template <class State>
  requires Composes<State, TimeBaseState, DecoderState, ReceiverSettings> TimeBase(
      State& state, StatusTexts& texts)
      : TimeBase(state, state, state, texts) {}

  // Body bytes of a level/NMEA message (RxState 10..13) and of a PPS message (30..33).
  void NmeaMessageByte(uint8_t b);
  void PpsMessageByte(uint8_t b);

  // Times raw samples and hands them on in runs: `feed(samples, n, firstTimeMs)`, the run's
  // samples being one millisecond apart from firstTimeMs on. Without a time base nothing is
  // fed and nothing counted.
  //
  // Each sample's time is Round((PpsTime - RxDelay) x 1000) - UsbFrequency + SampleCount - 31
  // in 32 bits, brought into the day by one subtraction or addition of a day; a run ends
  // where that rule makes the time jump back.
  template <class Feed>
  void RawSamples(const uint8_t* samples, size_t count, Feed&& feed) {
    Retime();
    if (!timed_) return;
    const uint32_t base = static_cast<uint32_t>(ppsMs_) -
                          static_cast<uint32_t>(settings_.UsbFrequency) -
                          static_cast<uint32_t>(kRawDelayMs);
    while (count > 0) {
      const auto raw = static_cast<int32_t>(base + static_cast<uint32_t>(t_.SampleCount));
      int32_t timeMs = raw;
      int64_t untilJump = INT64_MAX;  // samples before the rule jumps back
      if (raw >= kMsPerDay) {
        timeMs -= kMsPerDay;
      } else if (raw < 0) {
        timeMs += kMsPerDay;
        untilJump = -int64_t{raw};
      } else {
        untilJump = kMsPerDay - int64_t{raw};
      }
      untilJump = std::min<int64_t>(untilJump, int64_t{INT32_MAX} - raw + 1);  // 32-bit wrap
      const auto run =
          static_cast<size_t>(std::min<int64_t>(untilJump, static_cast<int64_t>(count)));
      feed(samples, run, timeMs);
      t_.SampleCount = static_cast<int32_t>(static_cast<uint32_t>(t_.SampleCount) + run);
      samples += run;
      count -= run;
    }
  }

 private:
  // Round((PpsTime - RxDelay) x 1000) in 32 bits, worked out again only when an input
  // changed: it is the one rounding on the per-sample path. The inputs are compared by the
  // bytes that hold them, which costs a fraction of two comparisons of extended reals at every
  // run of samples: the same bytes are the same value, and an equal value in other bytes
  // (+0 and -0) is merely worked out again.
  void Retime() {
    if (primed_ && SameBytes(t_.PpsTime, lastPps_) && SameBytes(settings_.RxDelay, lastDelay_)) {
      return;
    }
    primed_ = true;
    lastPps_ = t_.PpsTime;
    lastDelay_ = settings_.RxDelay;
    timed_ = t_.PpsTime >= 0;
    ppsMs_ = timed_ ? RoundMs(t_.PpsTime - settings_.RxDelay) : 0;
  }
  static int32_t RoundMs(long double seconds);
  // The x87 extended real holds its value in the first ten of its sixteen bytes.
  static bool SameBytes(const long double& a, const long double& b) {
#if defined(__x86_64__) || defined(__i386__)
    constexpr size_t kValueBytes = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof a;
#else
    constexpr size_t kValueBytes = sizeof a;
#endif
    return std::memcmp(&a, &b, kValueBytes) == 0;
  }
  // The PPS message's texts: pulse level and timing, and the second it names.
  void ShowPpsSecond(uint8_t pulseLevel);

  TimeBaseState& t_;
  const DecoderState& decoder_;
  const ReceiverSettings& settings_;
  StatusTexts& texts_;
  long double lastPps_ = 0;
  long double lastDelay_ = 0;
  bool primed_ = false;
  bool timed_ = false;
  int32_t ppsMs_ = 0;
  uint8_t ppsPosition_ = 0;  // the PPS message's third byte, for its timing text
};

}  // namespace zelvoran
