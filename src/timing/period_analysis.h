// Finds each chirp's sounder period by matching it against the chirps of the last two hours:
// the period with most earlier chirps a whole number of periods before it wins.
#pragma once

#include <cstdint>
#include <string>

#include "app/receiver_state.h"
#include "timing/detection_sinks.h"

namespace zelvoran {

constexpr uint16_t RingNext(uint16_t i) {
  return static_cast<uint16_t>((i + 1) % kDetectRingSize);
}
constexpr uint16_t RingPrev(uint16_t i) {
  return static_cast<uint16_t>((i + kDetectRingSize - 1) % kDetectRingSize);
}

// The ring of past chirp times: one block, allocated once, empty.
void AllocateDetectRing(ReceiverState& s);

class PeriodAnalysis {
 public:
  PeriodAnalysis(ReceiverState& state, SounderTable& table, DetectionLog& log)
      : s_(state), table_(table), log_(log) {}

  // Stores the chirp time (seconds of day) and returns "  PERIOD PHASE" for the log line,
  // or an empty text when no period matched.
  std::string Analyse(long double chirpTime);

 private:
  ReceiverState& s_;
  SounderTable& table_;
  DetectionLog& log_;
};

}  // namespace zelvoran
