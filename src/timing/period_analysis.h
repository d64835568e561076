// Finds each chirp's sounder period by matching it against the chirps of the last two hours:
// the period with most earlier chirps a whole number of periods before it wins.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "texts/receiver_settings.h"
#include "texts/state_parts.h"
#include "timing/detection_sinks.h"
#include "timing/time_base_state.h"

namespace zelvoran {

constexpr int kDetectRingSize = 4000;
// An earlier chirp nearer than this (seconds) is never matched: a sounder first comes into the
// table with two of its chirps at least this far apart.
constexpr long double kLeastChirpDistance = 60;

constexpr uint16_t RingNext(uint16_t i) {
  return static_cast<uint16_t>((i + 1) % kDetectRingSize);
}
constexpr uint16_t RingPrev(uint16_t i) {
  return static_cast<uint16_t>((i + kDetectRingSize - 1) % kDetectRingSize);
}

// The ring of past chirp times (seconds of day), written by the period analysis alone.
struct ChirpRing {
  std::array<long double, kDetectRingSize> DetectRing{};
  uint16_t RingHead = 0;  // slot of the next chirp time
  uint16_t RingTail = 0;  // oldest slot still taken into account
};

// The ring emptied, as at start-up.
void ClearDetectRing(ChirpRing& ring);

class PeriodAnalysis {
 public:
  PeriodAnalysis(ChirpRing& ring, const ReceiverSettings& settings, const TimeBaseState& time,
                 SounderTable& table, DetectionLog& log,
                 const SounderNames& names = kUnnamedSounders)
      : ring_(ring), settings_(settings), time_(time), table_(table), log_(log), names_(names) {}
  template <class State>
  requires Composes<State, ChirpRing, ReceiverSettings, TimeBaseState> PeriodAnalysis(
      State& state, SounderTable& table, DetectionLog& log,
      const SounderNames& names = kUnnamedSounders)
      : PeriodAnalysis(state, state, state, table, log, names) {}

  // Stores the chirp time (seconds of day) and returns "  PERIOD PHASE" for the log line,
  // followed by the sounder's name when it is known, or an empty text when no period matched.
  std::string Analyse(long double chirpTime);

 private:
  ChirpRing& ring_;
  const ReceiverSettings& settings_;
  const TimeBaseState& time_;
  SounderTable& table_;
  DetectionLog& log_;
  const SounderNames& names_;
};

}  // namespace zelvoran
