// The margin doubles the settling measured: a device's samples still in its buffers when the
// call returns are not seen in its own time for the call.
#include "sdr/sweep_tuner.h"

#include <chrono>

namespace zelvoran::sdr {
namespace {

constexpr double kMostSettleS = 2;  // a device that shows no change by then changed at once
constexpr double kLeadFactor = 2;
constexpr double kLeadMarginS = 0.05;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

SweepTuner::SweepTuner(IqSource& source, SweepFollower& follower)
    : source_(source), follower_(follower) {}

void SweepTuner::StartMeasure(const IqBlock& block) {
  measuring_ = true;
  fromHz_ = block.centreHz;
  askedAt_ = block.firstSample + block.samples.size();
  const auto start = std::chrono::steady_clock::now();
  source_.Retune(block.centreHz + block.sampleRate / 2);
  callS_ = SecondsSince(start);
}

void SweepTuner::Measure(const IqBlock& block) {
  const double waitedS = static_cast<double>(block.firstSample - askedAt_) / block.sampleRate;
  if (block.centreHz == fromHz_ && waitedS < kMostSettleS) return;
  settleS_ = std::max(callS_, block.centreHz == fromHz_ ? 0.0 : waitedS);
  follower_.SetLead(kLeadFactor * *settleS_ + kLeadMarginS);
  measuring_ = false;
}

void SweepTuner::Take(const IqBlock& block, const SampleClock& clock) {
  if (block.samples.empty()) return;
  if (!settleS_ && !measuring_) {
    StartMeasure(block);
    return;
  }
  if (measuring_) Measure(block);
  if (!settleS_) return;
  const double nowS =
      clock.SecondsOf(static_cast<double>(block.firstSample + block.samples.size()));
  const double blockS = static_cast<double>(block.samples.size()) / block.sampleRate;
  if (const auto hz = follower_.Retune(nowS, blockS)) source_.Retune(*hz);
}

}  // namespace zelvoran::sdr
