// Retunes a source to follow sweeps. It first measures how long the device takes to settle:
// one retune away from where it opened, timed from the call to the first block at the new
// frequency (the longer of the call's own time and the samples that came before the change).
// Then, after each block, it asks the follower where the next should be taken.
#pragma once

#include <cstdint>
#include <optional>

#include "sdr/iq_source.h"
#include "sdr/sample_clock.h"
#include "sdr/sweep_follower.h"

namespace zelvoran::sdr {

class SweepTuner {
 public:
  SweepTuner(IqSource& source, SweepFollower& follower);

  // Every block, after `clock` has taken it.
  void Take(const IqBlock& block, const SampleClock& clock);

  // The settling measured, before its margin; nullopt until it is known.
  std::optional<double> MeasuredSettle() const { return settleS_; }
  // How far ahead of a sweep the band moves, margin included.
  double LeadS() const { return follower_.Lead(); }

 private:
  void StartMeasure(const IqBlock& block);
  void Measure(const IqBlock& block);

  IqSource& source_;
  SweepFollower& follower_;
  bool measuring_ = false;
  double fromHz_ = 0;
  uint64_t askedAt_ = 0;  // the sample the measured retune was asked for
  double callS_ = 0;
  std::optional<double> settleS_;
};

}  // namespace zelvoran::sdr
