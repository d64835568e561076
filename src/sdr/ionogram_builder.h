// Builds the ionogram of one sweep while it crosses the tuned band. Each block is dechirped
// against the sweep as it would arrive with no delay, so an echo of group delay tau becomes a
// steady beat of -rate * tau; the beat is low-passed and decimated, and each stretch of the sweep
// `spanHz` wide gives one spectrum: power against delay at that frequency.
//
// The sweep's timing comes from outside as "sample index -> seconds after the sweep's 0 Hz
// moment", so the builder works on whatever clock the caller trusts (the PPS, the device's time,
// the computer's).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdr/beat_decimator.h"
#include "sdr/ionogram.h"
#include "sdr/iq_block.h"

namespace zelvoran::sdr {

struct IonogramSetup {
  double sampleRate = 0;  // nominal
  double rateHzPerS = 100e3;
  double maxDelayS = 20e-3;
  double spanHz = 50e3;       // of the sweep in one frequency bin; sets the delay resolution
  double delayStepS = 10e-6;  // between delay bins, at most 1 / spanHz seconds of beat
  double bandUse = 0.96;      // the share of the tuned band trusted, about its centre
};

// Why a band of `setup.sampleRate` cannot give ionograms of these sweeps (too narrow for one bin,
// or for the beat of the longest delay), empty when it can. A builder wants a setup without one.
std::string IonogramSetupProblem(const IonogramSetup& setup);

using SweepSeconds = std::function<double(double sample)>;

class IonogramBuilder {
 public:
  IonogramBuilder(const IonogramSetup& setup, SweepSeconds secondsAfterZero);
  ~IonogramBuilder();
  IonogramBuilder(const IonogramBuilder&) = delete;
  IonogramBuilder& operator=(const IonogramBuilder&) = delete;

  // Every block, in order. Blocks far from the sweep cost almost nothing; a retune or a gap in
  // the samples drops the frequency bin it cuts.
  void Take(const IqBlock& block);

  // Whether the sweep and its longest echoes have left the band of the last block taken.
  bool Passed() const { return passed_; }

  // The ionogram of the bins finished so far, each over its own median noise; empty when the
  // sweep crossed none whole.
  Ionogram Finish();

 private:
  struct Fft;
  struct Column {
    std::vector<float> power;
    uint64_t firstSample = 0;
  };

  bool Relevant(const IqBlock& block, double firstS, double lastS) const;
  void Restart(uint64_t at);
  void TakeBeat(Iq beat, double seconds, uint64_t sample);
  void CloseWindow();
  double WindowStart(int64_t window) const;

  IonogramSetup setup_;
  SweepSeconds secondsAfterZero_;
  BeatDecimator decimator_;
  double outputRate_;
  size_t windowSamples_;  // beat samples in a whole window
  double delayStepS_;
  double epochS_;  // the reference runs this far behind the sweep: the beat's centre
  size_t delayBins_;
  size_t epochBin_;
  std::unique_ptr<Fft> fft_;

  // The stream as it is followed now.
  double centreHz_ = 0;
  uint64_t expected_ = 0;  // the sample the next block must begin with to continue
  uint64_t origin_ = 0;    // the decimator's index 0
  bool following_ = false;
  int64_t lowWindow_ = 0, highWindow_ = -1;  // the windows that fit the band
  bool passed_ = false;

  std::vector<Iq> dechirped_;
  int64_t window_ = 0;
  std::vector<Iq> windowBeat_;
  uint64_t windowFirst_ = 0;
  std::map<int64_t, Column> columns_;
};

}  // namespace zelvoran::sdr
