// Where to tune to follow the known sounders' sweeps from one frequency to another. The band is
// laid on the ionograms' grid of frequency bins: each tuning holds whole bins, echoes up to the
// longest delay included, and a retune comes as the last bin of a tuning is done, to the first
// bin that begins after the device has settled. So a retune costs the one bin it cuts (more only
// when the device settles slower than a bin lasts). Between sweeps the band waits at the start.
// Times are UTC seconds from the clock's day origin; one sweep is followed at a time, the one
// that reaches the start first.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sdr/ionogram_builder.h"
#include "sdr/known_sounder.h"

namespace zelvoran::sdr {

struct SweepFollowSetup {
  IonogramSetup ionogram;  // the grid, the band's share trusted and the longest delay
  double fromHz = 0;
  double toHz = 0;
  std::vector<KnownSounder> sounders;
};

class SweepFollower {
 public:
  explicit SweepFollower(SweepFollowSetup setup);

  // How long a retune takes from the call to settled samples, with its margin.
  void SetLead(double seconds) { leadS_ = seconds; }
  double Lead() const { return leadS_; }

  // The centre to tune to now, `nowS` being the time of the next sample, when it is not the
  // centre asked for last; nullopt to stay. The retune is taken to start with that sample;
  // `blockS` is how long a block lasts, the soonest the next question comes.
  std::optional<double> Retune(double nowS, double blockS);

  // The centre a sounder's sweeps are awaited at: the one whose first bin holds `fromHz`.
  double StartCentre(const KnownSounder& sounder) const;
  double Tuned() const { return tuned_; }

 private:
  struct Sweep {
    size_t sounder = 0;
    int64_t index = 0;
    double zeroS = 0;  // when it passes 0 Hz
  };

  int64_t BinOf(double hz) const;
  double CentreForFirstBin(int64_t bin, double rate) const;
  int64_t LastBinOf(double centreHz) const;
  double BinStartS(const Sweep& sweep, int64_t bin) const;
  double EndS(const Sweep& sweep) const;
  Sweep NextSweep(double nowS) const;
  int64_t LastBinToHear(const Sweep& sweep, double blockS) const;

  SweepFollowSetup setup_;
  double half_;  // of the band trusted
  int64_t fromBin_;
  int64_t toBin_;
  double leadS_ = 0;
  double tuned_ = 0;
  std::optional<Sweep> following_;
};

}  // namespace zelvoran::sdr
