// Makes a synthetic band's IQ, block by block, as an SDR would hand it on: each sample taken on
// a clock `ppm` fast, the tuner exact, a retune starting a new block. Every sweep is built from
// its modes' group delays at the frequency it is passing, so its time through the band is the
// truth's to the nanosecond.
#pragma once

#include <cstdint>
#include <vector>

#include "sdr/band_scenario.h"
#include "sdr/iq_source.h"
#include "sdr/random_stream.h"

namespace zelvoran::sdr {

// A synthetic band as an IQ source: what zelvoran-sdr-synth writes, and what the benchmark
// reads without a file between.
class BandSynth final : public IqSource {
 public:
  explicit BandSynth(const BandScenario& scenario);

  double SampleRate() const override { return scenario_.sampleRate; }
  double CentreHz() const override;
  bool Read(IqBlock& block, size_t maxSamples) override;
  // Tuned like a device: the band at `hz` from the next block on, the scenario's own retunes
  // after this one given up.
  bool Retune(double hz) override;

  uint64_t TotalSamples() const { return total_; }
  // True UTC of sample `n`.
  UtcStamp TrueTimeOf(double n) const;

 private:
  struct ModeState {
    size_t sounder;
    size_t mode;
    int64_t sweep;  // which of the sounder's sweeps
    double phase = 0;
    double gain = 1;  // the sweep's own strength
  };
  struct Impulse {
    double at = 0;  // sample
    double amplitude = 0;
    double decaySamples = 1;
  };

  void AddNoise(Iq* out, size_t count);
  void AddCarriers(Iq* out, uint64_t first, size_t count, double centre);
  void AddSweeps(Iq* out, uint64_t first, size_t count, double centre);
  void AddMode(ModeState& state, Iq* out, uint64_t first, size_t count, double centre);
  void AddClicks(Iq* out, uint64_t first, size_t count);
  void AddImpulses(Iq* out, uint64_t first, size_t count);
  void UpdateActive(double fromS, double toS);
  double ReceivedHz(const Sounder& s, const PropagationMode& m, double sweepZero, double t) const;
  double SecondsOf(double n) const { return n / trueRate_; }  // true seconds from the start

  BandScenario scenario_;
  double trueRate_;
  uint64_t total_;
  uint64_t next_ = 0;
  double noiseRms_;
  RandomStream noise_;
  RandomStream events_;
  std::vector<ModeState> active_;
  std::vector<double> carrierPhase_;
  std::vector<double> carrierOffsetHz_;  // a transmitter is a few hertz off its frequency
  Impulse nextImpulse_;
  std::vector<Impulse> ringing_;
  double startOfDay_;  // seconds from the start day's midnight to the first sample
};

}  // namespace zelvoran::sdr
