// Which sweep of each known sounder is crossing the band, and its ionogram built while it does:
// a builder is started as a sweep nears the band and finished once it and its longest echoes
// have left it. The sweep's 0 Hz moment is its sounder's chirp time in the period, on the
// sample clock's UTC.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdr/ionogram.h"
#include "sdr/ionogram_builder.h"
#include "sdr/ionogram_file.h"
#include "sdr/known_sounder.h"
#include "sdr/sample_clock.h"

namespace zelvoran::sdr {

class IonogramSchedule {
 public:
  using Sink = std::function<void(const Ionogram&, const IonogramHeader&)>;

  IonogramSchedule(double sampleRate, std::vector<KnownSounder> sounders, double maxDelayS,
                   Sink sink);
  ~IonogramSchedule();
  IonogramSchedule(const IonogramSchedule&) = delete;
  IonogramSchedule& operator=(const IonogramSchedule&) = delete;

  // The sounders followed from now on (the receiver's table grows and changes): one followed
  // before keeps the sweep it is building and takes its new name; one left out gives its sweep
  // up unwritten.
  void SetSounders(std::vector<KnownSounder> sounders);
  // Every block, after `clock` has taken it. `clock` must outlive the schedule.
  void Take(const IqBlock& block, const SampleClock& clock);
  // The input ended: the sweeps under way give what they crossed.
  void Finish();
  // The band follows the sweeps up to `hz`: a sweep leaving the band it is in is not done
  // until it has passed that too.
  void FollowTo(double hz) { followToHz_ = hz; }

 private:
  struct Follow;

  void Emit(Follow& follow);

  double sampleRate_;
  double maxDelayS_;
  double followToHz_ = 0;
  Sink sink_;
  std::vector<std::unique_ptr<Follow>> follows_;  // one per sounder
};

}  // namespace zelvoran::sdr
