// A sweep is timed by the clock as it stands when each block comes: the PPS clicks of the
// seconds around it. An ionogram says which clock it rests on by the timing of its start.
#include "sdr/ionogram_schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvoran::sdr {
namespace {

// A sweep is followed from this long before it reaches the band: its timing is the clock's then.
constexpr double kLeadS = 1;
// A table row's chirp time moves a little with each chirp heard: within this it is the same
// sounder (the table's own tolerance).
constexpr double kSameChirpS = 0.002;

bool SameSounder(const KnownSounder& a, const KnownSounder& b) {
  if (a.periodS != b.periodS || a.rateHzPerS != b.rateHzPerS) return false;
  const double apart = std::fmod(std::fabs(a.chirpS - b.chirpS), a.periodS);
  return std::min(apart, a.periodS - apart) <= kSameChirpS;
}

}  // namespace

struct IonogramSchedule::Follow {
  KnownSounder sounder;
  std::unique_ptr<IonogramBuilder> builder;
  int64_t sweep = std::numeric_limits<int64_t>::min();  // the one being built
  int64_t made = std::numeric_limits<int64_t>::min();   // the last one finished
  const SampleClock* clock = nullptr;
  Timing timing = Timing::Host;
};

IonogramSchedule::IonogramSchedule(double sampleRate, std::vector<KnownSounder> sounders,
                                   double maxDelayS, Sink sink)
    : sampleRate_(sampleRate), maxDelayS_(maxDelayS), sink_(std::move(sink)) {
  for (KnownSounder& s : sounders) {
    follows_.push_back(std::make_unique<Follow>());
    follows_.back()->sounder = std::move(s);
  }
}

IonogramSchedule::~IonogramSchedule() = default;

void IonogramSchedule::SetSounders(std::vector<KnownSounder> sounders) {
  std::vector<std::unique_ptr<Follow>> follows;
  for (KnownSounder& s : sounders) {
    auto same = std::find_if(follows_.begin(), follows_.end(),
                             [&s](const auto& f) { return f && SameSounder(f->sounder, s); });
    if (same != follows_.end()) {
      follows.push_back(std::move(*same));
    } else {
      follows.push_back(std::make_unique<Follow>());
    }
    follows.back()->sounder = std::move(s);
  }
  follows_ = std::move(follows);
}

void IonogramSchedule::Take(const IqBlock& block, const SampleClock& clock) {
  const double now = clock.SecondsOf(static_cast<double>(block.firstSample));
  const double lowerHz = block.centreHz - sampleRate_ / 2;
  const double upperHz = block.centreHz + sampleRate_ / 2;
  for (auto& follow : follows_) {
    const KnownSounder& s = follow->sounder;
    // The sweep nearest to passing the band's centre now.
    const auto sweep = static_cast<int64_t>(
        std::lround((now - s.chirpS - block.centreHz / s.rateHzPerS) / s.periodS));
    const double zero = static_cast<double>(sweep) * s.periodS + s.chirpS;
    if (follow->builder && follow->sweep != sweep) Emit(*follow);
    const double sinceZero = now - zero;
    if (!follow->builder && sweep != follow->made && sinceZero >= lowerHz / s.rateHzPerS - kLeadS &&
        sinceZero < upperHz / s.rateHzPerS + maxDelayS_) {
      IonogramSetup setup;
      setup.sampleRate = sampleRate_;
      setup.rateHzPerS = s.rateHzPerS;
      setup.maxDelayS = maxDelayS_;
      follow->builder = std::make_unique<IonogramBuilder>(
          setup, [&clock, zero](double sample) { return clock.SecondsOf(sample) - zero; });
      follow->sweep = sweep;
      follow->clock = &clock;
      follow->timing = clock.timing();
    }
    if (!follow->builder) continue;
    follow->builder->Take(block);
    const bool beyond = sinceZero > followToHz_ / s.rateHzPerS + maxDelayS_;
    if (follow->builder->Passed() && beyond) Emit(*follow);
  }
}

void IonogramSchedule::Finish() {
  for (auto& follow : follows_) {
    if (follow->builder) Emit(*follow);
  }
}

void IonogramSchedule::Emit(Follow& follow) {
  const Ionogram ionogram = follow.builder->Finish();
  follow.builder.reset();
  follow.made = follow.sweep;
  if (ionogram.empty()) return;
  const KnownSounder& s = follow.sounder;
  const IonogramHeader header{follow.clock->UtcOf(static_cast<double>(ionogram.firstSample)),
                              s.periodS,
                              s.chirpS,
                              s.rateHzPerS,
                              follow.timing,
                              s.name};
  sink_(ionogram, header);
}

}  // namespace zelvoran::sdr
